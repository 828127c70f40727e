#include "http/HttpServer.h"

#include "store/Db.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <mutex>

Q_LOGGING_CATEGORY(lcRequests, "solvane.server.requests")

namespace solvane::server {

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Worker threads hand sockets to the HTTP machinery through servers that never
// listen themselves, and Qt warns about that for every worker and connection.
// Nothing else is dropped.
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        ((context.category && qstrcmp(context.category, "qt.httpserver") == 0 &&
          message.endsWith(QLatin1String("is not listening."))) ||
         message == QLatin1String("QTcpServer::nextPendingConnection() called while not listening"))) {
        return;
    }
    g_previousHandler(type, context, message);
}

// Counts what a connection sends between two answered requests, so that a
// client cannot make the parser buffer an unbounded body.
class GuardedSocket : public QTcpSocket {
public:
    using QTcpSocket::QTcpSocket;
    qint64 received = 0;
    bool rejected = false;
};

// Stands in for a listening server: the acceptor thread hands sockets over
// and the HTTP machinery of this worker picks them up from here.
class Feeder : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    void adopt(QTcpSocket* socket) {
        addPendingConnection(socket);  // also signals the HTTP machinery
    }
};

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "OTHER";
    }
}

QByteArray rawEnvelope(int status, const char* reason, const Response& r) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
    return out;
}

} // namespace

class WorkerHttp : public QAbstractHttpServer {
public:
    WorkerHttp(const Router* router, const HttpOptions& options) : m_router(router), m_options(options) {
        m_feeder = new Feeder(this);
        bind(m_feeder);
    }

    void adopt(qintptr fd) {
        auto* socket = new GuardedSocket(m_feeder);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            return;
        }
        const qint64 limit = m_options.maxBodyBytes + 64 * 1024;
        // Connected before the parser's own slot, so it sees every chunk first.
        const qint64 maxBody = m_options.maxBodyBytes;
        connect(socket, &QTcpSocket::readyRead, socket, [socket, limit, maxBody] {
            if (socket->rejected) {
                socket->readAll();
                return;
            }
            // At the start of a request, an announced body over the limit is refused
            // before any of it is read.
            bool tooLarge = false;
            if (socket->received == 0) {
                const QByteArray head = socket->peek(16 * 1024).toLower();
                const qsizetype cl = head.indexOf("\r\ncontent-length:");
                const qsizetype end = head.indexOf("\r\n\r\n");
                if (cl >= 0 && (end < 0 || cl < end)) {
                    const qsizetype eol = head.indexOf("\r\n", cl + 2);
                    tooLarge = head.mid(cl + 17, eol < 0 ? -1 : eol - cl - 17).trimmed().toLongLong() > maxBody;
                }
            }
            socket->received += socket->bytesAvailable();
            if (tooLarge || socket->received > limit) {
                socket->rejected = true;
                socket->readAll();
                socket->write(rawEnvelope(413, "Payload Too Large",
                                          fail(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                                               QStringLiteral("The request body is too large."))));
                socket->flush();
                // Give the client a moment to read the answer while we discard the
                // rest of its upload, then drop the connection.
                QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
            }
        });
        m_feeder->adopt(socket);
    }

protected:
    bool handleRequest(const QHttpServerRequest& hreq, QTcpSocket* socket) override {
        QElapsedTimer timer;
        timer.start();
        auto* guarded = static_cast<GuardedSocket*>(socket);
        if (guarded->rejected) {
            return true;
        }
        guarded->received = 0;

        Request req;
        req.method = methodName(hreq.method());
        const QUrl url = hreq.url();
        const QString fullPath = url.path(QUrl::FullyEncoded);
        Response res;
        if (fullPath == QLatin1String("/healthz")) {
            res = ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
        } else if (fullPath != m_options.apiBase && !fullPath.startsWith(m_options.apiBase + QLatin1Char('/'))) {
            res = fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
        } else if (hreq.body().size() > m_options.maxBodyBytes) {
            res = fail(413, QStringLiteral("PAYLOAD_TOO_LARGE"), QStringLiteral("The request body is too large."));
        } else {
            req.path = fullPath.mid(m_options.apiBase.size());
            req.query = QUrlQuery(url);
            req.body = hreq.body();
            req.headers = hreq.headers();
            req.peer = hreq.remoteAddress();
            res = m_router->dispatch(req);
        }

        auto responder = makeResponder(hreq, socket);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(res.status);
        if (req.method == "HEAD") {
            responder.write({{"Content-Type", res.contentType}, {"Content-Length", QByteArray::number(res.body.size())}},
                            status);
        } else {
            responder.write(res.body, {{"Content-Type", res.contentType}, {"Cache-Control", "no-store"}}, status);
        }
        if (m_options.requestLog) {
            // The path only: queries can carry pairing tokens.
            qCInfo(lcRequests).noquote() << req.method << fullPath << res.status
                                         << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 2) + QStringLiteral("ms");
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest& hreq, QTcpSocket* socket) override {
        auto responder = makeResponder(hreq, socket);
        const Response res = fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
        responder.write(res.body, {{"Content-Type", res.contentType}}, QHttpServerResponder::StatusCode::NotFound);
    }

private:
    const Router* m_router;
    HttpOptions m_options;
    Feeder* m_feeder = nullptr;
};

class HttpServer::Acceptor : public QTcpServer {
public:
    explicit Acceptor(HttpServer* owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr fd) override {
        WorkerHttp* w = m_owner->m_workers[m_owner->m_next++ % m_owner->m_workers.size()];
        QMetaObject::invokeMethod(w, [w, fd] { w->adopt(fd); }, Qt::QueuedConnection);
    }

private:
    HttpServer* m_owner;
};

HttpServer::HttpServer(const Router* router, HttpOptions options, QObject* parent)
    : QObject(parent), m_router(router), m_options(std::move(options)), m_acceptor(std::make_unique<Acceptor>(this)) {
    static std::once_flag filterInstalled;
    std::call_once(filterInstalled, [] { g_previousHandler = qInstallMessageHandler(filterMessages); });
    const int n = qMax(1, m_options.workers);
    for (int i = 0; i < n; ++i) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("http-%1").arg(i));
        auto* worker = new WorkerHttp(m_router, m_options);
        worker->moveToThread(thread);
        // Runs on the worker thread as it ends, so its database connections close there.
        connect(thread, &QThread::finished, thread, [] { Db::closeThreadConnections(); }, Qt::DirectConnection);
        thread->start();
        m_threads.push_back(thread);
        m_workers.push_back(worker);
    }
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (!m_acceptor->listen(address, port)) {
        *error = m_acceptor->errorString();
        return false;
    }
    return true;
}

quint16 HttpServer::port() const {
    return m_acceptor->serverPort();
}

void HttpServer::stop() {
    m_acceptor->close();
    for (size_t i = 0; i < m_threads.size(); ++i) {
        WorkerHttp* w = m_workers[i];
        QMetaObject::invokeMethod(w, [w] { delete w; }, Qt::BlockingQueuedConnection);
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_threads[i];
    }
    m_threads.clear();
    m_workers.clear();
}

} // namespace solvane::server
