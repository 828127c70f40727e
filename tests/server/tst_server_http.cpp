// The HTTP layer against hostile clients, over raw loopback sockets: requests
// whose framing HTTP forbids, a slow-body flood from many addresses, the headers
// every answer carries, clients counted per IPv6 /64, and a stop within its deadline.
#include "ServerTestKit.h"

#include "http/ConnectionTable.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace solvane::server;
using namespace svtest;

namespace {

struct Exchange {
    QByteArray bytes;
    bool closed = false;
};

// Sends `data` on a fresh connection from `from` and reads until the server closes
// it or `quietMs` pass without anything arriving (waits with the event loop running).
Exchange exchange(quint16 port, const QByteArray& data, int quietMs = 1000,
                  const QHostAddress& from = QHostAddress::LocalHost) {
    QTcpSocket s;
    s.bind(from, 0);
    s.connectToHost(QHostAddress::LocalHost, port);
    Exchange out;
    if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        return out;
    }
    s.write(data);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        QTest::qWait(10);
        const QByteArray got = s.readAll();
        if (!got.isEmpty()) {
            out.bytes += got;
            quiet.restart();
        }
        if (s.state() != QAbstractSocket::ConnectedState) {
            out.bytes += s.readAll();
            out.closed = true;
            break;
        }
    }
    return out;
}

// GET /healthz on a fresh connection from `from`; true when it answered 200.
bool healthz(quint16 port, const QHostAddress& from, int timeoutMs) {
    QTcpSocket s;
    s.bind(from, 0);
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, timeoutMs)) {
        return false;
    }
    s.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            got += s.readAll();
            return got.contains("\"ok\"") || s.state() != QAbstractSocket::ConnectedState;
        },
        timeoutMs);
    return got.startsWith("HTTP/1.1 200") && got.contains("\"ok\"");
}

// Many connections from many addresses, each sending a request body a byte at a
// time, reconnecting when the server lets one go: an attack that lasts.
class SlowBodyFlood {
public:
    SlowBodyFlood(quint16 port, int addresses, int perAddress) : m_port(port) {
        for (int i = 0; i < addresses * perAddress; ++i) {
            m_slots.push_back(std::make_unique<Slot>());
            m_slots.back()->from = QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i % addresses));
            open(*m_slots.back());
        }
    }
    ~SlowBodyFlood() {
        m_active = false;
        for (const std::unique_ptr<Slot>& s : m_slots) {
            s->socket->disconnect();
        }
        m_slots.clear();
    }
    // Connections the server has let go (refused, shed or timed out) so far.
    int closed() const { return m_closed; }
    // Every connection has been answered by the server one way or the other:
    // either it holds it (the request's start sent) or it has let it go once.
    bool landed() const {
        return std::all_of(m_slots.begin(), m_slots.end(),
                           [](const std::unique_ptr<Slot>& s) { return s->sent || s->closedOnce; });
    }

private:
    struct Slot {
        QHostAddress from;
        std::unique_ptr<QTcpSocket> socket;
        std::unique_ptr<QTimer> drip;
        bool sent = false;
        bool closedOnce = false;
    };
    void open(Slot& slot) {
        slot.socket = std::make_unique<QTcpSocket>();
        slot.drip = std::make_unique<QTimer>();
        slot.sent = false;
        QTcpSocket* s = slot.socket.get();
        QTimer* drip = slot.drip.get();
        s->bind(slot.from, 0);
        QObject::connect(s, &QTcpSocket::connected, s, [s, drip, &slot] {
            s->write("POST /api/v2/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Content-Length: 100000\r\n\r\n{");
            slot.sent = true;
            drip->start(500);
        });
        QObject::connect(drip, &QTimer::timeout, s, [s] { s->write(" "); });
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, &slot] {
            ++m_closed;
            slot.closedOnce = true;
            slot.drip->stop();
            if (m_active) {
                // Back after a moment, as an attacker would be.
                QTimer::singleShot(200, slot.socket.get(), [this, &slot] {
                    if (m_active) {
                        slot.socket->disconnect();
                        slot.socket.release()->deleteLater();
                        slot.drip.release()->deleteLater();
                        open(slot);
                    }
                });
            }
        });
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    bool m_active = true;
    int m_closed = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
};

