// solvane-server against hostile clients and hostile sources: stopping after
// load, connection caps and time-outs (with the real binary under a lowered file
// limit), the Host header check, outbound fetches from sources that never
// answer, drip, stream endless error bodies, redirect to internal addresses or
// from https to http, and names that resolve public then private.

#include "ServerTestKit.h"

#include "fetch/Fetcher.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace svtest;

namespace {

// A source that does something unpleasant with every connection.
class RawSource : public QObject {
public:
    // Listens on loopback with port 0, so the system picks a free port and several sources can run
    // side by side. The object lives on the test's thread, so connections are accepted and
    // answered while that thread's event loop runs.
    explicit RawSource(std::function<void(QTcpSocket*)> behaviour) : m_behaviour(std::move(behaviour)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several queued sockets, so the queue is
            // emptied here. Taking one socket per signal could leave others waiting unserved.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++hits;
                // Pending sockets start as children of the server. Moving them to this object ties
                // their life, and that of timers parented to them, to the RawSource.
                s->setParent(this);
                m_behaviour(s);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path = QStringLiteral("/list.m3u")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    // Counts accepted connections, not requests, and goes up before the behaviour runs. A test
    // that expects 0 therefore proves that nobody even connected, which is stronger than proving
    // that no request was answered.
    int hits = 0;

private:
    QTcpServer m_server;
    std::function<void(QTcpSocket*)> m_behaviour;
};

// Answers the first request on every connection with `head` (status line and
// headers), then calls `after` with the socket.
std::function<void(QTcpSocket*)> answer(QByteArray head, std::function<void(QTcpSocket*)> after = {}) {
    // Both values are captured by copy because the handlers run long after answer() has returned
    // and its arguments are gone. The socket is also the context object of the connection, so the
    // handler disappears with it.
    return [head, after](QTcpSocket* s) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, head, after] {
            // The request is thrown away unparsed: the arrival of bytes is what triggers the
            // answer, whatever the path or method. The redirect loop in hostileSources relies on
            // this, since /again gets the same 302 as /list.m3u.
            s->readAll();
            s->write(head);
            // An empty std::function tests false, and calling one would throw
            // std::bad_function_call, so callers that pass just a head end here.
            if (after) {
                after(s);
            }
        });
    };
}

// Counts the entries of the process's fd directory in Linux's /proc. Sockets show up there as
// links whose targets are not real paths, and QDir leaves such links out unless the System filter
// is set. A process that has gone gives 0, because listing a missing folder returns an empty list.
int openFds(qint64 pid) {
    return int(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// GET /healthz over a fresh connection from `from`; true when it answered 200.
bool healthz(quint16 port, const QHostAddress& from, int timeoutMs) {
    QTcpSocket s;
    s.bind(from, 0);
    s.connectToHost(QHostAddress::LocalHost, port);
    // These are blocking waits that do not run the event loop, so the server must live in another
    // process or accept on another thread. Connecting and reading each get timeoutMs, so a call
    // can last about twice that value.
    if (!s.waitForConnected(timeoutMs)) {
        return false;
    }
    s.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The connection is keep-alive, so the end of the stream cannot mark the end of the answer.
    // The quoted ok in the body serves as the end mark instead, which also covers an answer that
    // arrives in several pieces.
    while (t.elapsed() < timeoutMs && !got.contains("\"ok\"")) {
        // The wait is the time left, but at least 1 ms. The clock can pass the limit between the
        // loop test and this call: with 200 allowed and 201 elapsed the difference is -1, which Qt
        // takes as waiting without limit.
        if (!s.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed())))) {
            break;
        }
        got += s.readAll();
    }
    return got.startsWith("HTTP/1.1 200") && got.contains("\"ok\"");
}

// Takes the vector by value, so sorting leaves the caller's order alone. With 200 samples and p =
// 99 the index is 0.99 * 200 = 198, the second largest, so one outlier does not decide the result.
// For p = 100 the index would be 200 and is held at 199; a single sample gives index 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(double(v.size() - 1), p / 100.0 * double(v.size())))];
}

} // namespace

