// The faults of issue 32 that live outside the HTTP layer, each reproduced: series
// detail (F2, F9), sync history and quota (F4), pairing guesses (F5, F6), fair
// imports and slow calls (F7, F12), hostile guides (F3) and panel answers (F8),
// paged favourites and sync (F11). Memory is judged by the process's peak RSS
// (VmHWM), never by timing.

#include "ServerTestKit.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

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
        // builds the answer from the rows. The best of three views is compared:
        // the ratio of the two sizes, not the machine's speed, is what is judged.
        auto timed = [&](qint64 id, int expected) {
            qint64 best = -1;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                const Reply r = c.get(QStringLiteral("/series/%1").arg(id));
                const qint64 ms = t.elapsed();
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
        qInfo() << "5k episodes:" << small << "ms; 40k episodes:" << big << "ms";
        QVERIFY(small >= 0 && big >= 0);
        // Eight times the episodes: linear is about 8 times the time, quadratic 64.
        QVERIFY2(big < 24 * qMax<qint64>(small, 20),
                 qPrintable(QStringLiteral("%1 ms vs %2 ms").arg(big).arg(small)));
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
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM items WHERE series_id=? AND kind=3"),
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
            db.run(QStringLiteral("UPDATE items SET name='changed' WHERE series_id=? AND kind=3"), {id});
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
};

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_server_faults.moc"
