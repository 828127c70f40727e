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

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRequests, "solvane.server.requests")

namespace solvane::server {

namespace {

// What the request log shows of a path: the pairing link's token is a secret, so only the
// path's shape is kept.
QString loggedPath(const QString& path) {
    static const QString pairPrefix = QStringLiteral("/pair/");
    return path.startsWith(pairPrefix) ? pairPrefix + QStringLiteral("…") : path;
}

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

qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// An answer that is written in request order: answers of slow requests finish
// later, and the ones after them on the same connection wait for them.
struct PendingAnswer {
    bool ready = false;
    QByteArray bytes;
};

} // namespace

// Open connections, in total and per client address. Shared by the acceptor
// (acquire) and the workers (release, when a socket goes).
class ConnectionLimiter {
public:
    ConnectionLimiter(int maxTotal, int maxPerAddress)
        : m_maxTotal(maxTotal), m_maxPerAddress(maxPerAddress) {}
    bool acquire(const QByteArray& key) {
        std::lock_guard lock(m_mutex);
        if (m_total >= m_maxTotal) {
            return false;
        }
        int& n = m_perAddress[key];
        if (m_maxPerAddress > 0 && n >= m_maxPerAddress) {
            if (n == 0) {
                m_perAddress.remove(key);
            }
            return false;
        }
        ++n;
        ++m_total;
        return true;
    }
    void release(const QByteArray& key) {
        std::lock_guard lock(m_mutex);
        --m_total;
        auto it = m_perAddress.find(key);
        if (it != m_perAddress.end() && --it.value() <= 0) {
            m_perAddress.erase(it);
        }
    }
    int total() const {
        std::lock_guard lock(m_mutex);
        return m_total;
    }
    int maxTotal() const { return m_maxTotal; }
    // Three quarters full: idle and slow clients get much shorter time-outs.
    bool underPressure() const { return total() * 4 >= m_maxTotal * 3; }

private:
    mutable std::mutex m_mutex;
    int m_maxTotal;
    int m_maxPerAddress;
    int m_total = 0;
    QHash<QByteArray, int> m_perAddress;
};

namespace {

// Acknowledges what has arrived at once instead of after the kernel's delayed-ACK timer.
// Clients that send a request's headers and body in separate writes with Nagle's algorithm
// on (Qt's HTTP client does) hold the body back until this acknowledgement comes; left to
// the timer, every POST waits about 40 ms.
void acknowledgeNow(qintptr fd) {
    const int on = 1;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Tracks one connection: what it is doing since when (for the time-outs), what
// it sends between two answered requests (so that a client cannot make the
// parser buffer an unbounded body), and answers waiting for a slow one.
class GuardedSocket : public QTcpSocket {
public:
    enum class Phase { Idle, Headers, Body, Handling };
    GuardedSocket(QObject* parent, std::shared_ptr<ConnectionLimiter> limiter, QByteArray key)
        : QTcpSocket(parent), limiter(std::move(limiter)), key(std::move(key)) {}
    ~GuardedSocket() override { limiter->release(key); }

    std::shared_ptr<ConnectionLimiter> limiter;
    QByteArray key;
    qint64 received = 0;
    bool rejected = false;
    Phase phase = Phase::Idle;
    qint64 since = nowMs();
    bool answeredOnce = false;
    qint64 headerBytes = 0;
    QByteArray tail; // last bytes seen, to find the end of the headers across chunks
    std::deque<std::shared_ptr<PendingAnswer>> answers;
};

// Stands in for a listening server: the acceptor thread hands sockets over
// and the HTTP machinery of this worker picks them up from here.
class Feeder : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    void adopt(QTcpSocket* socket) {
        addPendingConnection(socket); // also signals the HTTP machinery
    }
};

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}

QByteArray rawEnvelope(int status, const char* reason, const Response& r) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
    return out;
}

const char* reasonPhrase(int status) {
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
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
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

QByteArray rawAnswer(const Response& r, bool head) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    out += "Content-Type: " + r.contentType +
           "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n";
    if (!head) {
        out += r.body;
    }
    return out;
}

