// Boost first: Asio and Beast use names that Qt's keyword macros would replace.
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "http/HttpServer.h"

#include "http/ConnectionTable.h"

#include "store/Db.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QUrl>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcRequests, "solvane.server.requests")

namespace solvane::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// What the request log shows of a path: the pairing link's token is a secret, so only the
// path's shape is kept.
QString loggedPath(const QString& path) {
    static const QString pairPrefix = QStringLiteral("/pair/");
    return path.startsWith(pairPrefix) ? pairPrefix + QStringLiteral("…") : path;
}

qint64 nowMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Acknowledges what has arrived at once instead of after the kernel's delayed-ACK timer.
// Clients that send a request's headers and body in separate writes with Nagle's algorithm
// on (Qt's HTTP client does) hold the body back until this acknowledgement comes; left to
// the timer, every POST waits about 40 ms.
void acknowledgeNow(tcp::socket& s) {
    const int on = 1;
    ::setsockopt(s.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// The key connections are counted by: IPv4 address, or the /64 of an IPv6 one.
std::string endpointKey(const tcp::endpoint& e) {
    const net::ip::address a = e.address();
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const net::ip::address_v6 v6 = a.to_v6();
    const auto b = v6.to_bytes();
    if (v6.is_v4_mapped()) {
        return std::string(reinterpret_cast<const char*>(b.data()) + 12, 4);
    }
    return std::string(reinterpret_cast<const char*>(b.data()), 8);
}

QHostAddress toQt(const net::ip::address& a) {
    if (a.is_v4()) {
        return QHostAddress(a.to_v4().to_uint());
    }
    auto b = a.to_v6().to_bytes();
    return QHostAddress(b.data());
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

using Phase = ConnectionPhase;
using Slot = ConnectionSlot;

class Session;

// Requests that wait on a source, on a bounded pool of their own.
class SlowPool {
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

struct Shared {
    const Router* router;
    HttpOptions options;
    ConnectionTable table;
    SlowPool slow;
    std::atomic<bool> stopping{false};
    Shared(const Router* r, HttpOptions o)
        : router(r), options(std::move(o)), table(options.maxConnections, options.maxConnectionsPerAddress),
          slow(options.slowWorkers, options.slowQueue) {}
};

class Worker;

using RequestParser = http::request_parser<http::string_body>;
using Answer = http::response<http::span_body<const char>>;

// One connection on one worker: Beast reads each request and writes each answer;
// requests on a connection are handled one after another (pipelined ones wait in
// the read buffer).
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Worker* worker, Shared* shared, std::shared_ptr<Slot> slot)
        : m_socket(std::move(socket)), m_worker(worker), m_shared(shared), m_slot(std::move(slot)) {}
    ~Session();

    void start();
    // The sweep: closes the connection when it has been in its phase too long.
    void checkTime(qint64 now, bool pressure);
    // Given up for a newcomer, or the server stops.
    void close();
    // The server stops: connections not in the middle of a request go now, the
    // others after their answer.
    void stopping();

private:
    Phase phase() const { return m_slot->current(); }
    void setPhase(Phase p) { m_slot->set(p, nowMs()); }
    void readRequest();
    void onRead(beast::error_code ec);
    void onHeader();
    void handle();
    void answer(Response res, bool head, bool keepAlive, const QByteArray& method, const QString& path,
                qint64 startedNs);
    void refuse(int status, const QString& code, const QString& message);
    void write(bool keepAlive);
    void drain();

    tcp::socket m_socket;
    Worker* m_worker;
    Shared* m_shared;
    std::shared_ptr<Slot> m_slot;
    beast::flat_buffer m_buffer;
    std::optional<RequestParser> m_parser;
    bool m_answeredOnce = false;
    bool m_timedOut = false;
    bool m_closed = false;
    bool m_headerSeen = false;
    Response m_response;
    std::optional<Answer> m_answer;
    std::optional<http::response<http::empty_body>> m_continue;
    bool m_continuing = false;
    QHostAddress m_peer;
    bool m_answerKeepAlive = false;
    qint64 m_drained = 0;
    std::array<char, 16 * 1024> m_scratch{};
};

// One event loop on one thread, with the connections it serves.
class Worker {
public:
    Worker(Shared* shared, int index)
        : m_shared(shared), m_index(index), m_work(net::make_work_guard(m_context)), m_sweep(m_context) {}

    net::io_context& context() { return m_context; }

    void run() {
        scheduleSweep();
        m_context.run();
        // Runs on the worker thread as it ends, so its database connections close there.
        Db::closeThreadConnections();
    }

    void add(Session* s) { m_sessions.insert(s); }
    void remove(Session* s) { m_sessions.erase(s); }

    void stopping() {
        std::vector<std::shared_ptr<Session>> all;
        for (Session* s : m_sessions) {
            all.push_back(s->shared_from_this());
        }
        for (const auto& s : all) {
            s->stopping();
        }
    }

    void finish() {
        m_sweep.cancel();
        m_work.reset();
        m_context.stop();
    }

private:
    void scheduleSweep() {
        m_sweep.expires_after(std::chrono::milliseconds(250));
        m_sweep.async_wait([this](beast::error_code ec) {
            if (ec) {
                return;
            }
            const qint64 now = nowMs();
            const bool pressure = m_shared->table.underPressure();
            std::vector<std::shared_ptr<Session>> all;
            all.reserve(m_sessions.size());
            for (Session* s : m_sessions) {
                all.push_back(s->shared_from_this());
            }
            for (const auto& s : all) {
                s->checkTime(now, pressure);
            }
            scheduleSweep();
        });
    }

    Shared* m_shared;
    [[maybe_unused]] int m_index;
    // Before the loop: sessions that the loop's destruction ends remove themselves here.
    std::unordered_set<Session*> m_sessions;
    net::io_context m_context{1};
    net::executor_work_guard<net::io_context::executor_type> m_work;
    net::steady_timer m_sweep;
};

Session::~Session() {
    m_worker->remove(this);
    m_shared->table.release(m_slot);
}

void Session::start() {
    m_worker->add(this);
    beast::error_code ec;
    m_socket.set_option(tcp::no_delay(true), ec);
    const tcp::endpoint peer = m_socket.remote_endpoint(ec);
    if (!ec) {
        m_peer = toQt(peer.address());
    }
    setPhase(Phase::Idle);
    readRequest();
}

void Session::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    beast::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
}

void Session::stopping() {
    const Phase p = phase();
    if (p == Phase::Idle || p == Phase::Headers || p == Phase::Body || p == Phase::Draining) {
        close();
    }
}

void Session::checkTime(qint64 now, bool pressure) {
    if (m_closed) {
        return;
    }
    const HttpOptions& o = m_shared->options;
    qint64 allowed = -1;
    switch (phase()) {
    case Phase::Idle:
        allowed = m_answeredOnce ? o.idleTimeoutMs : o.headerTimeoutMs;
        if (pressure) {
            allowed = qMin<qint64>(allowed, 1000);
        }
        break;
    case Phase::Headers:
        allowed = pressure ? qMin(o.headerTimeoutMs, 3000) : o.headerTimeoutMs;
        break;
    case Phase::Body:
        allowed = pressure ? qMin(o.bodyTimeoutMs, 5000) : o.bodyTimeoutMs;
        break;
    case Phase::Handling:
        break;
    case Phase::Writing:
        allowed = pressure ? qMin(o.writeTimeoutMs, 10000) : o.writeTimeoutMs;
        break;
    case Phase::Draining:
        allowed = pressure ? 500 : 5000;
        break;
    }
    if (allowed < 0 || now - m_slot->since.load(std::memory_order_relaxed) <= allowed) {
        return;
    }
    if (phase() == Phase::Headers || phase() == Phase::Body) {
        // The pending read ends with operation_aborted and answers 408.
        m_timedOut = true;
        beast::error_code ec;
        m_socket.cancel(ec);
    } else {
        close();
    }
}

void Session::readRequest() {
    if (m_closed) {
        return;
    }
    if (m_shared->stopping.load()) {
        close();
        return;
    }
    m_parser.emplace();
    m_parser->header_limit(
        std::uint32_t(qBound<qint64>(1024, m_shared->options.maxHeaderBytes, qint64(1) << 24)));
    // A route may take larger bodies than the rest (an upload); the parser checks a declared
    // length against this at the end of the headers, and onHeader() narrows it to the
    // request's own route.
    m_parser->body_limit(
        std::uint64_t(qMax<qint64>(0, m_shared->router->largestBodyLimit(m_shared->options.maxBodyBytes))));
    m_headerSeen = false;
    http::async_read_some(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void Session::onRead(beast::error_code ec) {
    if (m_closed) {
        return;
    }
    acknowledgeNow(m_socket);
    if (ec) {
        if (ec == net::error::operation_aborted && m_timedOut) {
            refuse(408, QStringLiteral("REQUEST_TIMEOUT"),
                   QStringLiteral("The request took too long to arrive."));
        } else if (ec == http::error::header_limit) {
            refuse(431, QStringLiteral("HEADERS_TOO_LARGE"),
                   QStringLiteral("The request headers are too large."));
        } else if (ec == http::error::body_limit) {
            refuse(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                   QStringLiteral("The request body is too large."));
        } else if (ec.category() == http::make_error_code(http::error::bad_version).category() &&
                   ec != http::error::end_of_stream && ec != http::error::partial_message) {
            // Conflicting lengths, a length with chunked, a malformed chunk, a bad
            // request line or header: nothing after it can be framed safely.
            refuse(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("The request is not valid HTTP/1.1."));
        } else {
            close();
        }
        return;
    }
    if (phase() == Phase::Idle && m_parser->got_some()) {
        setPhase(Phase::Headers);
    }
    if (!m_headerSeen && m_parser->is_header_done()) {
        m_headerSeen = true;
        onHeader();
        if (m_closed || phase() != Phase::Body) {
            return; // refused
        }
    }
    if (m_parser->is_done()) {
        handle();
        return;
    }
    http::async_read_some(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
}

void Session::onHeader() {
    setPhase(Phase::Body);
    const auto& h = m_parser->get();
    // An upgrade we do not speak: answering it and reading on would take the
    // client's next bytes (another protocol's) for HTTP.
    if (h.find(http::field::upgrade) != h.end()) {
        refuse(400, QStringLiteral("BAD_REQUEST"),
               QStringLiteral("This server does not upgrade connections."));
        return;
    }
    // Chunked is the only transfer coding a request may have here; the parser
    // frames any other by Content-Length or not at all.
    int codings = 0;
    const auto [first, last] = h.equal_range(http::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
        ++codings;
        if (!beast::iequals(it->value(), "chunked")) {
            codings = 99;
        }
    }
    if (codings > 1) {
        refuse(400, QStringLiteral("BAD_REQUEST"),
               QStringLiteral("The request's transfer coding is not supported."));
        return;
    }
    if (!m_parser->is_done()) {
        const beast::string_view m = h.method_string();
        const beast::string_view target = h.target();
        const QUrl url = QUrl::fromEncoded(QByteArray(target.data(), qsizetype(target.size())));
        const qint64 limit = qMax<qint64>(
            0, m_shared->router->bodyLimit(QByteArray(m.data(), qsizetype(m.size())),
                                           url.path(QUrl::FullyEncoded), m_shared->options.maxBodyBytes));
        const auto length = m_parser->content_length();
        if (length && *length > std::uint64_t(limit)) {
            refuse(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                   QStringLiteral("The request body is too large."));
            return;
        }
        // No body octet has been parsed yet (the parser stops after the headers).
        m_parser->body_limit(std::uint64_t(limit));
    }
    if (!m_parser->is_done() && beast::iequals(h[http::field::expect], "100-continue")) {
        m_continue.emplace(http::status::continue_, h.version());
        m_continuing = true;
        http::async_write(m_socket, *m_continue,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->m_continuing = false;
                              if (ec) {
                                  self->close();
                                  return;
                              }
                              if (self->m_answer) {
                                  self->write(self->m_answerKeepAlive); // the answer was ready first
                              }
                          });
    }
}

void Session::handle() {
    QElapsedTimer timer;
    timer.start();
    setPhase(Phase::Handling);
    const HttpOptions& o = m_shared->options;
    auto& msg = m_parser->get();
    const bool keepAlive = msg.keep_alive() && !m_shared->stopping.load();

    Request req;
    const beast::string_view m = msg.method_string();
    req.method = QByteArray(m.data(), qsizetype(m.size()));
    const beast::string_view target = msg.target();
    const QByteArray rawTarget(target.data(), qsizetype(target.size()));
    const QUrl url = QUrl::fromEncoded(rawTarget);
    const QString fullPath = url.path(QUrl::FullyEncoded);
    const bool head = req.method == "HEAD";
    Response res;
    const auto host = msg.find(http::field::host);
    const QByteArray hostValue =
        host == msg.end() ? QByteArray() : QByteArray(host->value().data(), qsizetype(host->value().size()));
    if (!hostAllowed(hostValue, o)) {
        res = fail(421, QStringLiteral("HOST_NOT_ALLOWED"),
                   QStringLiteral("This server does not answer to that host name."));
    } else if (fullPath == QLatin1String("/healthz")) {
        res = ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    } else if (fullPath != o.apiBase && !fullPath.startsWith(o.apiBase + QLatin1Char('/'))) {
        res = fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
    } else {
        req.path = fullPath.mid(o.apiBase.size());
        req.query = QUrlQuery(url);
        req.body = QByteArray(msg.body().data(), qsizetype(msg.body().size()));
        req.headers.reserve(16);
        for (const auto& f : msg) {
            req.headers.append({QByteArray(f.name_string().data(), qsizetype(f.name_string().size())),
                                QByteArray(f.value().data(), qsizetype(f.value().size()))});
        }
        req.peer = m_peer;
        if (m_shared->router->isSlow(req.method, req.path)) {
            // Waits on a source: runs on the slow pool; the answer comes back to
            // this connection's worker, and its next request waits for it.
            net::io_context* context = &m_worker->context();
            const Router* router = m_shared->router;
            const bool queued = m_shared->slow.trySubmit([self = shared_from_this(), context, router, req,
                                                          head, keepAlive, fullPath, timer]() mutable {
                Response r = router->dispatch(req);
                net::post(*context, [self = std::move(self), r = std::move(r), head, keepAlive,
                                     method = req.method, fullPath, timer]() mutable {
                    self->answer(std::move(r), head, keepAlive, method, fullPath, timer.nsecsElapsed());
                });
            });
            if (queued) {
                return;
            }
            res = fail(503, QStringLiteral("BUSY"),
                       QStringLiteral("The server is busy with other sources; try again shortly."));
        } else {
            res = m_shared->router->dispatch(req);
        }
    }
    answer(std::move(res), head, keepAlive, req.method, fullPath, timer.nsecsElapsed());
}

void Session::answer(Response res, bool head, bool keepAlive, const QByteArray& method, const QString& path,
                     qint64 elapsedNs) {
    if (m_shared->options.requestLog) {
        // The path only, without a pairing link's token: queries and that link carry secrets.
        qCInfo(lcRequests).noquote() << method << loggedPath(path) << res.status
                                     << QString::number(double(elapsedNs) / 1e6, 'f', 2) +
                                            QStringLiteral("ms");
    }
    if (m_closed) {
        return;
    }
    m_response = std::move(res);
    const unsigned version = m_parser ? m_parser->get().version() : 11;
    m_answer.emplace(http::int_to_status(unsigned(m_response.status)), version);
    Answer& a = *m_answer;
    if (a.result() == http::status::unknown) {
        a.result(unsigned(m_response.status));
    }
    a.set(http::field::content_type,
          beast::string_view(m_response.contentType.constData(), size_t(m_response.contentType.size())));
    a.set(http::field::cache_control, "no-store");
    a.set("X-Content-Type-Options", "nosniff");
    if (m_response.contentType.startsWith("text/html")) {
        a.set("Content-Security-Policy", "frame-ancestors 'none'");
    }
    if (head) {
        a.content_length(std::uint64_t(m_response.body.size()));
    } else {
        a.body() = http::span_body<const char>::value_type(m_response.body.constData(),
                                                           size_t(m_response.body.size()));
        a.content_length(std::uint64_t(m_response.body.size()));
    }
    a.keep_alive(keepAlive);
    write(keepAlive);
}

void Session::refuse(int status, const QString& code, const QString& message) {
    if (m_closed) {
        return;
    }
    m_response = fail(status, code, message);
    m_answer.emplace(http::int_to_status(unsigned(status)), 11);
    Answer& a = *m_answer;
    a.set(http::field::content_type, "application/json");
    a.set(http::field::cache_control, "no-store");
    a.set("X-Content-Type-Options", "nosniff");
    a.body() =
        http::span_body<const char>::value_type(m_response.body.constData(), size_t(m_response.body.size()));
    a.content_length(std::uint64_t(m_response.body.size()));
    a.keep_alive(false);
    // The rest of what the client sends is read only to be dropped: no request
    // after this one on this connection is taken.
    write(false);
}

void Session::drain() {
    setPhase(Phase::Draining);
    m_socket.async_read_some(net::buffer(m_scratch),
                             [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                 self->m_drained += qint64(n);
                                 if (ec || self->m_closed || self->m_drained > 64 * 1024 * 1024) {
                                     self->close();
                                     return;
                                 }
                                 self->drain();
                             });
}

void Session::write(bool keepAlive) {
    setPhase(Phase::Writing);
    if (m_continuing) {
        // One write at a time: this one follows the interim answer.
        m_answerKeepAlive = keepAlive;
        return;
    }
    http::async_write(m_socket, *m_answer,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                          self->m_answer.reset();
                          if (ec || !keepAlive) {
                              if (!ec) {
                                  beast::error_code ignored;
                                  self->m_socket.shutdown(tcp::socket::shutdown_send, ignored);
                                  // Closing with unread bytes would reset the connection
                                  // and could take the answer with it.
                                  self->drain();
                                  return;
                              }
                              self->close();
                              return;
                          }
                          self->m_answeredOnce = true;
                          self->m_timedOut = false;
                          self->setPhase(Phase::Idle);
                          self->readRequest();
                      });
}

} // namespace

struct HttpServer::Impl {
    Shared shared;
    net::io_context acceptContext{1};
    std::optional<tcp::acceptor> acceptor;
    std::thread acceptThread;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    size_t next = 0;
    quint16 port = 0;
    bool stopped = false;
    net::executor_work_guard<net::io_context::executor_type> acceptWork{net::make_work_guard(acceptContext)};

    Impl(const Router* router, HttpOptions options) : shared(router, std::move(options)) {}

    void accept() {
        Worker* w = workers[next++ % workers.size()].get();
        acceptor->async_accept(w->context(), [this, w](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor->is_open()) {
                return;
            }
            if (ec) {
                // Out of file descriptors (or another accept failure): try again
                // shortly instead of going deaf for good.
                auto timer =
                    std::make_shared<net::steady_timer>(acceptContext, std::chrono::milliseconds(100));
                timer->async_wait([this, timer](beast::error_code) {
                    if (acceptor->is_open()) {
                        accept();
                    }
                });
                return;
            }
            admit(std::move(socket), w);
            accept();
        });
    }

    void admit(tcp::socket socket, Worker* w) {
        beast::error_code ec;
        const tcp::endpoint peer = socket.remote_endpoint(ec);
        if (ec) {
            return;
        }
        std::function<void()> shed;
        std::shared_ptr<Slot> slot = shared.table.admit(endpointKey(peer), &shed);
        if (shed) {
            shed();
        }
        if (!slot) {
            refuseBusy(std::move(socket));
            return;
        }
        slot->set(Phase::Idle, nowMs());
        net::post(w->context(), [this, w, slot, socket = std::move(socket)]() mutable {
            auto session = std::make_shared<Session>(std::move(socket), w, &shared, slot);
            // Given up for a newcomer: closed on its own worker.
            const bool kept = shared.table.attach(
                slot, [context = &w->context(), victim = std::weak_ptr<Session>(session)] {
                    net::post(*context, [victim] {
                        if (auto s = victim.lock()) {
                            s->close();
                        }
                    });
                });
            if (kept) {
                session->start();
            } // else given up before it started: the socket closes with the session
        });
    }

    // No slot: a 503 written by Beast without waiting for the client, then closed.
    static void refuseBusy(tcp::socket socket) {
        static const Response body =
            fail(503, QStringLiteral("TOO_MANY_CONNECTIONS"), QStringLiteral("Too many connections."));
        http::response<http::span_body<const char>> a(http::status::service_unavailable, 11);
        a.set(http::field::content_type, "application/json");
        a.set("X-Content-Type-Options", "nosniff");
        a.keep_alive(false);
        a.body() = http::span_body<const char>::value_type(body.body.constData(), size_t(body.body.size()));
        a.content_length(std::uint64_t(body.body.size()));
        beast::error_code ec;
        socket.non_blocking(true, ec);
        http::serializer<false, http::span_body<const char>> sr(a);
        http::write(socket, sr, ec); // a full send buffer: the client gets a reset, as it would anyway
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }
};