class TestServerHardening : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The abuse test opens a thousand sockets of its own.
        rlimit rl{};
        getrlimit(RLIMIT_NOFILE, &rl);
        // Raising the soft limit up to the hard one needs no privilege. If the hard limit is low,
        // the process simply stays there. The server started by connectionFlood gets its own,
        // lower limit in the child process.
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }

    // Stopping right after load releases every thread's connection on its own
    // thread (the pooled import threads used to keep theirs until their
    // thread-local storage went, after the main thread had torn SQLite down:
    // "double free or corruption").
    void stopAfterLoad() {
        SourceHost host;
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 0; i < 3000; ++i) {
            m3u += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 7) + "\",Channel " +
                   QByteArray::number(i) + "\nhttp://tv.example/" + QByteArray::number(i) + ".ts\n";
        }
        host.put(QStringLiteral("big.m3u"), m3u);
        {
            // The inner scope destroys the server before the last count below, so open connections
            // are checked twice: once right after stop() and once after the destructor has run.
            TestServer server;
            Client c(server.base());
            c.registerDevice();
            const QJsonObject p =
                c.createAndImport(m3uProfile(QStringLiteral("Big"), host.url("/inline/big.m3u")));
            QCOMPARE(count(p, "channels"), 3000);
            const QString uuid = p.value(QLatin1String("uuid")).toString();
            // Pages on both workers, a validation on the slow pool and a refresh on
            // the import pool, all in flight when the server stops.
            QNetworkAccessManager nam;
            QList<QNetworkReply*> replies;
            // A page holds 50 channels, so 3000 channels make 60 pages and pages 1 to 40 all carry
            // a full load of rows.
            for (int i = 0; i < 40; ++i) {
                QNetworkRequest r(QUrl(server.base() + QStringLiteral("/profiles/") + uuid +
                                       QStringLiteral("/channels?page=%1").arg(i + 1)));
                r.setRawHeader("Authorization", "Bearer " + c.token());
                replies << nam.get(r);
            }
            c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
            QNetworkRequest v(QUrl(server.base() + QStringLiteral("/profiles/validate")));
            v.setRawHeader("Authorization", "Bearer " + c.token());
            v.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            replies << nam.post(
                v, QJsonDocument(m3uProfile(QStringLiteral("x"), host.url("/inline/big.m3u"))).toJson());
            // The network manager sends from this thread's event loop, and so far the requests are
            // just queued. This short wait gets them on their way; without it the server could
            // stop before any of them arrived.
            QTest::qWait(50);
            // The replies are still alive here and are deleted after the check, so the server has
            // to stop with clients connected and cannot count on them hanging up first.
            server.app->stop();
            QCOMPARE(Db::openConnections(), 0);
            qDeleteAll(replies);
        }
        QCOMPARE(Db::openConnections(), 0);
    }

    // A web page that rebinds its own name to 127.0.0.1 still sends its name in
    // Host; only addresses, localhost and the configured names are answered.
    void hostHeaderIsChecked() {
        TestServer server([](ServerConfig& c) {
            c.publicUrl = QStringLiteral("https://tv.example.com");
            c.allowedHosts = {QStringLiteral("media.lan")};
        });
        Client c(server.base());
        // 421 is the HTTP status for a misdirected request. It is checked before any device is
        // registered, so the refusal does not depend on a token.
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "evil.example"}}).status, 421);
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "evil.example"}}).code(),
                 QStringLiteral("HOST_NOT_ALLOWED"));
        c.registerDevice();
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "tv.example.com"}}).status, 200);
        // The comparison ignores upper and lower case and drops the port: MEDIA.lan:8787 matches
        // the configured media.lan. The next lines do the same with a port that is not the
        // server's own and with a bracketed IPv6 address, where the colons inside the brackets
        // must not be taken for the port separator.
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "MEDIA.lan:8787"}}).status, 200);
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "localhost:1"}}).status, 200);
        QCOMPARE(c.send("GET", QStringLiteral("/config"), {}, {{"Host", "[::1]:8787"}}).status, 200);
        QCOMPARE(c.get(QStringLiteral("/config")).status, 200);
    }

    // Default settings refuse sources on special addresses, whatever the listen
    // address; the operator setting allows them.
    void privateSourcesRefusedByDefault() {
        SourceHost host;
        host.put(QStringLiteral("a.m3u"), "#EXTM3U\n#EXTINF:-1,A\nhttp://x/a.ts\n");
        // -1 leaves the choice to the server, which has to come out as refusing. The SourceHost
        // playlist is on this machine, so the same validation request fails here and passes on the
        // second server, where the setting is 1.
        TestServer strict([](ServerConfig& c) { c.allowPrivateSources = -1; });
        QVERIFY(!strict.app->service().config().privateSourcesAllowed());
        Client c(strict.base());
        c.registerDevice();
        const Reply refused = c.post(QStringLiteral("/profiles/validate"),
                                     {{"type", "m3u_url"}, {"m3u_url", host.url("/inline/a.m3u")}});
        QCOMPARE(refused.code(), QStringLiteral("SOURCE_INVALID"));
        TestServer open([](ServerConfig& c) { c.allowPrivateSources = 1; });
        Client o(open.base());
        o.registerDevice();
        QCOMPARE(o.post(QStringLiteral("/profiles/validate"),
                        {{"type", "m3u_url"}, {"m3u_url", host.url("/inline/a.m3u")}})
                     .status,
                 200);
    }

    void specialAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        const QList<QPair<const char*, bool>> table = {
            {"8.8.8.8", true},
            {"93.184.216.34", true},
            {"2606:4700::1111", true},
            {"127.0.0.1", false},
            {"10.1.2.3", false},
            {"172.16.0.1", false},
            {"172.31.255.255", false},
            {"192.168.1.1", false},
            {"169.254.169.254", false},
            {"100.64.0.1", false},
            {"0.0.0.0", false},
            {"192.0.0.170", false},
            {"192.0.2.1", false},
            {"198.18.0.1", false},
            {"198.19.255.255", false},
            {"198.51.100.1", false},
            {"203.0.113.1", false},
            {"224.0.0.1", false},
            {"240.0.0.1", false},
            {"255.255.255.255", false},
            {"::1", false},
            {"::", false},
            {"::ffff:127.0.0.1", false},
            {"::ffff:8.8.8.8", false},
            {"::127.0.0.1", false},
            {"64:ff9b::a00:1", false},
            {"64:ff9b:1::1", false},
            {"2002:7f00:1::", false},
            {"2001::1", false},
            {"2001:db8::1", false},
            {"fc00::1", false},
            {"fd12::1", false},
            {"fe80::1", false},
            {"fec0::1", false},
            {"ff02::1", false},
            {"100::1", false},
        };
        for (const auto& [a, pub] : table) {
            // The address is also the row's name, so a failure report shows directly which address
            // was judged wrongly.
            QTest::newRow(a) << QString::fromLatin1(a) << pub;
        }
    }
    void specialAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(Fetcher::isPublicAddress(QHostAddress(address)), isPublic);
    }

    // Each hostile source is refused or costs bounded time and memory.
    void hostileSources() {
        // The victim: an internal service the sources try to reach.
        RawSource victim(answer("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n#EXTM3U\n"));
        RawSource never([](QTcpSocket*) {});
        RawSource drip([](QTcpSocket* s) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n#EXTM3U\n");
            auto* t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [s] { s->write("#"); });
            t->start(200);
        });
        RawSource endless500(
            answer("HTTP/1.1 500 Oops\r\nContent-Length: 100000000000\r\n\r\n", [](QTcpSocket* s) {
                auto* t = new QTimer(s);
                QObject::connect(t, &QTimer::timeout, s, [s] {
                    if (s->bytesToWrite() < (1 << 20)) {
                        s->write(QByteArray(64 * 1024, 'x'));
                    }
                });
                t->start(1);
            }));
        RawSource endlessChunked(
            answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", [](QTcpSocket* s) {
                auto* t = new QTimer(s);
                QObject::connect(t, &QTimer::timeout, s, [s] {
                    if (s->bytesToWrite() < (1 << 20)) {
                        s->write("10000\r\n" + QByteArray(0x10000, 'y') + "\r\n");
                    }
                });
                t->start(1);
            }));
        const QByteArray toVictim = "http://127.0.0.1:" + QByteArray::number(victim.port()) + "/";
        const QByteArray toMappedVictim =
            "http://[::ffff:127.0.0.1]:" + QByteArray::number(victim.port()) + "/";
        RawSource redirectLoopback(
            answer("HTTP/1.1 302 Found\r\nLocation: " + toVictim + "\r\nContent-Length: 0\r\n\r\n"));
        RawSource redirectMapped(
            answer("HTTP/1.1 302 Found\r\nLocation: " + toMappedVictim + "\r\nContent-Length: 0\r\n\r\n"));
        RawSource redirectLoop(answer("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"));

        struct Case {
            const char* name;
            QString url;
            bool allowPrivate;
            QString expect; // part of the error message: which guard ended the fetch
        };
        const QList<Case> cases = {
            {"never answers", never.url(), true, QStringLiteral("time-out")},
            {"drips forever", drip.url(), true, QStringLiteral("too long")},
            {"endless 500 body", endless500.url(), true, QStringLiteral("500")},
            {"endless 200 body", endlessChunked.url(), true, QStringLiteral("larger")},
            {"redirect loop", redirectLoop.url(), true, QStringLiteral("too many")},
            {"loopback source", victim.url(), false, QStringLiteral("private")},
            {"mapped loopback", QString::fromLatin1(toMappedVictim), false, QStringLiteral("private")},
            {"redirect to 127.0.0.1", redirectLoopback.url(), false, QStringLiteral("private")},
            {"redirect to ::ffff:127.0.0.1", redirectMapped.url(), false, QStringLiteral("private")},
        };
        for (const Case& k : cases) {
            FetchPolicy policy;
            policy.allowPrivate = k.allowPrivate;
            policy.idleTimeoutMs = 1000;
            policy.totalTimeoutMs = 2500;
            policy.maxBytes = 4 << 20;
            policy.maxRedirects = 3;
            const QString url = k.url;
            const int victimHitsBefore = victim.hits;
            Fetcher::setResolverForTesting(nullptr);
            qint64 peak = 0;
            QElapsedTimer t;
            t.start();
            FetchError e;
            bool ok = false;
            if (QLatin1String(k.name).startsWith(QLatin1String("redirect to"))) {
                ok = fetchThroughHostileName(policy, k.url, &e, &peak);
            } else {
                Fetcher f(policy);
                ok = f.get(
                    QUrl(url),
                    [&](QByteArrayView chunk) {
                        peak += chunk.size();
                        return true;
                    },
                    &e);
            }
            const qint64 ms = t.elapsed();
            qInfo("%-30s -> %s in %lld ms: %s", k.name, ok ? "fetched" : "refused", ms,
                  qPrintable(e.message));
            QVERIFY2(!ok, k.name);
            QVERIFY2(e.message.contains(k.expect, Qt::CaseInsensitive),
                     qPrintable(QLatin1String(k.name) + ": " + e.message));
            // Each guard fires after its own 1 s or 2.5 s; without them a fetch would
            // wait forever. The bound only catches that, not how fast the machine is.
            QVERIFY2(ms < 60000, k.name);
            QVERIFY2(peak <= policy.maxBytes, k.name);
            QCOMPARE(victim.hits, victimHitsBefore);
        }
    }

    // https -> http is refused even when both ends are allowed; so are
    // redirects to other schemes.
    void noDowngradeRedirect() {
        const QUrl https(QStringLiteral("https://panel.example/get.php"));
        const QUrl http(QStringLiteral("http://panel.example/get.php"));
        // The first argument is the address redirecting and the second its target. Staying on the
        // same scheme or moving up from http to https is allowed. Moving down is not, because it
        // would send the rest of the exchange in the clear.
        QVERIFY(!Fetcher::redirectAllowed(https, http));
        QVERIFY(Fetcher::redirectAllowed(https, QUrl(QStringLiteral("https://cdn.example/x"))));
        QVERIFY(Fetcher::redirectAllowed(http, https));
        QVERIFY(Fetcher::redirectAllowed(http, http));
        QVERIFY(!Fetcher::redirectAllowed(http, QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!Fetcher::redirectAllowed(http, QUrl(QStringLiteral("ftp://x/"))));
    }

    // A name is looked up once per hop and the connection goes to the address
    // that was checked: a resolver that answers public, then private, never
    // gets the fetch to the private one.
    void resolvesOnceAndPins() {
        RawSource victim(answer("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n#EXTM3U\n"));
        int lookups = 0;
        Fetcher::setResolverForTesting([&](const QString&) -> QList<QHostAddress> {
            // The first lookup gives a public address and any later one gives loopback, where the
            // victim listens on the very port used in the URL. If the fetcher looked the name up
            // again when connecting, it would reach the victim and both counts below would be
            // wrong.
            ++lookups;
            return {lookups == 1 ? QHostAddress(QStringLiteral("192.88.98.1")) : QHostAddress::LocalHost};
        });
        FetchPolicy policy;
        // Nothing is expected to answer at the first address, so the fetch ends by failing. The
        // short time-outs keep that wait to about 1.5 seconds at most.
        policy.idleTimeoutMs = 800;
        policy.totalTimeoutMs = 1500;
        Fetcher f(policy);
        FetchError e;
        QVERIFY(!f.get(
            QUrl(QStringLiteral("http://rebind.test:%1/list.m3u").arg(victim.port())),
            [](QByteArrayView) { return true; }, &e));
        QCOMPARE(lookups, 1);
        QCOMPARE(victim.hits, 0);
        // A name with one special address among public ones is refused outright.
        lookups = 0;
        // The public address comes first in the list, so checking just the first entry would
        // accept this name. All addresses have to be judged before any connection is made.
        Fetcher::setResolverForTesting([&](const QString&) -> QList<QHostAddress> {
            ++lookups;
            return {QHostAddress(QStringLiteral("8.8.8.8")), QHostAddress::LocalHost};
        });
        QVERIFY(!f.get(
            QUrl(QStringLiteral("http://mixed.test:%1/").arg(victim.port())),
            [](QByteArrayView) { return true; }, &e));
        QVERIFY(e.message.contains(QLatin1String("private")));
        QCOMPARE(victim.hits, 0);
        // The hook holds a reference to the local counter, so it must be removed before this
        // function returns.
        Fetcher::setResolverForTesting(nullptr);
    }

    // Four validations against a source that never answers run on the slow
    // pool; page requests are answered meanwhile, all of them before any of
    // the validations ends (the source answers nothing until the test lets go).
    void slowSourcesDoNotBlockPages() {
        SourceHost host;
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 0; i < 500; ++i) {
            m3u += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://tv.example/" +
                   QByteArray::number(i) + ".ts\n";
        }
        host.put(QStringLiteral("p.m3u"), m3u);
        RawSource never([](QTcpSocket*) {});
        TestServer server([](ServerConfig& c) { c.fetchIdleTimeoutMs = 600000; });
        Client c(server.base());
        c.registerDevice();
        const QString uuid = c.createAndImport(m3uProfile(QStringLiteral("P"), host.url("/inline/p.m3u")))
                                 .value(QLatin1String("uuid"))
                                 .toString();
        const QString page = QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=3");
        auto measure = [&] {
            std::vector<double> ms;
            for (int i = 0; i < 200; ++i) {
                QElapsedTimer t;
                t.start();
                if (c.get(page).status != 200) {
                    return std::vector<double>{1e9};
                }
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            return ms;
        };
        const double before = percentile(measure(), 99);
        QNetworkAccessManager nam;
        QList<QNetworkReply*> validations;
        // Four accounts: each may have one call waiting on a source at a time.
        std::vector<std::unique_ptr<Client>> others;
        for (int i = 0; i < 4; ++i) {
            others.push_back(std::make_unique<Client>(server.base()));
            others.back()->registerDevice(QStringLiteral("waiting-%1").arg(i));
            QNetworkRequest v(QUrl(server.base() + QStringLiteral("/profiles/validate")));
            v.setRawHeader("Authorization", "Bearer " + others.back()->token());
            v.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            validations << nam.post(v, QJsonDocument(m3uProfile(QStringLiteral("x"), never.url())).toJson());
        }
        QTRY_COMPARE_WITH_TIMEOUT(never.hits, 4, 30000);
        // Measured while all four wait.
        QVERIFY(std::all_of(validations.begin(), validations.end(),
                            [](QNetworkReply* r) { return !r->isFinished(); }));
        const double during = percentile(measure(), 99);
        const auto pending = std::count_if(validations.begin(), validations.end(),
                                           [](QNetworkReply* r) { return !r->isFinished(); });
        qInfo("page p99: %.2f ms before, %.2f ms with four validations waiting on a silent source", before,
              during);
        QVERIFY2(before < 1e9 && during < 1e9, "a page request failed");
        // Pages held behind the validations would not have been answered at all.
        QCOMPARE(int(pending), 4);
        // Let go: the source drops its connections and the validations fail.
        qDeleteAll(never.findChildren<QTcpSocket*>());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(validations.begin(), validations.end(),
                                             [](QNetworkReply* r) { return r->isFinished(); }),
                                 30000);
        for (QNetworkReply* r : validations) {
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 422);
        }
        qDeleteAll(validations);
    }

    // The real binary under a file limit of 256 holds up against 1,000 idle and
    // slow connections from one address, then 1,000 from 250 addresses: /healthz
    // answers during and after, and the server keeps accepting.
    void connectionFlood() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        QTemporaryDir dir;
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.setChildProcessModifier([] {
            rlimit rl{256, 256};
            setrlimit(RLIMIT_NOFILE, &rl);
        });
        server.start(QStringLiteral(SOLVANE_SERVER_BINARY),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                      dir.path(), QStringLiteral("--request-log"), QStringLiteral("false"),
                      QStringLiteral("--workers"), QStringLiteral("2"),
                      QStringLiteral("--max-connections-per-address"), QStringLiteral("16"),
                      QStringLiteral("--header-timeout-seconds"), QStringLiteral("5")});
        QVERIFY(server.waitForStarted());
        const QHostAddress watcher(QStringLiteral("127.0.0.2"));
        QTRY_VERIFY_WITH_TIMEOUT(healthz(port, watcher, 200), 10000);

        QElapsedTimer total;
        total.start();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        auto flood = [&](int n, int addresses) {
            for (int i = 0; i < n; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                if (addresses > 1) {
                    s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(3 + i % addresses)), 0);
                }
                s->connectToHost(QHostAddress::LocalHost, port);
                QTcpSocket* raw = s.get();
                if (i % 2) {
                    // Slow: a request line, then one header byte now and then.
                    connect(raw, &QTcpSocket::connected, raw, [raw] {
                        raw->write("GET /api/v2/config HTTP/1.1\r\nX-Slow: ");
                        auto* t = new QTimer(raw);
                        connect(t, &QTimer::timeout, raw, [raw] { raw->write("a"); });
                        t->start(500);
                    });
                }
                held.push_back(std::move(s));
            }
        };
        auto fds = [&] { return openFds(server.processId()); };
        // Every socket of the flood has been let in, or turned away.
        auto settled = [&] {
            return std::none_of(held.begin(), held.end(), [](const std::unique_ptr<QTcpSocket>& s) {
                return s->state() == QAbstractSocket::HostLookupState ||
                       s->state() == QAbstractSocket::ConnectingState;
            });
        };
        // A newcomer may have to wait for the slow ones' short time-outs.
        auto answeredWithin = [&](int ms) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < ms) {
                if (healthz(port, watcher, 1000)) {
                    return true;
                }
            }
            return false;
        };

        flood(1000, 1);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
        const int fdsOne = fds();
        QVERIFY2(answeredWithin(30000), "healthz during a flood from one address");
        flood(1000, 250);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
        const int fdsMany = fds();
        // The cap leaves room below the file limit, and idle or slow clients get
        // short time-outs while it is nearly full: a newcomer gets in within seconds.
        QElapsedTimer during;
        during.start();
        QVERIFY2(answeredWithin(30000), "healthz during a flood from many addresses");
        const qint64 waitedMs = during.elapsed();
        QVERIFY(fdsOne < 256 && fdsMany < 256);
        held.clear();
        QTRY_VERIFY_WITH_TIMEOUT(healthz(port, watcher, 1000), 30000);
        // Still a working API, not only a health check.
        Client c(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port));
        c.registerDevice();
        QCOMPARE(c.get(QStringLiteral("/config")).status, 200);
        qInfo("flood: server fds %d (one address), %d (250 addresses); healthz answered after %lld ms; whole "
              "test %lld ms",
              fdsOne, fdsMany, waitedMs, total.elapsed());
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    // Idle, header and body time-outs close connections that stall.
    void timeouts() {
        TestServer server([](ServerConfig& c) {
            c.idleTimeoutSeconds = 1;
            c.headerTimeoutSeconds = 1;
            c.bodyTimeoutSeconds = 1;
        });
        const quint16 port = server.app->port();
        // Each time-out is 1 s; the bound only tells a closed connection from
        // one that is never closed, however loaded the machine.
        auto closedWithin = [&](const QByteArray& send, int ms) {
            // The acceptor runs on this thread: wait with the event loop running.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (!QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }, 30000)) {
                return false;
            }
            s.write(send);
            QElapsedTimer t;
            t.start();
            while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
                QTest::qWait(50);
                s.readAll();
            }
            return s.state() != QAbstractSocket::ConnectedState;
        };
        QVERIFY(closedWithin("", 30000));                                     // idle from the start
        QVERIFY(closedWithin("GET /healthz HTTP/1.1\r\nX-Slow: abc", 30000)); // headers never end
        QVERIFY(closedWithin("POST /api/v2/sync HTTP/1.1\r\nContent-Length: 100\r\n\r\n{",
                             30000)); // body never ends
        QVERIFY(closedWithin("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                             30000)); // keep-alive idle after an answer
        // A connection that keeps working is not closed: it outlives its idle
        // time-out. The gaps between its requests are a tenth of
        // that time-out, so a stalled test process does not close it either.
        TestServer working([](ServerConfig& c) { c.idleTimeoutSeconds = 3; });
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, working.app->port());
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), QAbstractSocket::ConnectedState, 30000);
        for (int i = 0; i < 12; ++i) {
            s.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QByteArray got;
            QTRY_VERIFY_WITH_TIMEOUT((got += s.readAll()).contains("\"ok\""), 30000);
            QTest::qWait(300);
        }
        QCOMPARE(s.state(), QAbstractSocket::ConnectedState);
    }

    // 200,000 copies of one line: duplicates cost O(n), not O(n^2) (which took
    // minutes). Sanitized builds run 10-20 times slower: 50,000 copies there,
    // still far beyond what a quadratic search finishes in the bound.
    void duplicateEntriesImportInLinearTime() {
#if defined(__SANITIZE_ADDRESS__)
        // GCC defines __SANITIZE_ADDRESS__ in builds with AddressSanitizer. The smaller count
        // there goes with a longer time limit, as each step costs more.
        const int copies = 50000;
        const qint64 boundMs = 150000;
#else
        const int copies = 200000;
        const qint64 boundMs = 60000;
#endif
        SourceHost host;
        QByteArray m3u = "#EXTM3U\n";
        const QByteArray line =
            "#EXTINF:-1 tvg-id=\"same\" group-title=\"G\",Same\nhttp://tv.example/same.ts\n";
        // Reserves the whole playlist up front, so appending does not keep copying a growing
        // buffer. The extra 16 bytes cover the 8-byte header line.
        m3u.reserve(line.size() * copies + 16);
        for (int i = 0; i < copies; ++i) {
            m3u += line;
        }
        host.put(QStringLiteral("dup.m3u"), m3u);
        TestServer server;
        Client c(server.base());
        c.registerDevice();
        QElapsedTimer t;
        t.start();
        const QJsonObject p =
            c.createAndImport(m3uProfile(QStringLiteral("Dup"), host.url("/inline/dup.m3u")));
        qInfo("%d duplicates imported in %lld ms", copies, t.elapsed());
        // Every copy counts as a channel of its own: the import must keep duplicates and not get
        // its speed by dropping them.
        QCOMPARE(count(p, "channels"), copies);
        QVERIFY(t.elapsed() < boundMs);
    }

    // The importer keeps references as hashes and group names as a bounded
    // cache: what it gives out must be what exact sets gave. 700 long groups
    // overflow the cache, so their second entries find them in the database;
    // repeated addresses get the same suffixes as ever.
    void referencesAndGroupsExactPastTheCaches() {
        SourceHost host;
        QByteArray m3u = "#EXTM3U\n";
        constexpr int kGroups = 700;
        for (int round = 0; round < 2; ++round) {
            for (int g = 0; g < kGroups; ++g) {
                const QByteArray group = "G" + QByteArray::number(g) + QByteArray(2000, 'x');
                m3u += "#EXTINF:-1 group-title=\"" + group + "\",C" + QByteArray::number(g) +
                       "\nhttp://tv.example/" + QByteArray::number(round) + "/" + QByteArray::number(g) +
                       ".ts\n";
            }
        }
        for (int i = 0; i < 3; ++i) {
            m3u += "#EXTINF:-1 group-title=\"G0" + QByteArray(2000, 'x') +
                   "\",Same\nhttp://tv.example/same.ts\n";
        }
        host.put(QStringLiteral("groups.m3u"), m3u);
        TestServer server;
        Client c(server.base());
        c.registerDevice();
        const QJsonObject p =
            c.createAndImport(m3uProfile(QStringLiteral("Groups"), host.url("/inline/groups.m3u")));
        QCOMPARE(count(p, "channels"), 2 * kGroups + 3);
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        QCOMPARE(c.get(base + QStringLiteral("/categories?kind=live")).array().size(), kGroups);
        QSet<QString> refs;
        QStringList same;
        for (int page = 1;; ++page) {
            const QJsonArray items = c.get(base + QStringLiteral("/channels?page=%1").arg(page)).array();
            if (items.isEmpty()) {
                break;
            }
            for (const QJsonValue& v : items) {
                const QString ref = v.toObject().value(QLatin1String("external_id")).toString();
                refs.insert(ref);
                if (v.toObject().value(QLatin1String("name")).toString() == QLatin1String("Same")) {
                    same << ref;
                }
            }
        }
        QCOMPARE(refs.size(), 2 * kGroups + 3);
        QCOMPARE(same.size(), 3);
        QCOMPARE(same[1], same[0] + QStringLiteral("~2"));
        QCOMPARE(same[2], same[0] + QStringLiteral("~3"));
    }

    // Entry and line caps; a failed refresh keeps the catalogue that was there.
    void importCaps() {
        SourceHost host;
        // Builds n short entries, with one oversized #EXTINF line and its URL in front when
        // junkLine is not 0. The three calls below give 51, 150 and 60 entries against a cap of
        // 100.
        auto playlist = [](int n, qsizetype junkLine = 0) {
            QByteArray m3u = "#EXTM3U\n";
            if (junkLine) {
                m3u += "#EXTINF:-1," + QByteArray(junkLine, 'x') + "\nhttp://tv.example/junk.ts\n";
            }
            for (int i = 0; i < n; ++i) {
                m3u += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://tv.example/" +
                       QByteArray::number(i) + ".ts\n";
            }
            return m3u;
        };
        host.put(QStringLiteral("p.m3u"), playlist(50, 5 << 20));
        TestServer server([](ServerConfig& c) { c.maxImportEntries = 100; });
        Client c(server.base());
        c.registerDevice();
        QJsonObject p = c.createAndImport(m3uProfile(QStringLiteral("P"), host.url("/inline/p.m3u")));
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        // The 5 MB #EXTINF line is skipped whole; its URL stays, as a nameless entry.
        QCOMPARE(count(p, "channels"), 51);
        const QString uuid = p.value(QLatin1String("uuid")).toString();

        // Replaces the content under the same name, so the refresh fetches a different playlist
        // from an unchanged URL. 150 entries exceed the cap, and the message has to contain that
        // limit of 100.
        host.put(QStringLiteral("p.m3u"), playlist(150));
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        p = c.waitForImport(uuid);
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("failed"));
        QVERIFY(p.value(QLatin1String("import"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("100")));
        QCOMPARE(count(p, "channels"), 51);
        // 51 channels and 50 to a page: a full first page shows that the rows themselves can still
        // be read, not just that the stored count was kept.
        QCOMPARE(
            c.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=1")).array().size(),
            50);

        // Storing the download fails (a full disk): the catalogue stays.
        host.put(QStringLiteral("p.m3u"), playlist(60));
        // A static hook that makes storing the download fail. It stays set until waitForImport()
        // has returned, since the refresh request only starts the import; clearing it earlier
        // could let the import succeed. 60 entries stay under the cap, so the cap cannot be the
        // reason for the failure.
        ImportManager::s_tempWriteFault = [] { return true; };
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        p = c.waitForImport(uuid);
        ImportManager::s_tempWriteFault = nullptr;
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("failed"));
        QVERIFY(p.value(QLatin1String("import"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("store")));
        QCOMPARE(count(p, "channels"), 51);
        QCOMPARE(
            c.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=1")).array().size(),
            50);
    }

    // A cap crossed long before the end of a big playlist: the import stops
    // while the playlist is still being read, fails with the cap's message and
    // keeps the old catalogue; the profile imports again afterwards.
    void importCapMidPlaylist() {
        SourceHost host;
        auto playlist = [](int n) {
            QByteArray m3u = "#EXTM3U\n";
            for (int i = 0; i < n; ++i) {
                m3u += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 40) + "\",Channel " +
                       QByteArray::number(i) + "\nhttp://tv.example/" + QByteArray::number(i) + ".ts\n";
            }
            return m3u;
        };
        host.put(QStringLiteral("cap.m3u"), playlist(300));
        TestServer server([](ServerConfig& c) { c.maxImportEntries = 1000; });
        Client c(server.base());
        c.registerDevice();
        QJsonObject p = c.createAndImport(m3uProfile(QStringLiteral("Cap"), host.url("/inline/cap.m3u")));
        QCOMPARE(count(p, "channels"), 300);
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        const QString channels = QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=1");
        const QString first =
            c.get(channels).array().first().toObject().value(QLatin1String("name")).toString();

        host.put(QStringLiteral("cap.m3u"), playlist(40000));
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        p = c.waitForImport(uuid);
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("failed"));
        QVERIFY(p.value(QLatin1String("import"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("1000")));
        QCOMPARE(count(p, "channels"), 300);
        QCOMPARE(c.get(channels).array().first().toObject().value(QLatin1String("name")).toString(), first);

        host.put(QStringLiteral("cap.m3u"), playlist(999));
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        p = c.waitForImport(uuid);
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QCOMPARE(count(p, "channels"), 999);
    }

    // Two big imports at the same time both succeed.
    void concurrentImports() {
        SourceHost host;
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 0; i < 60000; ++i) {
            m3u += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 50) + "\",Channel " +
                   QByteArray::number(i) + "\nhttp://tv.example/" + QByteArray::number(i) + ".ts\n";
        }
        host.put(QStringLiteral("a.m3u"), m3u);
        host.put(QStringLiteral("b.m3u"), m3u);
        TestServer server;
        Client a(server.base()), b(server.base());
        a.registerDevice(QStringLiteral("a"));
        b.registerDevice(QStringLiteral("b"));
        // Posting the profile starts its import without waiting for it. Both profiles are posted
        // before either is waited for, so the imports overlap; createAndImport() would have run
        // them one after the other.
        const QString ua =
            a.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("A"), host.url("/inline/a.m3u")))
                .object()
                .value(QLatin1String("uuid"))
                .toString();
        const QString ub =
            b.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("B"), host.url("/inline/b.m3u")))
                .object()
                .value(QLatin1String("uuid"))
                .toString();
        // The two files have the same content but belong to different accounts. Each must end with
        // its full 60000 channels, so neither import may fail on a busy database or lose rows to
        // the other.
        const QJsonObject pa = a.waitForImport(ua, 120000);
        const QJsonObject pb = b.waitForImport(ub, 120000);
        QCOMPARE(pa.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QCOMPARE(pb.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QCOMPARE(count(pa, "channels"), 60000);
        QCOMPARE(count(pb, "channels"), 60000);
    }

    // kill -9 in the middle of an import, then a restart: the old catalogue is
    // served, the import's state says it failed (profile status "error"), and a
    // new refresh works. The server holds the import once it has written rows
    // inside its open transaction (a failpoint), so the kill lands there on any
    // machine, however fast.
    void killDuringImport() {
        SourceHost host;
        QByteArray small = "#EXTM3U\n";
        for (int i = 0; i < 30; ++i) {
            small += "#EXTINF:-1,Old " + QByteArray::number(i) + "\nhttp://tv.example/" +
                     QByteArray::number(i) + ".ts\n";
        }
        constexpr int kBig = 50000;
        QByteArray big = "#EXTM3U\n";
        for (int i = 0; i < kBig; ++i) {
            big += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 300) + "\",New " +
                   QByteArray::number(i) + "\nhttp://tv.example/new/" + QByteArray::number(i) + ".ts\n";
        }
        host.put(QStringLiteral("k.m3u"), small);
        QTemporaryDir dir;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        const QStringList args = {QStringLiteral("--port"),
                                  QString::number(port),
                                  QStringLiteral("--data-dir"),
                                  dir.path(),
                                  QStringLiteral("--request-log"),
                                  QStringLiteral("false"),
                                  QStringLiteral("--allow-private-sources"),
                                  QStringLiteral("true")};
        QByteArray firstLog;
        auto start = [&](QProcess& p, const QByteArray& failpoints) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SOLVANE_SERVER_FAILPOINTS"), QString::fromLatin1(failpoints));
            p.setProcessEnvironment(env);
            // Standard error is read here (for the failpoint's line) and passed on.
            QObject::connect(&p, &QProcess::readyReadStandardError, &p, [&p, &firstLog, failpoints] {
                const QByteArray got = p.readAllStandardError();
                if (!failpoints.isEmpty()) {
                    firstLog += got;
                }
                fputs(got.constData(), stderr);
            });
            p.start(QStringLiteral(SOLVANE_SERVER_BINARY), args);
            QVERIFY(p.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(healthz(port, QHostAddress::LocalHost, 200), 10000);
        };
        auto profile = [](Client& c) { return c.get(QStringLiteral("/profiles")).array().at(0).toObject(); };
        auto importState = [](const QJsonObject& p) {
            return p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString();
        };
        auto firstChannel = [](Client& c, const QString& uuid) {
            return c.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=1"))
                .array()
                .at(0)
                .toObject()
                .value(QLatin1String("name"))
                .toString();
        };

        QProcess first;
        // 30 rows stay under the mark; the big playlist's first rows reach it.
        start(first, "import.rows-written=1000");
        Client c(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port));
        c.registerDevice();
        const QJsonObject p = c.createAndImport(m3uProfile(QStringLiteral("K"), host.url("/inline/k.m3u")));
        QCOMPARE(count(p, "channels"), 30);
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        host.put(QStringLiteral("k.m3u"), big);
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        // The import now holds with new rows written and not committed.
        QTRY_VERIFY_WITH_TIMEOUT(firstLog.contains("failpoint import.rows-written holds at"), 60000);
        const QJsonObject held = profile(c);
        QCOMPARE(importState(held), QStringLiteral("running"));
        QCOMPARE(count(held, "channels"), 30);
        QVERIFY(firstChannel(c, uuid).startsWith(QLatin1String("Old")));
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));

        QProcess second;
        start(second, QByteArray());
        const QJsonObject after = profile(c);
        qInfo() << "after restart:" << after.value(QLatin1String("status"))
                << after.value(QLatin1String("import"));
        QCOMPARE(after.value(QLatin1String("status")).toString(), QStringLiteral("error"));
        QCOMPARE(importState(after), QStringLiteral("failed"));
        QCOMPARE(count(after, "channels"), 30);
        QVERIFY(firstChannel(c, uuid).startsWith(QLatin1String("Old")));

        // A new refresh after the restart imports the whole playlist.
        c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh"));
        QTRY_VERIFY_WITH_TIMEOUT(importState(profile(c)) == QLatin1String("done"), 120000);
        const QJsonObject refreshed = profile(c);
        QCOMPARE(refreshed.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        QCOMPARE(count(refreshed, "channels"), kBig);
        QVERIFY(firstChannel(c, uuid).startsWith(QLatin1String("New")));
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
    }

    // Rate limits on registration, validation and pairing attempts; quotas.
    void accountLimits() {
        SourceHost host;
        host.put(QStringLiteral("a.m3u"), "#EXTM3U\n#EXTINF:-1,A\nhttp://x/a.ts\n");
        TestServer server([](ServerConfig& c) {
            c.registrationsPerMinute = 5;
            c.validationsPerMinute = 3;
            c.pairingAttemptsPerMinute = 4;
            c.maxProfilesPerAccount = 2;
        });
        // Starts the counters from zero, so the numbers below add up exactly, whatever was counted
        // before.
        server.app->service().limits().clear();
        Client c(server.base());
        // r0 and r1 to r4 use up the five registrations of this minute, so the sixth, from a new
        // client, is the one refused.
        QVERIFY(!c.registerDevice(QStringLiteral("r0")).isEmpty());
        for (int i = 1; i < 5; ++i) {
            Client other(server.base());
            QVERIFY(!other.registerDevice(QStringLiteral("r%1").arg(i)).isEmpty());
        }
        Client late(server.base());
        const Reply refused = late.post(QStringLiteral("/devices/register"), {{"install_id", "late"}});
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.code(), QStringLiteral("RATE_LIMITED"));
        QVERIFY(refused.body.value(QLatin1String("error"))
                    .toObject()
                    .value(QLatin1String("details"))
                    .toObject()
                    .value(QLatin1String("retry_after_seconds"))
                    .toInt() > 0);

        // Three validations pass and the fourth is refused, although the request is the same each
        // time.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c.post(QStringLiteral("/profiles/validate"),
                            {{"type", "m3u_url"}, {"m3u_url", host.url("/inline/a.m3u")}})
                         .status,
                     200);
        }
        QCOMPARE(c.post(QStringLiteral("/profiles/validate"),
                        {{"type", "m3u_url"}, {"m3u_url", host.url("/inline/a.m3u")}})
                     .status,
                 429);

        // Quota: two profiles, then a clear error.
        QVERIFY(!c.createAndImport(m3uProfile(QStringLiteral("1"), host.url("/inline/a.m3u"))).isEmpty());
        // Creating profiles still works here although the validation limit is used up, so the two
        // are counted apart. The third is refused with 409 because the quota counts profiles, not
        // requests per minute.
        QVERIFY(!c.createAndImport(m3uProfile(QStringLiteral("2"), host.url("/inline/a.m3u"))).isEmpty());
        const Reply third =
            c.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("3"), host.url("/inline/a.m3u")));
        QCOMPARE(third.status, 409);
        QCOMPARE(third.code(), QStringLiteral("QUOTA_EXCEEDED"));

        // Pairing codes cannot be guessed: after four wrong ones even the right
        // one is refused for the rest of the minute.
        Client tv(server.base(), c.token());
        const Reply pairing = tv.post(QStringLiteral("/pairing/create"));
        const QString code = pairing.object().value(QLatin1String("code")).toString();
        QVERIFY(!code.isEmpty());
        for (int i = 0; i < 4; ++i) {
            // Each wrong code is answered with 404 and counts as an attempt. Four of them use up
            // the limit, so the right code gets 429 before it can succeed.
            QCOMPARE(c.post(QStringLiteral("/pairing/approve"), {{"token", QStringLiteral("WRONG%1").arg(i)}})
                         .status,
                     404);
        }
        QCOMPARE(c.post(QStringLiteral("/pairing/approve"), {{"token", code}}).status, 429);
        // Clearing the counters stands in for the end of the minute. The right code then works,
        // which shows that the wrong attempts used up the limit but did not spoil the pairing
        // itself.
        server.app->service().limits().clear();
        QCOMPARE(c.post(QStringLiteral("/pairing/approve"), {{"token", code}}).status, 200);
    }

    // Devices are listed and revoked; a revoked token is refused at once.
    void devicesListedAndRevoked() {
        TestServer server;
        Client pc(server.base());
        pc.registerDevice(QStringLiteral("pc"));
        // A second device of the same account, through pairing.
        Client tv(server.base());
        tv.registerDevice(QStringLiteral("tv"));
        // The TV starts with an account of its own. It creates the pairing, the PC approves and
        // completes it, and the TV then collects a new device token from the status request. That
        // token belongs to the PC's account, as the device list below shows.
        const QString token =
            tv.post(QStringLiteral("/pairing/create")).object().value(QLatin1String("token")).toString();
        QCOMPARE(pc.post(QStringLiteral("/pairing/approve"), {{"token", token}}).status, 200);
        QCOMPARE(pc.post(QStringLiteral("/pairing/complete"), {{"token", token}, {"confirm", true}}).status,
                 200);
        const QString tvToken = tv.get(QStringLiteral("/pairing/status?token=") + token)
                                    .object()
                                    .value(QLatin1String("device_token"))
                                    .toString();
        QVERIFY(!tvToken.isEmpty());
        Client pairedTv(server.base(), tvToken.toLatin1());
        QCOMPARE(pairedTv.get(QStringLiteral("/profiles")).status, 200);

        const QJsonArray devices = pc.get(QStringLiteral("/devices")).array();
        QCOMPARE(devices.size(), 2);
        QString tvUuid;
        for (const QJsonValue& d : devices) {
            // The current flag marks the device that is asking. The list holds two devices, so the
            // one without the flag is the TV.
            if (!d.toObject().value(QLatin1String("current")).toBool()) {
                tvUuid = d.toObject().value(QLatin1String("uuid")).toString();
            }
        }
        QVERIFY(!tvUuid.isEmpty());
        // Another account cannot see or revoke it.
        Client stranger(server.base());
        stranger.registerDevice(QStringLiteral("stranger"));
        QCOMPARE(stranger.get(QStringLiteral("/devices")).array().size(), 1);
        // Another account gets 404 and not 403, so the answer does not give away that such a
        // device exists. The next line checks that the refused request left the TV's token
        // working.
        QCOMPARE(stranger.del(QStringLiteral("/devices/") + tvUuid).status, 404);
        QCOMPARE(pairedTv.get(QStringLiteral("/profiles")).status, 200);

        QCOMPARE(pc.del(QStringLiteral("/devices/") + tvUuid).status, 200);
        // The token is refused with 401 on the very next request after the revocation, so a token
        // check must not rest on an older answer.
        QCOMPARE(pairedTv.get(QStringLiteral("/profiles")).status, 401);
        QCOMPARE(pc.get(QStringLiteral("/devices")).array().size(), 1);
        QCOMPARE(pc.get(QStringLiteral("/profiles")).status, 200);
    }

    // Data folder 0700, database and key 0600; failed start-ups end with a
    // message and exit code 1.
    void filesAndStartup() {
        {
            TestServer server;
            const QString dir = server.dir.path();
            auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7777; };
            QCOMPARE(int(mode(dir)),
                     int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
            for (const char* f : {"/secret.key", "/solvane-server.sqlite"}) {
                if (onPostgres() && QLatin1String(f) == QLatin1String("/solvane-server.sqlite")) {
                    continue; // the database lives in PostgreSQL
                }
                QCOMPARE(int(mode(dir + QLatin1String(f))),
                         int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser));
            }
        }
        auto run = [](const QStringList& args, QByteArray* err) {
            QProcess p;
            p.start(QStringLiteral(SOLVANE_SERVER_BINARY), args);
            if (!p.waitForFinished(20000)) {
                p.kill();
                p.waitForFinished();
                return -1;
            }
            *err = p.readAllStandardError();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        };
        QTemporaryDir dir;
        QByteArray err;
        // Not a database.
        QDir().mkpath(dir.filePath(QStringLiteral("corrupt")));
        QFile junk(dir.filePath(QStringLiteral("corrupt/solvane-server.sqlite")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, '\x5a'));
        junk.close();
        QCOMPARE(run({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                      dir.filePath(QStringLiteral("corrupt"))},
                     &err),
                 1);
        QVERIFY2(err.contains("solvane-server:"), err.constData());
        // A key file of the wrong size.
        QDir().mkpath(dir.filePath(QStringLiteral("key")));
        QFile key(dir.filePath(QStringLiteral("key/secret.key")));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("short");
        key.close();
        QCOMPARE(run({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                      dir.filePath(QStringLiteral("key"))},
                     &err),
                 1);
        QVERIFY(err.contains("key file"));
        // A data folder that cannot be created.
        QCOMPARE(run({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                      QStringLiteral("/proc/solvane")},
                     &err),
                 1);
        QVERIFY(err.contains("data folder"));
        // The port is taken.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        QCOMPARE(run({QStringLiteral("--port"), QString::number(taken.serverPort()),
                      QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("ok"))},
                     &err),
                 1);
        QVERIFY(err.contains("solvane-server:"));
        // Settings out of range.
        QFile cfg(dir.filePath(QStringLiteral("cfg.json")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("{\"port\": 1e300}");
        cfg.close();
        QCOMPARE(run({QStringLiteral("--config"), cfg.fileName()}, &err), 1);
        QVERIFY(err.contains("port"));
    }

    // Huge numbers in request bodies are refused or ignored, never converted
    // with undefined behaviour (run under UBSan); search counts characters.
    void hugeNumbersAndCharacterSearch() {
        SourceHost host;
        host.put(QStringLiteral("e.m3u"), QStringLiteral("#EXTM3U\n#EXTINF:-1,Kanal 😀😀 HD\nhttp://x/1.ts\n"
                                                         "#EXTINF:-1,Other\nhttp://x/2.ts\n")
                                              .toUtf8());
        TestServer server;
        Client c(server.base());
        c.registerDevice();
        const QString uuid = c.createAndImport(m3uProfile(QStringLiteral("E"), host.url("/inline/e.m3u")))
                                 .value(QLatin1String("uuid"))
                                 .toString();
        // The values are valid JSON but lie outside what the fields can hold. 1e19, for example,
        // is above the largest signed 64-bit number, about 9.22e18, and the episode number has 30
        // digits.
        const QByteArray body =
            "{\"ops\":[{\"op_id\":\"1\",\"type\":\"progress\",\"profile_uuid\":\"" + uuid.toLatin1() +
            "\",\"item_type\":\"movie\",\"item_ref\":\"1\",\"position_seconds\":1e300,"
            "\"duration_seconds\":-1e308,\"season\":1e19,\"episode\":123456789012345678901234567890}]}";
        const Reply r = c.send("POST", QStringLiteral("/sync"), body);
        // Taking or refusing the operation are both accepted. What must not happen is a server
        // error or a lost connection.
        QVERIFY2(r.status == 200 || r.status == 400 || r.status == 422, r.raw.constData());
        // Integer division by 100 keeps the class of the status, so anything from 200 to 299 gives
        // 2.
        QCOMPARE(c.send("POST", QStringLiteral("/devices/register"), "{\"install_id\":\"x\",\"build\":1e300}")
                         .status /
                     100,
                 2);
        QCOMPARE(c.get(QStringLiteral("/app/version?build=99999999999999999999999")).status, 200);
        // Two characters (four UTF-16 units) are two characters.
        const QString q = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("😀😀")));
        const Reply found =
            c.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?search=") + q);
        QCOMPARE(found.array().size(), 1);
        // Together with the l in the search this makes "l 😀😀", which is four characters but six
        // UTF-16 units. It matches across the end of Kanal and the space, so one channel is found.
        // Percent-encoding turns the space and the emoji into plain ASCII for the URL.
        const QString three = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(" 😀😀")));
        QCOMPARE(c.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?search=l") + three)
                     .array()
                     .size(),
                 1);
        // Another account with the same names never sees these rows.
        Client other(server.base());
        other.registerDevice(QStringLiteral("other"));
        // The whole profile is unknown to the other account, so the answer is 404 and not an empty
        // list.
        QCOMPARE(
            other.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?search=") + q).status,
            404);
    }