// Client address of an accepted socket, as bytes (IPv4-mapped IPv6 counts as IPv4).
QByteArray peerKey(qintptr fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
        return QByteArray("?");
    }
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        return QByteArray(reinterpret_cast<const char*>(&a->sin_addr), 4);
    }
    if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        const auto* b = reinterpret_cast<const char*>(&a->sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
            return QByteArray(b + 12, 4);
        }
        return QByteArray(b, 16);
    }
    return QByteArray("?");
}

// True when `host` (a Host header without port) may address this server.
bool hostAllowed(const QByteArray& hostHeader, const HttpOptions& o) {
    if (o.anyHost || hostHeader.isEmpty()) {
        return true;
    }
    QByteArray h = hostHeader.trimmed().toLower();
    if (h.startsWith('[')) {
        const qsizetype close = h.indexOf(']');
        if (close < 0) {
            return false;
        }
        QHostAddress a;
        return a.setAddress(QString::fromLatin1(h.mid(1, close - 1)));
    }
    const qsizetype colon = h.lastIndexOf(':');
    if (colon >= 0) {
        h.truncate(colon);
    }
    if (h.endsWith('.')) {
        h.chop(1);
    }
    QHostAddress a;
    if (a.setAddress(QString::fromLatin1(h)) || h == "localhost") {
        return true; // DNS rebinding needs a name; literals and localhost cannot be rebound
    }
    const QString name = QString::fromLatin1(h);
    for (const QString& allowed : o.allowedHosts) {
        if (allowed == name) {
            return true;
        }
    }
    return false;
}

} // namespace

class HttpServer::SlowPool {
public:
    SlowPool(int workers, int queue) : m_limit(qMax(1, workers) + qMax(0, queue)) {
        m_pool.setMaxThreadCount(qMax(1, workers));
    }
    ~SlowPool() { m_pool.waitForDone(); }
    bool trySubmit(std::function<void()> fn) {
        if (m_inFlight.fetch_add(1) >= m_limit) {
            m_inFlight.fetch_sub(1);
            return false;
        }
        m_pool.start([this, fn = std::move(fn)] {
            {
                ThreadConnectionScope release;
                fn();
            }
            m_inFlight.fetch_sub(1);
        });
        return true;
    }
    void waitForDone() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
    std::atomic<int> m_inFlight{0};
    int m_limit;
};

class WorkerHttp : public QAbstractHttpServer {
public:
    WorkerHttp(const Router* router, const HttpOptions& options, HttpServer::SlowPool* slow,
               std::shared_ptr<ConnectionLimiter> limiter)
        : m_router(router), m_options(options), m_slow(slow), m_limiter(std::move(limiter)) {
        m_feeder = new Feeder(this);
        bind(m_feeder);
        m_sweep = new QTimer(this);
        m_sweep->setInterval(250);
        connect(m_sweep, &QTimer::timeout, this, [this] { sweep(); });
    }