HttpServer::HttpServer(const Router* router, HttpOptions options, QObject* parent) : QObject(parent) {
    const int n = qMax(1, options.workers);
    options.maxConnections = fitToFileLimit(qMax(1, options.maxConnections), n);
    d = std::make_unique<Impl>(router, std::move(options));
    for (int i = 0; i < n; ++i) {
        d->workers.push_back(std::make_unique<Worker>(&d->shared, i));
    }
    for (int i = 0; i < n; ++i) {
        Worker* w = d->workers[size_t(i)].get();
        d->threads.emplace_back([w, i] {
            const std::string name = "http-" + std::to_string(i);
            pthread_setname_np(pthread_self(), name.c_str());
            w->run();
        });
    }
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    beast::error_code ec;
    const net::ip::address a = net::ip::make_address(address.toString().toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("Not an address: %1").arg(address.toString());
        return false;
    }
    tcp::endpoint endpoint(a, port);
    tcp::acceptor acceptor(d->acceptContext);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    }
    if (!ec) {
        d->port = acceptor.local_endpoint().port();
        d->acceptor.emplace(std::move(acceptor));
        d->accept();
        d->acceptThread = std::thread([this] {
            pthread_setname_np(pthread_self(), "http-accept");
            d->acceptContext.run();
        });
        return true;
    }
    *error = QString::fromStdString(ec.message());
    return false;
}