private:
    // Fetches `url` (whose host is 127.0.0.1) through the name "hostile.test",
    // resolved to loopback for the first hop only, so the hop from the hostile
    // host to its redirect target is what the policy judges.
    bool fetchThroughHostileName(FetchPolicy policy, const QString& url, FetchError* e, qint64* peak) {
        // The policy arrives by value, so the changes made here do not reach the caller's copy.
        // Other names get an empty list and cannot be resolved. The redirect targets are literal
        // addresses, which need no lookup, so they come before the address check just as they are.
        Fetcher::setResolverForTesting([](const QString& host) -> QList<QHostAddress> {
            if (host == QLatin1String("hostile.test")) {
                return {QHostAddress(QStringLiteral("127.0.0.1"))};
            }
            return {};
        });
        // Let the first hop through: only the named host may be loopback.
        policy.allowPrivate = false;
        QUrl u(url);
        // Replaces the host and leaves port and path alone, so the request still reaches the same
        // RawSource, now under a name.
        u.setHost(QStringLiteral("hostile.test"));
        policy.exemptHostForTesting = QStringLiteral("hostile.test");
        Fetcher f(policy);
        const bool ok = f.get(
            u,
            [peak](QByteArrayView chunk) {
                *peak += chunk.size();
                return true;
            },
            e);
        // The hook applies to the whole process, so it is taken out before returning, whether the
        // fetch worked or not.
        Fetcher::setResolverForTesting(nullptr);
        return ok;
    }
};

// Creates a QCoreApplication without any GUI, so the tests run on machines without a display but
// still have the event loop that sockets and timers need.
QTEST_GUILESS_MAIN(TestServerHardening)
#include "tst_server_hardening.moc"
