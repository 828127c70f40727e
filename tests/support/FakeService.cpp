/*
 * Runs a small scripted HTTP/1.1 server on Qt's event loop for client tests. Bytes from a socket
 * gather in a buffer per connection until a whole request is there; it is then parsed, recorded,
 * announced by signal and matched to an answer, which goes out at once, late, in part or not at
 * all. A connection counts as live while it has an entry in m_buffers, and m_busy holds back its
 * next request until the current one is answered. Late and queued work checks m_buffers before it
 * touches a socket, so whatever ends a connection must remove its entries.
 */
#include "FakeService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace solvane::test {

namespace {

// Behave like solvane-server: acknowledge what arrived at once. Qt's HTTP client sends a
// request's headers and body in separate writes with Nagle's algorithm on, so the body
// waits for this acknowledgement; a delayed one costs every POST about 40 ms.
void acknowledgeNow(QTcpSocket* socket) {
    // Linux does not keep quick acknowledgement on for good, so this is set again at each read.
    const int on = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}
const QByteArray kBase = QByteArrayLiteral("/api/v2");

// A status not listed still gets a phrase: 413 goes out as "HTTP/1.1 413 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

// Names are stored in lower case, so the argument is lowered too and any spelling matches.
bool RecordedRequest::hasHeader(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower) {
            return true;
        }
    }
    return false;
}

// Gives the first match when a header is repeated. An absent header and an empty one both come
// back empty; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower) {
            return value;
        }
    }
    return {};
}