quint16 HttpServer::port() const {
    return d->port;
}

int HttpServer::openConnections() const {
    return d->shared.table.total();
}

int HttpServer::effectiveMaxConnections() const {
    return d->shared.options.maxConnections;
}

void HttpServer::stop() {
    if (!d || d->stopped) {
        return;
    }
    d->stopped = true;
    d->shared.stopping.store(true);
    // No more connections.
    if (d->acceptor) {
        net::post(d->acceptContext, [this] {
            beast::error_code ec;
            d->acceptor->close(ec);
        });
    }
    d->acceptWork.reset();
    if (d->acceptThread.joinable()) {
        d->acceptThread.join();
    }
    // Connections waiting for or sending a request go now; those being handled
    // get their answer (with Connection: close) within the grace time.
    for (auto& w : d->workers) {
        Worker* worker = w.get();
        net::post(worker->context(), [worker] { worker->stopping(); });
    }
    QElapsedTimer grace;
    grace.start();
    while (d->shared.table.total() > 0 && grace.elapsed() < d->shared.options.stopGraceMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& w : d->workers) {
        w->finish();
    }
    for (std::thread& t : d->threads) {
        t.join();
    }
    d->threads.clear();
    // Slow requests still running post their answers to the workers' loops, which
    // are no longer run; they end on their own (a fetch gives up when the process
    // stops, see util/Shutdown.h). Their sessions go with the loops.
    d->shared.slow.waitForDone();
    for (auto& w : d->workers) {
        w->context().restart();
        w->context().poll(); // runs what the slow requests posted: their sessions close
    }
    d->workers.clear();
    // Sessions destroyed here release database connections of this thread only if
    // handlers ran on it; the workers' own closed on their threads.
}

} // namespace solvane::server