    void adopt(qintptr fd, const QByteArray& key) {
        if (!m_sweep->isActive()) {
            m_sweep->start();
        }
        auto* socket = new GuardedSocket(m_feeder, m_limiter, key);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(int(fd));
            delete socket;
            return;
        }
        m_sockets.insert(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_sockets.remove(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const qint64 limit = m_options.maxBodyBytes + m_options.maxHeaderBytes;
        // Connected before the parser's own slot, so it sees every chunk first.
        const qint64 maxBody = m_options.maxBodyBytes;
        const qint64 maxHeader = m_options.maxHeaderBytes;
        connect(socket, &QTcpSocket::readyRead, socket, [socket, limit, maxBody, maxHeader] {
            acknowledgeNow(socket->socketDescriptor());
            if (socket->rejected) {
                socket->readAll();
                return;
            }
            const qint64 available = socket->bytesAvailable();
            if (available <= 0) {
                return;
            }
            using Phase = GuardedSocket::Phase;
            if (socket->phase == Phase::Idle) {
                socket->phase = Phase::Headers;
                socket->since = nowMs();
                socket->headerBytes = 0;
                socket->tail.clear();
            }
            bool headersTooLarge = false;
            if (socket->phase == Phase::Headers) {
                const QByteArray chunk = socket->tail + socket->peek(qMin<qint64>(available, maxHeader + 4));
                const qsizetype end = chunk.indexOf("\r\n\r\n");
                if (end >= 0) {
                    socket->phase = Phase::Body;
                    socket->since = nowMs();
                } else {
                    socket->headerBytes += available;
                    headersTooLarge = socket->headerBytes > maxHeader;
                    socket->tail = chunk.right(3);
                }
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
                    tooLarge =
                        head.mid(cl + 17, eol < 0 ? -1 : eol - cl - 17).trimmed().toLongLong() > maxBody;
                }
            }
            socket->received += available;
            if (headersTooLarge || tooLarge || socket->received > limit) {
                socket->rejected = true;
                socket->readAll();
                socket->write(headersTooLarge
                                  ? rawEnvelope(431, "Request Header Fields Too Large",
                                                fail(431, QStringLiteral("HEADERS_TOO_LARGE"),
                                                     QStringLiteral("The request headers are too large.")))
                                  : rawEnvelope(413, "Payload Too Large",
                                                fail(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                                                     QStringLiteral("The request body is too large."))));
                socket->flush();
                // Give the client a moment to read the answer while we discard the
                // rest of its upload, then drop the connection.
                socket->phase = Phase::Handling;
                QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
            }
        });
        m_feeder->adopt(socket);
    }

protected:
    // Closes connections past their time-out. Under pressure (three quarters of
    // the connection cap in use) idle and slow clients get a few seconds only.
    void sweep() {
        const qint64 now = nowMs();
        const bool pressure = m_limiter->underPressure();
        QList<GuardedSocket*> expired;
        for (GuardedSocket* s : std::as_const(m_sockets)) {
            qint64 allowed = -1;
            switch (s->phase) {
            case GuardedSocket::Phase::Idle:
                allowed = s->answeredOnce ? m_options.idleTimeoutMs : m_options.headerTimeoutMs;
                if (pressure) {
                    allowed = qMin<qint64>(allowed, 1000);
                }
                break;
            case GuardedSocket::Phase::Headers:
                allowed = pressure ? qMin(m_options.headerTimeoutMs, 3000) : m_options.headerTimeoutMs;
                break;
            case GuardedSocket::Phase::Body:
                allowed = m_options.bodyTimeoutMs;
                break;
            case GuardedSocket::Phase::Handling:
                if (s->bytesToWrite() > m_options.maxUnsentBytes) {
                    allowed = 0; // a client that does not read its answers
                }
                break;
            }
            if (allowed >= 0 && now - s->since > allowed) {
                expired.append(s);
            }
        }
        for (GuardedSocket* s : std::as_const(expired)) {
            if (s->phase == GuardedSocket::Phase::Headers || s->phase == GuardedSocket::Phase::Body) {
                s->write(rawEnvelope(408, "Request Timeout",
                                     fail(408, QStringLiteral("REQUEST_TIMEOUT"),
                                          QStringLiteral("The request took too long to arrive."))));
                s->flush();
            }
            s->abort();
        }
    }

