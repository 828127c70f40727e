// The faults of issue 32 that live outside the HTTP layer, each reproduced: series
// detail (F2, F9), sync history and quota (F4), pairing guesses (F5, F6), fair
// imports and slow calls (F7, F12), hostile guides (F3) and panel answers (F8),
// paged favourites and sync (F11). Memory is judged by the process's peak RSS
// (VmHWM), never by timing.

#include "ServerTestKit.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <ctime>
#include <zlib.h>

using namespace svtest;

namespace {

QByteArray compact(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// An Xtream panel whose series answers the tests write.
class Panel {
public:
    Panel() {
        m_server.route(QStringLiteral("/player_api.php"),
                       [this](const QHttpServerRequest& r) { return answer(r); });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/player_api.php").arg(m_port); }
    // The get_series_info answer of series `id`.
    void setSeriesInfo(const QString& id, const QByteArray& body) { m_info.insert(id, body); }
    void setSeries(const QJsonArray& series) { m_series = series; }
    int seriesInfoCalls = 0;

    QJsonObject profile(const QString& user) const {
        return {{"name", user},     {"type", "xtream"}, {"server_url", url()},
                {"username", user}, {"password", "pw"}, {"is_default", false}};
    }

private:
    QHttpServerResponse answer(const QHttpServerRequest& req) {
        const QUrlQuery q(req.url());
        const QString action = q.queryItemValue(QStringLiteral("action"));
        if (action.isEmpty()) {
            return QHttpServerResponse("application/json", R"({"user_info":{"auth":1,"status":"Active"}})");
        }
        if (action == QLatin1String("get_series")) {
            return QHttpServerResponse("application/json", compact(m_series));
        }
        if (action == QLatin1String("get_series_info")) {
            ++seriesInfoCalls;
            return QHttpServerResponse("application/json",
                                       m_info.value(q.queryItemValue(QStringLiteral("series_id")), "[]"));
        }
        return QHttpServerResponse("application/json", "[]");
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QJsonArray m_series;
    QHash<QString, QByteArray> m_info;
};

// A get_series_info answer: `count` episodes in one season, built as bytes (a
// QJsonArray of 40,000 objects would itself take the time measured).
QByteArray seriesInfo(int count, int season = 1) {
    QByteArray b = "{\"info\":{\"plot\":\"A long one.\"},\"seasons\":[],\"episodes\":{\"" +
                   QByteArray::number(season) + "\":[";
    for (int i = 0; i < count; ++i) {
        if (i) {
            b += ',';
        }
        b += "{\"id\":\"" + QByteArray::number(100000 + i) +
             "\",\"episode_num\":" + QByteArray::number(i + 1) + ",\"title\":\"Episode title " +
             QByteArray::number(i + 1) +
             "\",\"container_extension\":\"mkv\",\"info\":{\"duration_secs\":1200}}";
    }
    b += "]}}";
    return b;
}

int episodeTotal(const QJsonObject& detail) {
    int n = 0;
    const QJsonObject eps = detail.value(QLatin1String("episodes")).toObject();
    for (auto it = eps.begin(); it != eps.end(); ++it) {
        n += int(it.value().toArray().size());
    }
    return n;
}

QJsonObject favOp(const QString& id, const QString& action, const QString& ref, const QString& title = {}) {
    QJsonObject payload{{"profile_uuid", "p-1"}, {"item_type", "movie"}, {"item_ref", ref}};
    if (!title.isEmpty()) {
        payload.insert(QStringLiteral("title"), title);
    }
    return {{"client_op_id", id}, {"type", "favorite"}, {"action", action}, {"payload", payload}};
}

Reply push(Client& c, const QJsonArray& ops) {
    return c.post(QStringLiteral("/sync"), QJsonObject{{"ops", ops}});
}

qint64 scalar(TestServer& server, const QString& sql, const QVariantList& binds = {}) {
    Db db(server.app->service().dbPath());
    return testsql::scalar(db, sql, binds).toLongLong();
}

void exec(TestServer& server, const QString& sql, const QVariantList& binds = {}) {
    Db db(server.app->service().dbPath());
    testsql::run(db, sql, binds);
}

// A source that answers slowly or never: `trickle` sends its headers and then a
// line every 200 ms for as long as the connection lasts; otherwise it says
// nothing at all. Open connections end when it goes.
class SlowSource : public QObject {
public:
    explicit SlowSource(bool trickle) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, trickle] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++hits;
                s->setParent(this);
                connect(s, &QTcpSocket::disconnected, this, [this] { ++closed; });
                if (!trickle) {
                    continue;
                }
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (s->property("answered").toBool()) {
                        s->readAll();
                        return;
                    }
                    s->readAll();
                    s->setProperty("answered", true);
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n#EXTM3U\n");
                    auto* t = new QTimer(s);
                    connect(t, &QTimer::timeout, s, [s] { s->write("#\n"); });
                    t->start(200);
                });
            }
        });
    }
    QString url(const QString& path = QStringLiteral("/list.m3u")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int open() const { return hits - closed; }
    int hits = 0;
    int closed = 0;

private:
    QTcpServer m_server;
};

QString importState(Client& c, const QString& uuid) {
    for (const QJsonValue& v : c.get(QStringLiteral("/profiles")).array()) {
        const QJsonObject p = v.toObject();
        if (p.value(QLatin1String("uuid")).toString() == uuid) {
            return p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString();
        }
    }
    return {};
}