// The first match wins. A key sent without a value ("since" or "since=") gives an empty string, an
// absent key nullopt.
std::optional<QString> RecordedRequest::queryValue(const QString& key) const {
    for (const auto& [k, v] : query) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

QStringList RecordedRequest::queryList(const QString& key) const {
    // Works on the encoded target, not on `query`: once decoded, a %2C inside a value could not be
    // told from a separating comma.
    const qsizetype q = target.indexOf('?');
    if (q < 0) {
        return {};
    }
    for (const QByteArray& pair : target.mid(q + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (QUrl::fromPercentEncoding(pair.left(eq)) != key) {
            continue;
        }
        QStringList values;
        for (const QByteArray& raw : pair.mid(eq + 1).split(',')) {
            values.append(QUrl::fromPercentEncoding(QByteArray(raw).replace('+', ' ')));
        }
        return values;
    }
    return {};
}

QJsonValue RecordedRequest::json() const {
    QJsonParseError error{};
    // Wrapping the body in an array lets a bare value such as 5 or "x" parse as well. An empty
    // body then gives no element and "1,2" gives two, which is why the size must be exactly 1.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return doc.array().at(0);
}

FakeResponse FakeResponse::ok(const QJsonValue& data, const QJsonObject& meta) {
    QJsonObject body{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    // An empty meta is left out altogether, so the client sees no "meta" key rather than an empty
    // object.
    if (!meta.isEmpty()) {
        body.insert(QStringLiteral("meta"), meta);
    }
    return json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

FakeResponse FakeResponse::error(int status, const QString& code, const QString& message) {
    const QJsonObject body{{QStringLiteral("success"), false},
                           {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                                 {QStringLiteral("message"), message}}}};
    return json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

FakeResponse FakeResponse::json(int status, const QByteArray& body) {
    return raw(status, "application/json; charset=utf-8", body);
}

// Sets only the content type; respond() adds Content-Length and Connection when it writes the
// answer.
FakeResponse FakeResponse::raw(int status, const QByteArray& contentType, const QByteArray& body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

FakeResponse FakeResponse::noAnswer() {
    FakeResponse r;
    r.kind = Kind::NoAnswer;
    return r;
}

FakeResponse FakeResponse::drop() {
    FakeResponse r;
    r.kind = Kind::Drop;
    return r;
}

FakeService::FakeService(QObject* parent) : QObject(parent) {}

// Closes the sockets while the maps their handlers use still exist.
FakeService::~FakeService() {
    stop();
}

bool FakeService::start(quint16 port, int lifetimeMs) {
    // A second start() replaces the running server and drops its connections. Routes, recorded
    // requests and chaos settings carry over.
    stop();
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // Read back from the server because port 0 lets the system choose. stop() leaves it set, so a
    // test can start again on the same port and keep its base URL.
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    m_lifetime = new QTimer(this);
    m_lifetime->setSingleShot(true);
    connect(m_lifetime, &QTimer::timeout, this, &FakeService::stop);
    m_lifetime->start(lifetimeMs);
    return true;
}

// Can be called repeatedly, and also runs from the lifetime timer's own timeout, hence
// deleteLater() instead of delete.
void FakeService::stop() {
    if (m_lifetime) {
        m_lifetime->stop();
        m_lifetime->deleteLater();
        m_lifetime = nullptr;
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    // The keys are copied and the maps emptied before a socket is touched. Delayed answers and
    // queued reads then find no entry and do nothing.
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    m_busy.clear();
    for (QTcpSocket* socket : sockets) {
        // abort() emits disconnected(); cutting the link first keeps the handler from
        // onNewConnection() out of this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool FakeService::isListening() const {
    return m_server && m_server->isListening();
}

QUrl FakeService::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(m_port));
}

void FakeService::on(const QByteArray& method, const QByteArray& path, FakeResponse response) {
    on(method, path, Handler([response](const RecordedRequest&) { return response; }));
}

void FakeService::on(const QByteArray& method, const QByteArray& path, Handler handler) {
    // The key has the form "GET /profiles", and a later call with the same key replaces the
    // earlier handler. The path must equal rawPath byte for byte, without query.
    m_routes.insert(method.toUpper() + ' ' + path, std::move(handler));
}

void FakeService::setFallback(Handler handler) {
    m_fallback = std::move(handler);
}

void FakeService::clearRoutes() {
    m_routes.clear();
    m_fallback = nullptr;
}

QList<RecordedRequest> FakeService::requests(const QByteArray& method, const QByteArray& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : m_requests) {
        // Method and path are compared exactly, so the method must be given as it was sent.
        // Requests that differ only in their query count together.
        if (r.method == method && r.rawPath == path) {
            out.append(r);
        }
    }
    return out;
}

int FakeService::count(const QByteArray& method, const QByteArray& path) const {
    return int(requests(method, path).size());
}

void FakeService::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        m_buffers.insert(socket, {});
        m_busy.insert(socket, false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            acknowledgeNow(socket);
            onReadyRead(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_busy.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::onReadyRead(QTcpSocket* socket) {
    // A queued call may arrive after the connection has ended; the pointer is only looked up here,
    // not followed.
    if (!m_buffers.contains(socket)) {
        return;
    }
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (m_busy.value(socket)) {
        return; // one request at a time per connection; the rest waits in the buffer
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name == "content-length") {
            contentLength = value.toLongLong();
        }
    }
    // With the blank line at offset 120 and a Content-Length of 30, 154 bytes are needed. Until
    // then nothing is consumed, and the headers are parsed afresh at the next read.
    if (buffer.size() < headerEnd + 4 + contentLength) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, contentLength);
    // What remains belongs to the next request on this connection.
    buffer.remove(0, headerEnd + 4 + contentLength);

    const qsizetype q = request.target.indexOf('?');
    QByteArray path = q < 0 ? request.target : request.target.left(q);
    // "/api/v2/profiles?x=1" becomes "/profiles", the form in which routes are registered.
    if (path.startsWith(kBase)) {
        path = path.mid(kBase.size());
    }
    request.rawPath = path;
    request.path = QUrl::fromPercentEncoding(path);
    if (q >= 0) {
        for (const QByteArray& pair : request.target.mid(q + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = eq < 0 ? pair : pair.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            request.query.append({QUrl::fromPercentEncoding(QByteArray(key).replace('+', ' ')),
                                  QUrl::fromPercentEncoding(QByteArray(value).replace('+', ' '))});
        }
    }

    // Recorded and announced before the answer is chosen, so a handler already finds its own
    // request in the list.
    m_requests.append(request);
    emit requestReceived(request);
    const FakeResponse response = answerFor(request);
    if (response.kind == FakeResponse::Kind::Drop) {
        m_buffers.remove(socket);
        m_busy.remove(socket);
        // With the disconnected handler cut off, the map entries and the socket have to be cleaned
        // up here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Set before the NoAnswer return, so that later bytes on that connection only pile up in the
    // buffer.
    m_busy[socket] = true;
    if (response.kind == FakeResponse::Kind::NoAnswer) {
        return;
    }
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            // The pointer covers a deleted socket; the map covers one that has ended but still
            // waits for its deletion.
            if (guard && m_buffers.contains(guard.data())) {
                respond(guard.data(), response);
            }
        });
    } else {
        respond(socket, response);
    }
}

void FakeService::respond(QTcpSocket* socket, const FakeResponse& response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    // A declared length of 0 or more wins over the real size, which is how an answer can announce
    // more or less than it sends.
    out += "Content-Length: " +
           QByteArray::number(response.declaredLength >= 0 ? response.declaredLength : response.body.size()) +
           "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (response.kind == FakeResponse::Kind::Partial) {
        out += response.body.left(response.partialBytes);
        socket->write(out);
        if (response.closeAfterPartial) {
            m_buffers.remove(socket);
            m_busy.remove(socket);
            socket->disconnect(this);
            // Unlike abort(), this sends the bytes still waiting to be written before it closes.
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
        return; // stalled: the rest never comes, the connection stays busy
    }
    out += response.body;
    socket->write(out);
    m_busy[socket] = false;
    // Bytes already read raise no new readyRead, so a request waiting in the buffer needs this
    // push. Queuing it avoids recursion through onReadyRead().
    if (!m_buffers.value(socket).isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, socket] { onReadyRead(socket); }, Qt::QueuedConnection);
    }
}

void FakeService::setChaos(std::optional<Chaos> chaos) {
    m_chaos = chaos;
    // A fresh generator restarts the sequence, so the same seed and the same order of answers
    // spoil alike. The counts in m_spoilt are not reset.
    m_random = chaos ? std::make_unique<QRandomGenerator>(chaos->seed) : nullptr;
    m_burstLeft = 0;
}

int FakeService::spoiltTotal() const {
    int total = 0;
    for (int n : m_spoilt) {
        total += n;
    }
    return total;
}

FakeResponse FakeService::spoil(FakeResponse response) {
    // Answers scripted to stall, drop or break off pass unchanged; they neither draw a random
    // number nor use up a burst.
    if (!m_chaos || response.kind != FakeResponse::Kind::Answer) {
        return response;
    }
    if (m_burstLeft > 0) {
        --m_burstLeft;
        ++m_spoilt[Chaos::ServerErrorBurst];
        return m_random->bounded(2)
                   ? FakeResponse::raw(502, "text/html", "<html><h1>502 Bad Gateway</h1></html>")
                   : FakeResponse::error(503, QStringLiteral("UNAVAILABLE"),
                                         QStringLiteral("The service is busy."));
    }
    // Draws 0 to 99: a percent of 0 spoils nothing, 100 spoils every answer that gets here.
    if (int(m_random->bounded(100)) >= m_chaos->percent) {
        return response;
    }
    const auto kind = Chaos::Kind(m_random->bounded(int(Chaos::KindCount)));
    ++m_spoilt[kind];
    switch (kind) {
    case Chaos::WrongShape: {
        // A well-formed envelope whose data (and meta) have shapes no endpoint answers with.
        static const QList<QByteArray> shapes = {
            R"({"success":true,"data":"not what you asked for"})",
            R"({"success":true,"data":12345,"meta":"none"})",
            R"({"success":true,"data":[1,"two",{"three":3},null]})",
            R"({"success":true,"data":{"unexpected":{"deeply":[true]}},"meta":{"pagination":"?","sync_version":"x"}})",
            R"({"success":true,"data":null})",
            R"({"success":"true","data":{}})",
            R"([{"success":true}])",
        };
        // Replaces the whole answer, so the scripted status, headers and delay are lost too.
        return FakeResponse::json(200, shapes[m_random->bounded(int(shapes.size()))]);
    }
    case Chaos::Truncated:
        // Content-Length still gives the full size: a body of 101 bytes is announced as 101, but
        // 50 are sent before the close.
        return response.cutAfter(response.body.size() / 2, true);
    case Chaos::Slow:
        return response.delayed(m_chaos->slowMs);
    case Chaos::ServerErrorBurst:
    case Chaos::KindCount:
        break;
    }
    // This answer is the first of the burst. With a length of 3, the next two are turned into a
    // 502 or 503 above, and each adds to the count.
    m_burstLeft = m_chaos->burstLength - 1;
    return FakeResponse::error(500, QStringLiteral("SERVER_ERROR"),
                               QStringLiteral("Something went wrong on the server."));
}

FakeResponse FakeService::answerFor(const RecordedRequest& request) {
    const auto it = m_routes.constFind(request.method + ' ' + request.rawPath);
    if (it != m_routes.constEnd()) {
        // The handler runs before its answer is spoilt, so its side effects stand even when the
        // client sees a 5xx. Fallback and 404 answers are not spoilt.
        return spoil((*it)(request));
    }
    if (m_fallback) {
        return m_fallback(request);
    }
    return FakeResponse::error(
        404, QStringLiteral("NOT_FOUND"),
        QStringLiteral("No route for %1 %2").arg(QString::fromLatin1(request.method), request.path));
}

} // namespace solvane::test