    bool handleRequest(const QHttpServerRequest& hreq, QTcpSocket* socket) override {
        QElapsedTimer timer;
        timer.start();
        auto* guarded = static_cast<GuardedSocket*>(socket);
        if (guarded->rejected) {
            return true;
        }
        guarded->received = 0;
        guarded->phase = GuardedSocket::Phase::Handling;
        guarded->since = nowMs();

        Request req;
        req.method = methodName(hreq.method());
        const QUrl url = hreq.url();
        const QString fullPath = url.path(QUrl::FullyEncoded);
        const bool head = req.method == "HEAD";
        Response res;
        bool deferred = false;
        if (!hostAllowed(hreq.value("Host"), m_options)) {
            res = fail(421, QStringLiteral("HOST_NOT_ALLOWED"),
                       QStringLiteral("This server does not answer to that host name."));
        } else if (fullPath == QLatin1String("/healthz")) {
            res = ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
        } else if (fullPath != m_options.apiBase &&
                   !fullPath.startsWith(m_options.apiBase + QLatin1Char('/'))) {
            res = fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
        } else if (hreq.body().size() > m_options.maxBodyBytes) {
            res = fail(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                       QStringLiteral("The request body is too large."));
        } else {
            req.path = fullPath.mid(m_options.apiBase.size());
            req.query = QUrlQuery(url);
            req.body = hreq.body();
            req.headers = hreq.headers();
            req.peer = hreq.remoteAddress();
            if (m_router->isSlow(req.method, req.path)) {
                // Waits on a source: runs on the slow pool; the answer is written
                // here once it is ready, in request order.
                auto slot = std::make_shared<PendingAnswer>();
                QPointer<GuardedSocket> target(guarded);
                const Router* router = m_router;
                const bool log = m_options.requestLog;
                const QByteArray method = req.method;
                const bool queued = m_slow->trySubmit(
                    [this, router, req, slot, target, head, log, method, fullPath, timer]() mutable {
                        const Response r = router->dispatch(req);
                        QMetaObject::invokeMethod(
                            this,
                            [this, r, slot, target, head, log, method, fullPath, timer] {
                                slot->bytes = rawAnswer(r, head);
                                slot->ready = true;
                                if (target) {
                                    flushAnswers(target);
                                }
                                if (log) {
                                    qCInfo(lcRequests).noquote()
                                        << method << loggedPath(fullPath) << r.status
                                        << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 2) +
                                               QStringLiteral("ms");
                                }
                            },
                            Qt::QueuedConnection);
                    });
                if (queued) {
                    guarded->answers.push_back(slot);
                    deferred = true;
                } else {
                    res = fail(503, QStringLiteral("BUSY"),
                               QStringLiteral("The server is busy with other sources; try again shortly."));
                }
            } else {
                res = m_router->dispatch(req);
            }
        }
        if (deferred) {
            return true;
        }
        if (!guarded->answers.empty()) {
            // Behind a slow answer on the same connection.
            auto slot = std::make_shared<PendingAnswer>();
            slot->bytes = rawAnswer(res, head);
            slot->ready = true;
            guarded->answers.push_back(slot);
            flushAnswers(guarded);
        } else {
            auto responder = makeResponder(hreq, socket);
            const auto status = static_cast<QHttpServerResponder::StatusCode>(res.status);
            if (head) {
                responder.write({{"Content-Type", res.contentType},
                                 {"Content-Length", QByteArray::number(res.body.size())}},
                                status);
            } else {
                responder.write(res.body, {{"Content-Type", res.contentType}, {"Cache-Control", "no-store"}},
                                status);
            }
            finishedAnswer(guarded);
        }
        if (m_options.requestLog) {
            // The path only, without a pairing link's token: queries and that link carry secrets.
            qCInfo(lcRequests).noquote()
                << req.method << loggedPath(fullPath) << res.status
                << QString::number(double(timer.nsecsElapsed()) / 1e6, 'f', 2) + QStringLiteral("ms");
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest& hreq, QTcpSocket* socket) override {
        auto responder = makeResponder(hreq, socket);
        const Response res = fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
        responder.write(res.body, {{"Content-Type", res.contentType}},
                        QHttpServerResponder::StatusCode::NotFound);
    }

private:
    void finishedAnswer(GuardedSocket* s) {
        if (s->answers.empty() && s->phase == GuardedSocket::Phase::Handling && !s->rejected) {
            s->phase = GuardedSocket::Phase::Idle;
            s->since = nowMs();
            s->answeredOnce = true;
        }
    }

    void flushAnswers(GuardedSocket* s) {
        while (!s->answers.empty() && s->answers.front()->ready) {
            s->write(s->answers.front()->bytes);
            s->answers.pop_front();
        }
        finishedAnswer(s);
    }