// One request over a fresh connection from `from` (127.0.0.0/8 has them all);
// returns the status and fills `body`.
int rawRequest(quint16 port, const QHostAddress& from, const QByteArray& method, const QByteArray& path,
               const QByteArray& token = {}, const QByteArray& body = {}, QByteArray* answer = nullptr) {
    // The server runs on this thread's event loop: wait on it, never block it.
    QTcpSocket s;
    s.bind(from, 0);
    QByteArray req = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty()) {
        req += "Authorization: Bearer " + token + "\r\n";
    }
    if (!body.isEmpty()) {
        req +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    req += "\r\n" + body;
    QByteArray got;
    QObject::connect(&s, &QTcpSocket::connected, [&] { s.write(req); });
    QObject::connect(&s, &QTcpSocket::readyRead, [&] { got += s.readAll(); });
    s.connectToHost(QHostAddress::LocalHost, port);
    // Complete once the whole body named by Content-Length is there.
    auto complete = [&] {
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        const qsizetype at = got.toLower().indexOf("content-length:");
        if (at < 0 || at > end) {
            return s.state() == QAbstractSocket::UnconnectedState;
        }
        const qsizetype lineEnd = got.indexOf("\r\n", at);
        const qsizetype length = got.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
        return got.size() >= end + 4 + length;
    };
    (void)QTest::qWaitFor(complete, 20000);
    if (answer) {
        *answer = got;
    }
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
}

// Under AddressSanitizer freed memory is held in quarantine and every byte has a
// shadow: peak memory says nothing there, so it is only printed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kJudgesMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kJudgesMemory = false;
#else
constexpr bool kJudgesMemory = true;
#endif
#else
constexpr bool kJudgesMemory = true;
#endif

// Peak memory of this process (the server runs in it): the high-water mark is
// reset to what is in use now, and read back after the work.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// A gzip file of `head`, `count` copies of `filler`, then `tail`: a few hundred
// megabytes of XML in a few hundred kilobytes, never held whole here either.
QByteArray gzipBomb(const QByteArray& head, const QByteArray& filler, qint64 count, const QByteArray& tail) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    auto put = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    };
    put(head, Z_NO_FLUSH);
    QByteArray block;
    const qint64 per = qMax<qint64>(1, (1 << 20) / filler.size());
    for (qint64 i = 0; i < per; ++i) {
        block += filler;
    }
    for (qint64 done = 0; done < count; done += per) {
        put(done + per <= count ? block : filler.repeated(count - done), Z_NO_FLUSH);
    }
    put(tail, Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray xmltvTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC)
               .toString(QStringLiteral("yyyyMMddHHmmss"))
               .toLatin1() +
           " +0000";
}

// A panel that writes its lists as it goes, a little at a time as the client
// reads: hundreds of megabytes without holding them (the test's own memory is
// measured with the server's).
class StreamingPanel : public QObject {
public:
    StreamingPanel(qint64 liveEntries, int seriesEpisodes)
        : m_liveEntries(liveEntries), m_seriesEpisodes(seriesEpisodes) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { start(s); });
            }
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/player_api.php").arg(m_server.serverPort());
    }

private:
    void start(QTcpSocket* s) {
        const QByteArray request = s->readAll();
        if (s->property("started").toBool()) {
            return;
        }
        s->setProperty("started", true);
        const QByteArray line = request.left(request.indexOf('\r'));
        const QUrlQuery q(QUrl(QString::fromLatin1(line.split(' ').value(1))));
        const QString action = q.queryItemValue(QStringLiteral("action"));
        std::function<QByteArray(qint64)> piece; // the i-th piece of the body, empty at its end
        if (action.isEmpty()) {
            piece = [](qint64 i) {
                return i == 0 ? QByteArray("{\"user_info\":{\"auth\":1,\"status\":\"Active\"}}")
                              : QByteArray();
            };
        } else if (action == QLatin1String("get_live_streams")) {
            piece = [this](qint64 i) -> QByteArray {
                if (i > m_liveEntries) {
                    return {};
                }
                if (i == m_liveEntries) {
                    return "]";
                }
                const QByteArray n = QByteArray::number(i);
                return (i == 0 ? "[" : ",") + QByteArray("{\"num\":") + n + ",\"name\":\"Channel " + n +
                       "\",\"stream_type\":\"live\",\"stream_id\":" + n +
                       ",\"stream_icon\":\"http://img.example/" + n + ".png\",\"epg_channel_id\":\"ch" + n +
                       ".example\",\"added\":\"1500000000\",\"category_id\":\"1\",\"custom_sid\":\"\","
                       "\"tv_archive\":0,\"direct_source\":\"\",\"tv_archive_duration\":0,\"a\":[1,2,3,4,5,6,"
                       "7,8],"
                       "\"b\":{\"c\":1,\"d\":2,\"e\":3,\"f\":4,\"g\":5,\"h\":6}}";
            };
        } else if (action == QLatin1String("get_series")) {
            piece = [](qint64 i) {
                return i == 0 ? QByteArray("[{\"series_id\":1,\"name\":\"Long\"}]") : QByteArray();
            };
        } else if (action == QLatin1String("get_series_info")) {
            piece = [this](qint64 i) -> QByteArray {
                if (i > m_seriesEpisodes) {
                    return {};
                }
                if (i == m_seriesEpisodes) {
                    return "]}}";
                }
                const QByteArray n = QByteArray::number(i);
                return (i == 0 ? "{\"info\":{\"plot\":\"Long.\"},\"episodes\":{\"1\":[" : ",") +
                       QByteArray("{\"id\":\"") + n + "\",\"episode_num\":" + n + ",\"title\":\"Episode " +
                       n + "\",\"container_extension\":\"mkv\",\"info\":{\"duration_secs\":1200,\"plot\":\"" +
                       QByteArray(300, 'p') + "\",\"a\":[1,2,3,4,5,6,7,8]}}";
            };
        } else {
            piece = [](qint64 i) { return i == 0 ? QByteArray("[]") : QByteArray(); };
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        auto next = std::make_shared<qint64>(0);
        auto pump = [s, piece, next] {
            while (s->bytesToWrite() < 256 * 1024) {
                QByteArray chunk;
                while (chunk.size() < 64 * 1024) {
                    const QByteArray p = piece((*next)++);
                    if (p.isEmpty()) {
                        break;
                    }
                    chunk += p;
                }
                if (chunk.isEmpty()) {
                    s->disconnectFromHost();
                    return;
                }
                s->write(chunk);
            }
        };
        connect(s, &QTcpSocket::bytesWritten, s, pump);
        pump();
    }

    QTcpServer m_server;
    qint64 m_liveEntries;
    int m_seriesEpisodes;
};