int count(const QByteArray& haystack, const QByteArray& needle) {
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        ++n;
    }
    return n;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestServerHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The flood opens a few hundred sockets of its own.
        rlimit rl{};
        getrlimit(RLIMIT_NOFILE, &rl);
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }

    // Framing that HTTP forbids is refused with 400 and the connection closed:
    // nothing the client sent after it may run as a request of its own.
    void refusedFraming_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("answers");
        QTest::addColumn<bool>("closes");
        const QByteArray smuggled = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray post = "POST /api/v2/devices/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\n";
        QTest::newRow("two different lengths")
            << post + "Content-Length: 2\r\nContent-Length: 47\r\n\r\n{}" + smuggled << QByteArray("400") << 1
            << true;
        QTest::newRow("length and chunked")
            << post + "Content-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" + smuggled
            << QByteArray("400") << 1 << true;
        QTest::newRow("malformed chunk")
            << post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n" + smuggled
            << QByteArray("400") << 1 << true;
        QTest::newRow("coding other than chunked")
            << post + "Transfer-Encoding: gzip\r\n\r\n2\r\n{}\r\n0\r\n\r\n" + smuggled << QByteArray("400")
            << 1 << true;
        QTest::newRow("upgrade we do not speak")
            << QByteArray("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\n"
                          "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\n\r\n") +
                   smuggled
            << QByteArray("400") << 1 << true;
        // What is allowed still works: a chunked body, then a pipelined request.
        QTest::newRow("chunked, then pipelined")
            << post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" + smuggled << QByteArray("422")
            << 2 << false;
    }
    void refusedFraming() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(int, answers);
        QFETCH(bool, closes);
        TestServer server;
        const Exchange e = exchange(server.app->port(), request);
        QVERIFY2(e.bytes.startsWith("HTTP/1.1 " + status), e.bytes.left(200).constData());
        QCOMPARE(count(e.bytes, "HTTP/1.1 "), answers);
        QCOMPARE(e.closed, closes);
        if (closes) {
            QVERIFY2(!e.bytes.contains("\"ok\""), "the request after the refused one was run");
            QVERIFY(healthz(server.app->port(), QHostAddress::LocalHost, 5000));
        }
    }

    // Answers are never sniffed for another type; the pages are never framed.
    void securityHeaders_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("html");
        QTest::newRow("api") << QByteArray("GET /api/v2/config HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false;
        QTest::newRow("health") << QByteArray("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false;
        QTest::newRow("not found") << QByteArray("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false;
        QTest::newRow("refused") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: h2c\r\n\r\n")
                                 << false;
        QTest::newRow("page") << QByteArray("GET /support HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << true;
        QTest::newRow("pairing page")
            << QByteArray("GET /pair/abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << true;
    }
    void securityHeaders() {
        QFETCH(QByteArray, request);
        QFETCH(bool, html);
        TestServer server;
        const QByteArray got = exchange(server.app->port(), request, 500).bytes.toLower();
        const QByteArray head = got.left(got.indexOf("\r\n\r\n"));
        QVERIFY2(head.contains("\r\nx-content-type-options: nosniff"), head.constData());
        QCOMPARE(head.contains("\r\ncontent-type: text/html"), html);
        QCOMPARE(head.contains("\r\ncontent-security-policy: frame-ancestors 'none'"), html);
    }

    // Slow bodies from 20 addresses, more than the connection cap and back as soon
    // as they are let go: a newcomer from another address is answered all along.
    void slowBodyFloodFromManyAddresses() {
        TestServer server([](ServerConfig& c) {
            c.maxConnections = 200;
            c.maxConnectionsPerAddress = 16;
            c.headerTimeoutSeconds = 30;
            c.bodyTimeoutSeconds = 60;
        });
        const quint16 port = server.app->port();
        const QHostAddress newcomer(QStringLiteral("127.0.0.2"));
        QVERIFY(healthz(port, newcomer, 5000));
        SlowBodyFlood flood(port, 20, 16);
        // 320 connections for 200 slots: once each has been held or let go, the
        // server is full.
        QTRY_VERIFY_WITH_TIMEOUT(flood.landed() && flood.closed() >= 120, 30000);
        int answered = 0;
        for (int i = 0; i < 6; ++i) {
            answered += healthz(port, newcomer, 5000) ? 1 : 0;
        }
        qInfo("flood: %d of 6 probes answered; %d flood connections let go", answered, flood.closed());
        QCOMPARE(answered, 6);
    }

    // Which connection a newcomer gets when the table is full: of an address holding
    // more, the oldest idle one, else the one slowest to send its request; never one
    // being handled; nobody past their fair share or the per-address cap.
    void connectionsGivenUp() {
        using P = ConnectionPhase;
        std::vector<std::string> closed;
        std::vector<std::shared_ptr<ConnectionSlot>> held;
        auto open = [&](ConnectionTable& t, const std::string& key, P phase, qint64 since,
                        const std::string& name) {
            std::function<void()> shed;
            auto slot = t.admit(key, &shed);
            if (shed) {
                shed();
            }
            if (slot) {
                slot->set(phase, since);
                t.attach(slot, [&closed, name] { closed.push_back(name); });
                held.push_back(slot);
            }
            return slot != nullptr;
        };
        ConnectionTable t(4, 0);
        QVERIFY(open(t, "A", P::Idle, 100, "a-idle-new"));
        QVERIFY(open(t, "A", P::Idle, 50, "a-idle-old"));
        QVERIFY(open(t, "A", P::Body, 10, "a-slow-body"));
        QVERIFY(open(t, "B", P::Handling, 0, "b-handling"));
        QVERIFY(t.underPressure());
        QVERIFY(open(t, "C", P::Idle, 200, "c"));
        QCOMPARE(closed, std::vector<std::string>{"a-idle-old"});
        QVERIFY(!open(t, "C", P::Idle, 200, "c-again")); // C holds its share (4 slots, 3 addresses)
        QVERIFY(open(t, "D", P::Idle, 200, "d"));
        QCOMPARE(closed.back(), std::string("a-idle-new"));
        QVERIFY(!open(t, "E", P::Idle, 200, "e")); // every address holds one: nobody holds more
        QCOMPARE(t.total(), 4);

        closed.clear();
        ConnectionTable slow(2, 0);
        QVERIFY(open(slow, "A", P::Body, 30, "a-body"));
        QVERIFY(open(slow, "A", P::Headers, 20, "a-headers"));
        QVERIFY(open(slow, "B", P::Idle, 0, "b"));
        QCOMPARE(closed, std::vector<std::string>{"a-headers"});

        closed.clear();
        ConnectionTable busy(2, 0);
        QVERIFY(open(busy, "A", P::Handling, 0, "a1"));
        QVERIFY(open(busy, "A", P::Writing, 0, "a2"));
        QVERIFY(!open(busy, "B", P::Idle, 0, "b"));
        QVERIFY(closed.empty());

        ConnectionTable capped(10, 2);
        QVERIFY(open(capped, "A", P::Idle, 0, "a1"));
        QVERIFY(open(capped, "A", P::Idle, 0, "a2"));
        QVERIFY(!open(capped, "A", P::Idle, 0, "a3"));
        QVERIFY(open(capped, "B", P::Idle, 0, "b1"));
    }

    // Rate limits count an IPv6 client per /64 (one host has the whole /64 to pick
    // addresses from), and an IPv4-mapped address as the IPv4 address it is.
    void rateLimitsPerIpv6Network() {
        TestServer server([](ServerConfig& c) {
            c.trustForwardedFor = true;
            c.registrationsPerMinute = 2;
        });
        Client c(server.base());
        int install = 0;
        auto registerFrom = [&](const char* address) {
            return c
                .send("POST", QStringLiteral("/devices/register"),
                      QJsonDocument(QJsonObject{{QStringLiteral("install_id"), QString::number(++install)},
                                                {QStringLiteral("name"), QStringLiteral("PC")},
                                                {QStringLiteral("platform"), QStringLiteral("windows")},
                                                {QStringLiteral("app_version"), QStringLiteral("1.0.0")}})
                          .toJson(),
                      {{"X-Forwarded-For", address}})
                .status;
        };
        QCOMPARE(registerFrom("2001:db8:1:2::1"), 201);
        QCOMPARE(registerFrom("2001:db8:1:2::2"), 201);
        QCOMPARE(registerFrom("2001:db8:1:2:ffff:ffff:ffff:3"), 429);
        QCOMPARE(registerFrom("2001:db8:1:3::1"), 201); // another /64
        QCOMPARE(registerFrom("::ffff:203.0.113.7"), 201);
        QCOMPARE(registerFrom("::ffff:203.0.113.7"), 201);
        QCOMPARE(registerFrom("203.0.113.7"), 429);
    }

    // SIGTERM ends the real binary within 5 s while a request waits on a silent
    // source and another trickles its body; what was stored before is still there.
    void sigtermStopsWithinFiveSeconds() {
        SourceHost host;
        host.put(QStringLiteral("kept.m3u"), "#EXTM3U\n#EXTINF:-1,Kept\nhttp://tv.example/1.ts\n");
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        int silentHits = 0;
        std::vector<std::unique_ptr<QTcpSocket>> silentHeld;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = silent.nextPendingConnection()) {
                ++silentHits;
                silentHeld.emplace_back(s);
            }
        });
        QTemporaryDir dir;
        const quint16 port = freePort();
        const QStringList args = {QStringLiteral("--port"),
                                  QString::number(port),
                                  QStringLiteral("--data-dir"),
                                  dir.path(),
                                  QStringLiteral("--allow-private-sources"),
                                  QStringLiteral("true"),
                                  QStringLiteral("--request-log"),
                                  QStringLiteral("false")};
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(SOLVANE_SERVER_BINARY), args);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(healthz(port, QHostAddress::LocalHost, 500), 10000);
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port);
        Client c(base);
        c.registerDevice();
        const QJsonObject kept =
            c.createAndImport(m3uProfile(QStringLiteral("Kept"), host.url("/inline/kept.m3u")));
        QCOMPARE(count(kept, "channels"), 1);

        QNetworkAccessManager nam;
        QNetworkRequest v(QUrl(base + QStringLiteral("/profiles/validate")));
        v.setRawHeader("Authorization", "Bearer " + c.token());
        v.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> waiting(nam.post(
            v,
            QJsonDocument(m3uProfile(QStringLiteral("x"),
                                     QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(silent.serverPort())))
                .toJson()));
        QTcpSocket trickle;
        trickle.connectToHost(QHostAddress::LocalHost, port);
        QTRY_VERIFY_WITH_TIMEOUT(trickle.state() == QAbstractSocket::ConnectedState, 5000);
        trickle.write("POST /api/v2/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n{");
        QTRY_COMPARE_WITH_TIMEOUT(silentHits, 1, 10000);

        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, 15000));
        const qint64 tookMs = stopping.elapsed();
        const QByteArray output = first.readAll();
        qInfo("stopped %lld ms after SIGTERM", tookMs);
        QVERIFY2(tookMs < 5000, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // It stopped because the waiting fetch gave up, not because the deadline hit.
        QVERIFY2(!output.contains("leaving now"), output.constData());

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(SOLVANE_SERVER_BINARY), args);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(healthz(port, QHostAddress::LocalHost, 500), 10000);
        const QJsonArray profiles = c.get(QStringLiteral("/profiles")).array();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Kept"));
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerHttp)
#include "tst_server_http.moc"