    const Router* m_router;
    HttpOptions m_options;
    HttpServer::SlowPool* m_slow;
    std::shared_ptr<ConnectionLimiter> m_limiter;
    Feeder* m_feeder = nullptr;
    QTimer* m_sweep = nullptr;
    QSet<GuardedSocket*> m_sockets;
};

class HttpServer::Acceptor : public QTcpServer {
public:
    explicit Acceptor(HttpServer* owner) : m_owner(owner) {
        // Out of file descriptors (or another accept failure): Qt stops
        // accepting; start again shortly instead of going deaf for good.
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            QTimer::singleShot(100, this, [this] {
                if (isListening()) {
                    resumeAccepting();
                }
            });
        });
    }

protected:
    void incomingConnection(qintptr fd) override {
        const QByteArray key = peerKey(fd);
        if (!m_owner->m_limiter->acquire(key)) {
            static const QByteArray busy = rawEnvelope(
                503, "Service Unavailable",
                fail(503, QStringLiteral("TOO_MANY_CONNECTIONS"), QStringLiteral("Too many connections.")));
            [[maybe_unused]] const auto n =
                ::send(int(fd), busy.constData(), size_t(busy.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(int(fd));
            return;
        }
        WorkerHttp* w = m_owner->m_workers[m_owner->m_next++ % m_owner->m_workers.size()];
        QMetaObject::invokeMethod(
            w, [w, fd, key] { w->adopt(fd, key); }, Qt::QueuedConnection);
    }

private:
    HttpServer* m_owner;
};

namespace {

// Raises the soft file limit to the hard one and returns what connections may
// use of it: the rest is kept for the database, outbound fetches and threads.
int fitToFileLimit(int wanted, int workers) {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) {
        return wanted;
    }
    if (rl.rlim_cur < rl.rlim_max) {
        rlimit raised = rl;
        raised.rlim_cur = rl.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            rl = raised;
        }
    }
    if (rl.rlim_cur == RLIM_INFINITY) {
        return wanted;
    }
    const qint64 reserve = 128 + 4 * qint64(workers);
    const qint64 room = qint64(rl.rlim_cur) - reserve;
    return int(qBound<qint64>(16, qMin<qint64>(qint64(wanted), room), qint64(wanted)));
}

} // namespace

HttpServer::HttpServer(const Router* router, HttpOptions options, QObject* parent)
    : QObject(parent), m_router(router), m_options(std::move(options)) {
    static std::once_flag filterInstalled;
    std::call_once(filterInstalled, [] { g_previousHandler = qInstallMessageHandler(filterMessages); });
    const int n = qMax(1, m_options.workers);
    m_options.maxConnections = fitToFileLimit(qMax(1, m_options.maxConnections), n);
    m_limiter =
        std::make_shared<ConnectionLimiter>(m_options.maxConnections, m_options.maxConnectionsPerAddress);
    m_acceptor = std::make_unique<Acceptor>(this);
    m_slow = std::make_unique<SlowPool>(m_options.slowWorkers, m_options.slowQueue);
    for (int i = 0; i < n; ++i) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("http-%1").arg(i));
        auto* worker = new WorkerHttp(m_router, m_options, m_slow.get(), m_limiter);
        worker->moveToThread(thread);
        // Runs on the worker thread as it ends, so its database connections close there.
        connect(
            thread, &QThread::finished, thread, [] { Db::closeThreadConnections(); }, Qt::DirectConnection);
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

int HttpServer::openConnections() const {
    return m_limiter->total();
}

int HttpServer::effectiveMaxConnections() const {
    return m_options.maxConnections;
}

void HttpServer::stop() {
    m_acceptor->close();
    // Slow requests still running post their answers to the workers; let them end first.
    if (m_slow) {
        m_slow->waitForDone();
    }
    for (size_t i = 0; i < m_threads.size(); ++i) {
        WorkerHttp* w = m_workers[i];
        QMetaObject::invokeMethod(
            w, [w] { delete w; }, Qt::BlockingQueuedConnection);
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_threads[i];
    }
    m_threads.clear();
    m_workers.clear();
}

} // namespace solvane::server