// Rate limits count in the clock's minutes: a test of them holds the server's
// limits in one, so that its counts never straddle two.
void holdTheMinute(TestServer& server) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    server.app->service().limits().setClock([now] { return now; });
}

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT

private:
    // Imports a panel with the given series and returns the catalogue id of its first one.
    qint64 importPanelSeries(Client& c, Panel& panel, const QString& user) {
        const QJsonObject p = c.createAndImport(panel.profile(user));
        if (p.value(QLatin1String("status")).toString() != QLatin1String("active")) {
            qWarning() << "import failed:" << p;
            return 0;
        }
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        const QJsonArray series = c.get(base + QStringLiteral("/series")).array();
        return series.isEmpty() ? 0 : series.first().toObject().value(QLatin1String("id")).toInteger();
    }

private slots:
    // F2: a season of 40,000 episodes is answered in time linear in its size (each
    // episode used to copy its season's whole list), and shown whole below the cap.
    void seriesDetailIsLinear() {
        TestServer server([](ServerConfig& c) {
            c.maxSeriesEpisodes = 100000;
            c.seriesCacheSeconds = 0;
        });
        Panel panel;
        panel.setSeries({QJsonObject{{"series_id", 1}, {"name", "Small"}},
                         QJsonObject{{"series_id", 2}, {"name", "Big"}}});
        panel.setSeriesInfo(QStringLiteral("1"), seriesInfo(5000));
        panel.setSeriesInfo(QStringLiteral("2"), seriesInfo(40000));
        Client c(server.base());
        c.registerDevice(QStringLiteral("linear"));
        const QJsonObject p = c.createAndImport(panel.profile(QStringLiteral("linear")));
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        QHash<QString, qint64> ids;
        for (const QJsonValue& v : c.get(base + QStringLiteral("/series")).array()) {
            ids.insert(v.toObject().value(QLatin1String("name")).toString(),
                       v.toObject().value(QLatin1String("id")).toInteger());
        }
        QCOMPARE(ids.size(), 2);
        // Without a cache time every view asks the panel, stores the episodes and
        // builds the answer from the rows. The process's CPU time is what is
        // compared (the server runs in it; other load on the machine does not
        // count), the best of three views, and only the ratio of the two sizes.
        auto cpuMs = [] {
            timespec ts{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
            return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
        };
        auto timed = [&](qint64 id, int expected) {
            qint64 best = -1;
            for (int i = 0; i < 3; ++i) {
                const qint64 before = cpuMs();
                const Reply r = c.get(QStringLiteral("/series/%1").arg(id));
                const qint64 ms = cpuMs() - before;
                if (r.status != 200 || episodeTotal(r.object()) != expected) {
                    qWarning() << "series" << id << r.status << episodeTotal(r.object());
                    return qint64(-1);
                }
                best = best < 0 ? ms : qMin(best, ms);
            }
            return best;
        };
        const qint64 small = timed(ids.value(QStringLiteral("Small")), 5000);
        const qint64 big = timed(ids.value(QStringLiteral("Big")), 40000);
        qInfo() << "5k episodes:" << small << "ms CPU; 40k episodes:" << big << "ms CPU";
        QVERIFY(small >= 0 && big >= 0);
        // Eight times the episodes: linear is about 8 times the work, quadratic 64.
        QVERIFY2(big < 24 * qMax<qint64>(small, 20),
                 qPrintable(QStringLiteral("%1 ms vs %2 ms of CPU").arg(big).arg(small)));
    }

    // F2: episodes beyond max_series_episodes are neither kept nor shown; the
    // series-info answer is capped by max_panel_bytes, not max_download_bytes.
    void seriesCaps() {
        TestServer server([](ServerConfig& c) {
            c.maxSeriesEpisodes = 300;
            c.maxPanelBytes = 256 * 1024;
            c.maxDownloadBytes = 64 << 20;
        });
        Panel panel;
        panel.setSeries({QJsonObject{{"series_id", 1}, {"name", "Long"}},
                         QJsonObject{{"series_id", 2}, {"name", "Huge"}}});
        panel.setSeriesInfo(QStringLiteral("1"), seriesInfo(1000));  // about 120 KB
        panel.setSeriesInfo(QStringLiteral("2"), seriesInfo(10000)); // about 1.2 MB
        Client c(server.base());
        c.registerDevice(QStringLiteral("caps"));
        const QJsonObject p = c.createAndImport(panel.profile(QStringLiteral("caps")));
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        QHash<QString, qint64> ids;
        for (const QJsonValue& v : c.get(base + QStringLiteral("/series")).array()) {
            ids.insert(v.toObject().value(QLatin1String("name")).toString(),
                       v.toObject().value(QLatin1String("id")).toInteger());
        }
        const Reply longOne = c.get(QStringLiteral("/series/%1").arg(ids.value(QStringLiteral("Long"))));
        QCOMPARE(longOne.status, 200);
        QCOMPARE(episodeTotal(longOne.object()), 300);
        QCOMPARE(longOne.object()
                     .value(QLatin1String("seasons"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QLatin1String("episode_count"))
                     .toInt(),
                 300);
        Db db(server.app->service().dbPath());
        QCOMPARE(testsql::scalar(db,
                                 QStringLiteral("SELECT count(*) FROM items WHERE series_id=? AND kind=3"),
                                 {ids.value(QStringLiteral("Long"))})
                     .toInt(),
                 300);
        // Over the panel cap: the panel's answer is not taken.
        const Reply huge = c.get(QStringLiteral("/series/%1").arg(ids.value(QStringLiteral("Huge"))));
        QCOMPARE(huge.status, 502);
    }

    // F2: a view within the cache time is the answer built before, not a new
    // read of the episode rows.
    void cachedSeriesViewNotReRead() {
        TestServer server;
        Panel panel;
        panel.setSeries({QJsonObject{{"series_id", 1}, {"name", "Cached"}}});
        panel.setSeriesInfo(QStringLiteral("1"), seriesInfo(20));
        Client c(server.base());
        c.registerDevice(QStringLiteral("cached"));
        const qint64 id = importPanelSeries(c, panel, QStringLiteral("cached"));
        QVERIFY(id > 0);
        const Reply first = c.get(QStringLiteral("/series/%1").arg(id));
        QCOMPARE(episodeTotal(first.object()), 20);
        {
            // Behind the server's back: were the rows read again, they would be gone.
            Db db(server.app->service().dbPath());
            testsql::run(db, QStringLiteral("UPDATE items SET name='changed' WHERE series_id=? AND kind=3"),
                         {id});
        }
        const Reply second = c.get(QStringLiteral("/series/%1").arg(id));
        QCOMPARE(second.status, 200);
        QCOMPARE(panel.seriesInfoCalls, 1);
        QCOMPARE(second.object().value(QLatin1String("episodes")),
                 first.object().value(QLatin1String("episodes")));
        Db::closeThreadConnections();
    }

    // F9: an episode whose title is missing or not text gets a name of its own,
    // and one odd episode never fails its series.
    void episodeTitleNotText() {
        TestServer server;
        Panel panel;
        panel.setSeries({QJsonObject{{"series_id", 1}, {"name", "Odd"}}});
        panel.setSeriesInfo(QStringLiteral("1"), R"({"info":{},"episodes":{"1":[
            {"id":"11","episode_num":1,"title":null},
            {"id":"12","episode_num":2,"title":{"en":"Two"}},
            {"id":"13","episode_num":3,"title":["x"]},
            {"id":"14","episode_num":4},
            {"id":"15","episode_num":"5","title":"   "},
            {"id":"16","episode_num":{"n":6},"title":"Six","season":{"s":1}},
            {"id":{"x":1},"title":"no id"},
            {"id":"17","episode_num":99999999999999,"title":"Big number"},
            {"id":"18","episode_num":8,"title":"Fine"}]}})");
        Client c(server.base());
        c.registerDevice(QStringLiteral("odd"));
        const qint64 id = importPanelSeries(c, panel, QStringLiteral("odd"));
        QVERIFY(id > 0);
        for (int view = 0; view < 2; ++view) {
            const Reply r = c.get(QStringLiteral("/series/%1").arg(id));
            QCOMPARE(r.status, 200);
            const QJsonArray eps =
                r.object().value(QLatin1String("episodes")).toObject().value(QLatin1String("1")).toArray();
            QCOMPARE(eps.size(), 8);
            QStringList titles;
            for (const QJsonValue& e : eps) {
                const QString t = e.toObject().value(QLatin1String("title")).toString();
                QVERIFY2(!t.trimmed().isEmpty(), qPrintable(compact(e.toObject())));
                titles << t;
            }
            QVERIFY(titles.contains(QStringLiteral("Episode 1")));
            QVERIFY(titles.contains(QStringLiteral("Episode 4")));
            QVERIFY(titles.contains(QStringLiteral("Fine")));
        }
    }

    // F4: operation ids are forgotten after the window (and beyond the newest
    // ones), an id replayed after that changes nothing already so, deletions are
    // compacted (a pull from before gets the whole list), and every row counts.
    void syncHistoryBounded() {
        TestServer server([](ServerConfig& c) {
            c.syncHistoryDays = 1;
            c.maxSyncRowsPerAccount = 70;
        });
        Client c(server.base());
        c.registerDevice(QStringLiteral("history"));
        QCOMPARE(
            push(c, {favOp("a1", "upsert", "1", "One")}).object().value(QLatin1String("applied")).toInt(), 1);
        const qint64 v1 =
            c.get(QStringLiteral("/sync")).meta().value(QLatin1String("sync_version")).toInteger();

        // Two days on: the id goes at the next push.
        exec(server, QStringLiteral("UPDATE applied_ops SET applied_at='2000-01-01T00:00:00Z'"));
        QCOMPARE(push(c, {favOp("a2", "upsert", "2", "Two")}).status, 200);
        QCOMPARE(scalar(server, QStringLiteral("SELECT count(*) FROM applied_ops")), 1);
        // Replayed now, it is applied again and finds its effect there: no new version.
        const Reply replay = push(c, {favOp("a1", "upsert", "1", "One")});
        QCOMPARE(replay.object().value(QLatin1String("applied")).toInt(), 1);
        QCOMPARE(replay.object().value(QLatin1String("duplicates")).toInt(), 0);
        QCOMPARE(replay.object().value(QLatin1String("sync_version")).toInteger(), v1 + 1);
        // A second send of the same id within the window is a duplicate.
        QCOMPARE(
            push(c, {favOp("a1", "upsert", "1", "One")}).object().value(QLatin1String("duplicates")).toInt(),
            1);

        // A deletion two days old is compacted; a pull from before it gets everything.
        QCOMPARE(push(c, {favOp("d1", "delete", "1")}).status, 200);
        exec(server,
             QStringLiteral("UPDATE favorites SET updated_at='2000-01-01T00:00:00Z' WHERE deleted=1"));
        exec(server, QStringLiteral("UPDATE sync_state SET compacted_secs=0"));
        QCOMPARE(push(c, {favOp("a3", "upsert", "3", "Three")}).status, 200);
        QCOMPARE(scalar(server, QStringLiteral("SELECT count(*) FROM favorites WHERE deleted=1")), 0);
        const Reply old = c.get(QStringLiteral("/sync?since=%1").arg(v1));
        QCOMPARE(old.meta().value(QLatin1String("full")).toBool(), true);
        QCOMPARE(old.object().value(QLatin1String("favorite")).toArray().size(), 2);
        const qint64 now = old.meta().value(QLatin1String("sync_version")).toInteger();
        QVERIFY(!c.get(QStringLiteral("/sync?since=%1").arg(now)).meta().contains(QLatin1String("full")));

        // Deleted favourites take room too: 60 added and removed, 10 more, and the quota is full.
        QJsonArray ops;
        for (int i = 0; i < 60; ++i) {
            ops.append(favOp(QStringLiteral("q%1").arg(i), "upsert", QStringLiteral("q%1").arg(i), "Q"));
        }
        QCOMPARE(push(c, ops).status, 200);
        QJsonArray dels;
        for (int i = 0; i < 60; ++i) {
            dels.append(favOp(QStringLiteral("qd%1").arg(i), "delete", QStringLiteral("q%1").arg(i)));
        }
        QCOMPARE(push(c, dels).status, 200);
        QJsonArray more;
        for (int i = 0; i < 10; ++i) {
            more.append(favOp(QStringLiteral("m%1").arg(i), "upsert", QStringLiteral("m%1").arg(i), "M"));
        }
        QCOMPARE(push(c, more).status, 200);
        const Reply over = push(c, {favOp("late", "upsert", "late", "Late")});
        QCOMPARE(over.status, 409);
        QCOMPARE(over.code(), QStringLiteral("QUOTA_EXCEEDED"));
        Db::closeThreadConnections();
    }

    // F4: however many pushes, the ids kept per account stay bounded.
    void appliedOpsBounded() {
        TestServer server;
        Client c(server.base());
        c.registerDevice(QStringLiteral("pushes"));
        for (int batch = 0; batch < 22; ++batch) {
            QJsonArray ops;
            for (int i = 0; i < 1000; ++i) {
                ops.append(favOp(QStringLiteral("op-%1-%2").arg(batch).arg(i), "upsert",
                                 QString::number(i % 10), "Same"));
            }
            QCOMPARE(push(c, ops).status, 200);
        }
        QVERIFY(scalar(server, QStringLiteral("SELECT count(*) FROM applied_ops")) <= 21000);
        Db::closeThreadConnections();
    }

    // F7: one account's trickling playlists and its slow guide hold no more than
    // its share of the import threads: another user's small import finishes
    // while they still trickle.
    void importsFairAcrossAccounts() {
        TestServer server([](ServerConfig& c) {
            c.fetchIdleTimeoutMs = 60000;
            c.fetchTotalTimeoutMs = 600000;
        });
        SourceHost host;
        SlowSource slow(true);
        QByteArray guided = "#EXTM3U";
        for (int i = 0; i < 16; ++i) {
            guided += " x-tvg-url=\"" + slow.url(QStringLiteral("/guide%1.xml").arg(i)).toUtf8() + "\"";
        }
        guided += "\n#EXTINF:-1 tvg-id=\"a\",A\nhttp://tv.example/a.ts\n";
        host.put(QStringLiteral("guided.m3u"), guided);
        host.put(QStringLiteral("small.m3u"), "#EXTM3U\n#EXTINF:-1,One\nhttp://tv.example/1.ts\n"
                                              "#EXTINF:-1,Two\nhttp://tv.example/2.ts\n"
                                              "#EXTINF:-1,Three\nhttp://tv.example/3.ts\n");
        Client hog(server.base());
        hog.registerDevice(QStringLiteral("hog"));
        // Its first import is done at once, and its guide starts to trickle.
        const QJsonObject first =
            hog.createAndImport(m3uProfile(QStringLiteral("G"), host.url("/inline/guided.m3u")));
        QCOMPARE(first.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QTRY_VERIFY_WITH_TIMEOUT(slow.open() >= 1, 20000);
        // Then two playlists that trickle.
        const QString a = hog.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("A"), slow.url()))
                              .object()
                              .value(QLatin1String("uuid"))
                              .toString();
        QTRY_VERIFY_WITH_TIMEOUT(slow.open() >= 2, 20000);
        QCOMPARE(hog.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("A2"), slow.url())).status,
                 201);
        Client other(server.base());
        other.registerDevice(QStringLiteral("other"));
        const QString b = other
                              .post(QStringLiteral("/profiles"),
                                    m3uProfile(QStringLiteral("B"), host.url("/inline/small.m3u")))
                              .object()
                              .value(QLatin1String("uuid"))
                              .toString();
        QVERIFY(!b.isEmpty());
        // Waits for the condition: the other user's import is done while the
        // trickling ones still hold their connections.
        QTRY_COMPARE_WITH_TIMEOUT(importState(other, b), QStringLiteral("done"), 60000);
        QVERIFY(slow.open() >= 2);
        QCOMPARE(importState(hog, a), QStringLiteral("running"));
    }

    // F7: an import has a time budget, however slowly its source trickles.
    void importHasTimeBudget() {
        TestServer server([](ServerConfig& c) {
            c.fetchIdleTimeoutMs = 60000;
            c.fetchTotalTimeoutMs = 600000;
            c.importBudgetSeconds = 1;
        });
        SlowSource slow(true);
        Client c(server.base());
        c.registerDevice(QStringLiteral("budget"));
        const QString uuid = c.post(QStringLiteral("/profiles"), m3uProfile(QStringLiteral("T"), slow.url()))
                                 .object()
                                 .value(QLatin1String("uuid"))
                                 .toString();
        QTRY_COMPARE_WITH_TIMEOUT(importState(c, uuid), QStringLiteral("failed"), 60000);
        // It ended on its budget, with the source still sending.
        QTRY_COMPARE_WITH_TIMEOUT(slow.open(), 0, 20000);
    }

    // F12: one account's calls that wait on a silent source take its share of
    // the slow threads, never all: another account's validation is answered
    // while they still wait.
    void slowCallsFairAcrossAccounts() {
        SourceHost host;
        host.put(QStringLiteral("ok.m3u"), "#EXTM3U\n#EXTINF:-1,One\nhttp://tv.example/1.ts\n");
        SlowSource silent(false);
        TestServer server([](ServerConfig& c) {
            c.slowWorkers = 2;
            c.fetchIdleTimeoutMs = 60000;
        });
        Client hog(server.base());
        hog.registerDevice(QStringLiteral("slow-hog"));
        QNetworkAccessManager nam;
        QList<QNetworkReply*> waiting;
        for (int i = 0; i < 2; ++i) {
            QNetworkRequest v(QUrl(server.base() + QStringLiteral("/profiles/validate")));
            v.setRawHeader("Authorization", "Bearer " + hog.token());
            v.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            waiting << nam.post(v, QJsonDocument(m3uProfile(QStringLiteral("x"), silent.url())).toJson());
        }
        // One waits on the source; the account's second is refused at once.
        QTRY_COMPARE_WITH_TIMEOUT(silent.hits, 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(waiting[0]->isFinished() || waiting[1]->isFinished(), 20000);
        QNetworkReply* refused = waiting[0]->isFinished() ? waiting[0] : waiting[1];
        QCOMPARE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
        Client other(server.base());
        other.registerDevice(QStringLiteral("slow-other"));
        const Reply r = other.post(QStringLiteral("/profiles/validate"),
                                   m3uProfile(QStringLiteral("y"), host.url("/inline/ok.m3u")));
        QCOMPARE(r.status, 200);
        QVERIFY(!waiting[0]->isFinished() || !waiting[1]->isFinished());
        for (QNetworkReply* w : waiting) {
            w->abort();
        }
        qDeleteAll(waiting);
    }

    // F5: wrong codes typed into the /pair page count like the API's: after the
    // limit the address waits, even with the right code.
    void pairPageGuessesLimited() {
        TestServer server([](ServerConfig& c) { c.pairingAttemptsPerMinute = 5; });
        holdTheMinute(server);
        Client tv(server.base());
        tv.registerDevice(QStringLiteral("page-tv"));
        const QString code =
            tv.post(QStringLiteral("/pairing/create")).object().value(QLatin1String("code")).toString();
        const quint16 port = server.app->port();
        const QHostAddress guesser(QStringLiteral("127.0.0.7"));
        int notFound = 0;
        for (int i = 0; i < 5; ++i) {
            notFound += rawRequest(port, guesser, "GET", "/pair?code=ZZZZZ" + QByteArray::number(i)) == 404;
        }
        QCOMPARE(notFound, 5);
        QCOMPARE(rawRequest(port, guesser, "GET", "/pair?code=" + code.toLatin1()), 429);
        // Another address is not held up.
        QCOMPARE(rawRequest(port, QHostAddress(QStringLiteral("127.0.0.8")), "GET",
                            "/pair?code=" + code.toLatin1()),
                 200);
    }

    // F6: failures from many addresses and accounts lock out those, never the
    // whole server; a TV's checks on its own pairing are never locked out.
    void pairingLimitsNotServerWide() {
        TestServer server([](ServerConfig& c) { c.pairingAttemptsPerMinute = 5; });
        holdTheMinute(server);
        const quint16 port = server.app->port();
        Client tv(server.base());
        tv.registerDevice(QStringLiteral("victim-tv"));
        const QString token =
            tv.post(QStringLiteral("/pairing/create")).object().value(QLatin1String("token")).toString();
        // Twenty attackers, each with an account and an address of its own.
        for (int a = 0; a < 20; ++a) {
            Client attacker(server.base());
            attacker.registerDevice(QStringLiteral("attacker-%1").arg(a));
            const QHostAddress from(QStringLiteral("127.0.1.%1").arg(a + 1));
            for (int i = 0; i < 5; ++i) {
                const QByteArray guess =
                    QJsonDocument(QJsonObject{{"token", QStringLiteral("WRONG%1%2").arg(a).arg(i)}})
                        .toJson(QJsonDocument::Compact);
                QCOMPARE(rawRequest(port, from, "POST", "/api/v2/pairing/approve", attacker.token(), guess),
                         404);
            }
            QCOMPARE(rawRequest(port, from, "POST", "/api/v2/pairing/approve", attacker.token(),
                                "{\"token\":\"x\"}"),
                     429);
        }
        // The TV's own address used up its failures too (a shared address).
        for (int i = 0; i < 6; ++i) {
            rawRequest(port, QHostAddress::LocalHost, "GET", "/pair?code=QQQQQ" + QByteArray::number(i));
        }
        QCOMPARE(rawRequest(port, QHostAddress::LocalHost, "GET",
                            "/api/v2/pairing/status?token=" + token.toLatin1(), tv.token()),
                 200);
        // The owner, from another address, approves as usual.
        Client owner(server.base());
        owner.registerDevice(QStringLiteral("owner-phone"));
        const QByteArray approve =
            QJsonDocument(QJsonObject{{"token", token}}).toJson(QJsonDocument::Compact);
        QCOMPARE(rawRequest(port, QHostAddress(QStringLiteral("127.0.2.1")), "POST",
                            "/api/v2/pairing/approve", owner.token(), approve),
                 200);
    }

    // F3: a guide of one huge text, attribute, CDATA section or comment (a gzip
    // bomb of a few hundred kilobytes) is cut while it is read: the programme
    // is kept with its title cut, and memory stays bounded.
    void guideBombs_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("title");
        QTest::newRow("text") << QByteArray("<title>") << QByteArray("a") << QByteArray("</title>")
                              << QString(1000, u'a');
        QTest::newRow("text in pieces")
            << QByteArray("<title>") << QByteArray("a<b/>") << QByteArray("</title>") << QString(1000, u'a');
        QTest::newRow("attribute") << QByteArray("<title lang=\"") << QByteArray("x")
                                   << QByteArray("\">Show</title>") << QStringLiteral("Show");
        QTest::newRow("CDATA") << QByteArray("<title>Show</title><desc><![CDATA[") << QByteArray("d")
                               << QByteArray("]]></desc>") << QStringLiteral("Show");
        QTest::newRow("comment") << QByteArray("<title>Show</title><!--") << QByteArray("c")
                                 << QByteArray("-->") << QStringLiteral("Show");
    }
    void guideBombs() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, filler);
        QFETCH(QByteArray, after);
        QFETCH(QString, title);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray head =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv><channel id=\"a\"><display-name>A"
            "</display-name></channel><programme start=\"" +
            xmltvTime(now - 600) + "\" stop=\"" + xmltvTime(now + 600) + "\" channel=\"a\">" + before;
        const qint64 bytes = qint64(384) << 20;
        const QByteArray bomb = gzipBomb(head, filler, bytes / filler.size(), after + "</programme></tv>\n");
        SourceHost host;
        host.put(QStringLiteral("guide.gz"), bomb);
        host.put(QStringLiteral("list.m3u"), "#EXTM3U x-tvg-url=\"" + host.url("/inline/guide.gz").toUtf8() +
                                                 "\"\n#EXTINF:-1 tvg-id=\"a\",A\nhttp://tv.example/a.ts\n");
        TestServer server;
        Client c(server.base());
        c.registerDevice(QStringLiteral("bomb"));
        resetPeakMemory();
        const qint64 baseKb = statusKb("VmRSS:");
        const QJsonObject p =
            c.createAndImport(m3uProfile(QStringLiteral("Bomb"), host.url("/inline/list.m3u")));
        QVERIFY(QTest::qWaitFor([&] { return server.app->service().imports().waitForIdle(0); }, 120000));
        const qint64 peakKb = statusKb("VmHWM:");
        qInfo("%s: %lld KB of gzip, %lld MB of XML; peak RSS %lld MB above the %lld MB before",
              QTest::currentDataTag(), qint64(bomb.size() / 1024), bytes >> 20, (peakKb - baseKb) / 1024,
              baseKb / 1024);
        QVERIFY2(!kJudgesMemory || peakKb - baseKb < 150 * 1024, "the guide was held in memory");
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        const QString ref = c.get(base + QStringLiteral("/channels"))
                                .array()
                                .first()
                                .toObject()
                                .value(QLatin1String("external_id"))
                                .toString();
        const Reply r = c.get(base + QStringLiteral("/epg/now-next?channels=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(ref)));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array()
                     .first()
                     .toObject()
                     .value(QLatin1String("now"))
                     .toObject()
                     .value(QLatin1String("title"))
                     .toString(),
                 title);
    }

    // F8: a panel answer of hundreds of megabytes, a list or a series' details,
    // is read an entry at a time: memory stays bounded.
    void hugePanelAnswers() {
        const qint64 entries = 700000;         // about 275 MB of get_live_streams
        StreamingPanel panel(entries, 200000); // about 85 MB of get_series_info
        TestServer server([](ServerConfig& c) { c.maxImportEntries = 2000000; });
        Client c(server.base());
        c.registerDevice(QStringLiteral("huge-panel"));
        resetPeakMemory();
        const qint64 baseKb = statusKb("VmRSS:");
        const QString uuid = c.post(QStringLiteral("/profiles"), {{"name", "Huge"},
                                                                  {"type", "xtream"},
                                                                  {"server_url", panel.url()},
                                                                  {"username", "u"},
                                                                  {"password", "p"},
                                                                  {"is_default", false}})
                                 .object()
                                 .value(QLatin1String("uuid"))
                                 .toString();
        const QJsonObject p = c.waitForImport(uuid, 240000);
        const qint64 importPeakKb = statusKb("VmHWM:");
        qInfo("700,000 channels (about 275 MB of JSON): peak RSS %lld MB above the %lld MB before, until the "
              "import is "
              "done",
              (importPeakKb - baseKb) / 1024, baseKb / 1024);
        QCOMPARE(count(p, "channels"), int(entries));
        QVERIFY2(!kJudgesMemory || importPeakKb - baseKb < 250 * 1024, "the panel's list was held in memory");

        // The series is measured on its own: the guide that follows the import
        // (it reads every channel) is done first.
        QVERIFY(QTest::qWaitFor([&] { return server.app->service().imports().waitForIdle(0); }, 120000));
        resetPeakMemory();
        const qint64 beforeSeriesKb = statusKb("VmRSS:");
        const QString base = QStringLiteral("/profiles/") + uuid;
        const qint64 id = c.get(base + QStringLiteral("/series"))
                              .array()
                              .first()
                              .toObject()
                              .value(QLatin1String("id"))
                              .toInteger();
        const Reply detail = c.get(QStringLiteral("/series/%1").arg(id));
        const qint64 seriesPeakKb = statusKb("VmHWM:");
        qInfo("a series of 200,000 episodes (about 85 MB): peak RSS %lld MB above the %lld MB before",
              (seriesPeakKb - beforeSeriesKb) / 1024, beforeSeriesKb / 1024);
        QCOMPARE(detail.status, 200);
        QCOMPARE(episodeTotal(detail.object()), 5000);
        QVERIFY2(!kJudgesMemory || seriesPeakKb - beforeSeriesKb < 100 * 1024,
                 "the series answer was held in memory");
    }

    // F11: favourites and sync pulls come a page at a time; following the pages
    // gives every record once, in version order, and the last page the version.
    void favouritesAndSyncPaged() {
        TestServer server([](ServerConfig& c) { c.syncPageSize = 10; });
        Client c(server.base());
        c.registerDevice(QStringLiteral("paged"));
        SourceHost host;
        host.put(QStringLiteral("p.m3u"), "#EXTM3U\n#EXTINF:-1,One\nhttp://tv.example/1.ts\n");
        const QString uuid = c.createAndImport(m3uProfile(QStringLiteral("P"), host.url("/inline/p.m3u")))
                                 .value(QLatin1String("uuid"))
                                 .toString();
        QJsonArray ops;
        for (int i = 0; i < 25; ++i) {
            QJsonObject op = favOp(QStringLiteral("f%1").arg(i), "upsert", QStringLiteral("m%1").arg(i), "M");
            QJsonObject payload = op.value(QLatin1String("payload")).toObject();
            payload.insert(QStringLiteral("profile_uuid"), uuid);
            op.insert(QStringLiteral("payload"), payload);
            ops.append(op);
            ops.append(QJsonObject{{"client_op_id", QStringLiteral("p%1").arg(i)},
                                   {"type", "continue_watching"},
                                   {"action", "upsert"},
                                   {"payload", QJsonObject{{"profile_uuid", uuid},
                                                           {"item_type", "movie"},
                                                           {"item_ref", QStringLiteral("m%1").arg(i)},
                                                           {"position_seconds", 10},
                                                           {"duration_seconds", 100}}}});
        }
        QCOMPARE(push(c, ops).status, 200);

        // Favourites: three pages of ten, newest first.
        const Reply first = c.get(QStringLiteral("/profiles/%1/favorites").arg(uuid));
        QCOMPARE(first.array().size(), 10);
        const QJsonObject pages = first.meta().value(QLatin1String("pagination")).toObject();
        QCOMPARE(pages.value(QLatin1String("total")).toInt(), 25);
        QCOMPARE(pages.value(QLatin1String("last_page")).toInt(), 3);
        QCOMPARE(first.array().first().toObject().value(QLatin1String("item_ref")).toString(),
                 QStringLiteral("m24"));
        QCOMPARE(c.get(QStringLiteral("/profiles/%1/favorites?page=3").arg(uuid)).array().size(), 5);

        // Sync: pages of ten records, both lists together, each record once.
        qint64 since = 0;
        QSet<QString> seen;
        qint64 lastVersion = 0;
        int pageCount = 0;
        for (;;) {
            const Reply r = c.get(QStringLiteral("/sync?since=%1").arg(since));
            QCOMPARE(r.status, 200);
            ++pageCount;
            const QJsonArray favs = r.object().value(QLatin1String("favorite")).toArray();
            const QJsonArray prog = r.object().value(QLatin1String("continue_watching")).toArray();
            QVERIFY(favs.size() + prog.size() <= 10);
            for (const QJsonArray& list : {favs, prog}) {
                for (const QJsonValue& v : list) {
                    const qint64 version = v.toObject().value(QLatin1String("version")).toInteger();
                    QVERIFY(version > since);
                    QVERIFY(!seen.contains(QString::number(version)));
                    seen.insert(QString::number(version));
                    lastVersion = qMax(lastVersion, version);
                }
            }
            since = r.meta().value(QLatin1String("sync_version")).toInteger();
            if (!r.meta().value(QLatin1String("has_more")).toBool()) {
                break;
            }
            QVERIFY(pageCount < 10);
        }
        QCOMPARE(seen.size(), 50);
        QCOMPARE(pageCount, 5);
        QCOMPARE(since, lastVersion);
    }
};

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_server_faults.moc"
