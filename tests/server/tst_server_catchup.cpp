// Catch-up addresses: every archive form sources use, built with fixed clocks and zones,
// the refusals, and the route that answers them over HTTP.

#include "ServerTestKit.h"

#include "catchup/CatchupAddress.h"

#include <QTimeZone>
#include <QUrlQuery>

using namespace svtest;
using namespace solvane::server::catchup;

Q_DECLARE_METATYPE(solvane::server::catchup::ChannelArchive)

namespace {

// 2026-01-03 14:30:15 UTC, an hour long, asked two hours after it began.
constexpr qint64 kStart = 1767450615;
constexpr qint64 kHour = 3600;
constexpr qint64 kNow = kStart + 2 * kHour;
// The night Central Europe moves to summer time: 00:30 UTC is 01:30 CET, 01:30 UTC is 03:30 CEST.
constexpr qint64 kBeforeSpring = 1774744200;
constexpr qint64 kAfterSpring = 1774747800;

ChannelArchive m3u(const QString& live, const QString& mode, const QString& source = {},
                   const QString& days = {}) {
    ChannelArchive c;
    c.liveUrl = live;
    c.mode = mode;
    c.source = source;
    c.days = days;
    return c;
}

ChannelArchive panel(const QString& zone, qint64 days = 3, bool queryForm = false) {
    ChannelArchive c;
    c.xtream = true;
    c.server = QStringLiteral("http://panel.example:8080");
    c.username = QStringLiteral("u s");
    c.password = QStringLiteral("p&w");
    c.streamId = QStringLiteral("42");
    c.archiveDays = days;
    c.panelTimeZone = zone;
    c.queryForm = queryForm;
    return c;
}

const QString kLive = QStringLiteral("http://tv.example/ch/index.m3u8?token=abc");
const QString kPanelPath = QStringLiteral("http://panel.example:8080/timeshift/u%20s/p%26w/");

} // namespace

class TestServerCatchup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    SourceHost m_sources;
    QHttpServer m_panel;
    quint16 m_panelPort = 0;

    QString panelUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_panelPort); }

    QHttpServerResponse panelAnswer(const QHttpServerRequest& req) {
        const QString action = QUrlQuery(req.url()).queryItemValue(QStringLiteral("action"));
        if (action.isEmpty()) {
            return QHttpServerResponse(
                "application/json",
                R"({"user_info":{"auth":1,"status":"Active"},"server_info":{"timezone":"Asia/Kolkata"}})");
        }
        if (action == QLatin1String("get_live_streams")) {
            return QHttpServerResponse(
                "application/json",
                R"([{"stream_id":7,"name":"Archive","tv_archive":1,"tv_archive_duration":"3"},
                                           {"stream_id":8,"name":"Live only","tv_archive":0}])");
        }
        return QHttpServerResponse("application/json", "[]");
    }

    static QString catchupPath(const QString& uuid, const QString& ref, qint64 start, qint64 duration) {
        return QStringLiteral("/profiles/%1/catchup/%2?start=%3&duration=%4")
            .arg(uuid, ref)
            .arg(start)
            .arg(duration);
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>();
        m_panel.route(QStringLiteral("/player_api.php"),
                      [this](const QHttpServerRequest& r) { return panelAnswer(r); });
        m_panelPort = m_panel.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_panelPort);
    }
    void cleanupTestCase() { m_server.reset(); }

    void addresses_data() {
        QTest::addColumn<ChannelArchive>("channel");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("catchupId");
        QTest::addColumn<QString>("url");  // when built
        QTest::addColumn<QString>("code"); // when refused

        const QString none;
        auto row = [&](const char* name, const ChannelArchive& c, const QString& url,
                       const QString& code = {}, qint64 start = kStart, qint64 duration = kHour,
                       qint64 now = kNow, const QString& id = {}) {
            QTest::newRow(name) << c << start << duration << now << id << url << code;
        };

        // Playlists: the whole address from catchup-source, on the server it names.
        row("default, epochs",
            m3u(kLive, "default", "http://arc.example/ch/{utc}-{utcend}.m3u8?d={duration}"),
            "http://arc.example/ch/1767450615-1767454215.m3u8?d=3600");
        row("default, dollar forms",
            m3u(kLive, "default",
                "http://tv.example/a?s=${start}&e=${end}&n=${now}&t=${timestamp}&d=${duration}"),
            "http://tv.example/a?s=1767450615&e=1767454215&n=1767457815&t=1767457815&d=3600");
        row("default, date fields in UTC",
            m3u(kLive, "default", "http://tv.example/{Y}/{m}/{d}/{H}{M}{S}.ts"),
            "http://tv.example/2026/01/03/143015.ts");
        row("default, divided",
            m3u(kLive, "default", "http://tv.example/x?m={duration:60}&o={offset:60}&l={lutc}"),
            "http://tv.example/x?m=60&o=120&l=1767457815");
        row("no mode, a source", m3u(kLive, "", "http://tv.example/x-{utc}"),
            "http://tv.example/x-1767450615");
        row("vod, the programme's id encoded", m3u(kLive, "vod", "http://tv.example/vod/{catchup-id}.m3u8"),
            "http://tv.example/vod/a%20b%2F%C3%BC.m3u8", none, kStart, kHour, kNow, QStringLiteral("a b/ü"));
        row("a line break in the id stays in the path",
            m3u(kLive, "vod", "http://tv.example/vod/{catchup-id}"),
            "http://tv.example/vod/x%0D%0AHost%3A%20evil", none, kStart, kHour, kNow,
            QStringLiteral("x\r\nHost: evil"));
        row("append to a query", m3u(kLive, "append", "?utc={utc}&lutc={lutc}"),
            "http://tv.example/ch/index.m3u8?token=abc&utc=1767450615&lutc=1767457815");
        row("append a path", m3u("http://tv.example/ch", "append", "/{utc}.ts"),
            "http://tv.example/ch/1767450615.ts");
        row("shift", m3u("http://tv.example/ch/index.m3u8", "shift"),
            "http://tv.example/ch/index.m3u8?utc=1767450615&lutc=1767457815");
        row("timeshift after a query", m3u(kLive, "timeshift"),
            "http://tv.example/ch/index.m3u8?token=abc&utc=1767450615&lutc=1767457815");

        // Flussonic's names, the token kept.
        row("flussonic hls", m3u("http://fl.example:8080/ch1/index.m3u8?token=t", "flussonic"),
            "http://fl.example:8080/ch1/index-1767450615-3600.m3u8?token=t");
        row("flussonic video playlist", m3u("http://fl.example/ch1/video.m3u8", "flussonic"),
            "http://fl.example/ch1/video-1767450615-3600.m3u8");
        row("fs mpegts", m3u("http://fl.example/ch1/mpegts?token=t", "fs"),
            "http://fl.example/ch1/archive-1767450615-3600.ts?token=t");
        row("flussonic-hls of a bare stream", m3u("http://fl.example/ch1", "flussonic-hls"),
            "http://fl.example/ch1/index-1767450615-3600.m3u8");
        row("flussonic-ts of an hls stream", m3u("http://fl.example/ch1/index.m3u8", "flussonic-ts"),
            "http://fl.example/ch1/archive-1767450615-3600.ts");
        row("flussonic with its own source", m3u(kLive, "flussonic", "http://tv.example/ch/arc-{utc}.m3u8"),
            "http://tv.example/ch/arc-1767450615.m3u8");

        // A panel's stream inside a playlist.
        row("xc", m3u("http://xc.example:8080/live/u/p/42.ts", "xc"),
            "http://xc.example:8080/timeshift/u/p/60/2026-01-03:14-30/42.ts");
        row("xc without live", m3u("http://xc.example:8080/u/p/42", "xc"),
            "http://xc.example:8080/timeshift/u/p/60/2026-01-03:14-30/42.ts");

        // Panels, in their own zone.
        row("panel on UTC", panel("UTC"), kPanelPath + "60/2026-01-03:14-30/42.ts");
        row("panel at +0530", panel("Asia/Kolkata"), kPanelPath + "60/2026-01-03:20-00/42.ts");
        row("panel in New York", panel("America/New_York"), kPanelPath + "60/2026-01-03:09-30/42.ts");
        row("panel before summer time", panel("Europe/Berlin"), kPanelPath + "60/2026-03-29:01-30/42.ts",
            none, kBeforeSpring, kHour, kBeforeSpring + kHour);
        row("panel after summer time", panel("Europe/Berlin"), kPanelPath + "60/2026-03-29:03-30/42.ts", none,
            kAfterSpring, kHour, kAfterSpring + kHour);
        row("panel without a zone is on UTC", panel(""), kPanelPath + "60/2026-01-03:14-30/42.ts");
        row("panel with a zone nobody knows", panel("Mars/Olympus"),
            kPanelPath + "60/2026-01-03:14-30/42.ts");
        row("panel minutes round up", panel("UTC"), kPanelPath + "2/2026-01-03:14-30/42.ts", none, kStart,
            90);
        row("panel through its script", panel("UTC", 3, true),
            "http://panel.example:8080/streaming/timeshift.php?username=u%20s&password=p%26w&stream=42"
            "&start=2026-01-03:14-30&duration=60");

        // Windows and clocks.
        row("in the future", m3u(kLive, "shift"), none, "IN_FUTURE", kNow + 60);
        row("the programme on now", m3u(kLive, "shift"),
            "http://tv.example/ch/index.m3u8?token=abc&utc=1767457815&lutc=1767457815", none, kNow, kHour);
        row("past the playlist's days", m3u(kLive, "shift", {}, "3"), none, "OUTSIDE_ARCHIVE",
            kNow - 4 * 86400);
        row("inside the playlist's days", m3u(kLive, "shift", {}, "3"),
            "http://tv.example/ch/index.m3u8?token=abc&utc=1767198615&lutc=1767457815", none,
            kNow - 3 * 86400);
        row("past the default week", m3u(kLive, "shift"), none, "OUTSIDE_ARCHIVE", kNow - 8 * 86400);
        row("past the panel's days", panel("UTC", 1), none, "OUTSIDE_ARCHIVE", kNow - 2 * 86400);
        row("a window of 0 days", m3u(kLive, "shift", {}, "0"), none, "NO_ARCHIVE");
        row("a panel window of 0 days", panel("UTC", 0), none, "NO_ARCHIVE");
        row("no archive at all", m3u(kLive, ""), none, "NO_ARCHIVE");
        row("no duration", m3u(kLive, "shift"), none, "BAD_REQUEST", kStart, 0);
        row("two days long", panel("UTC"), none, "BAD_REQUEST", kStart, 2 * 86400);

        // Templates that are not to be followed.
        const QString bad = QStringLiteral("BAD_ARCHIVE_ADDRESS");
        row("server from a value", m3u(kLive, "default", "http://{utc}.evil.example/x"), none, bad);
        row("append to another host", m3u("http://tv.example", "append", ".evil.example/{utc}"), none, bad);
        row("append a user part", m3u("http://tv.example", "append", "@evil.example/{utc}"), none, bad);
        row("line break in the template", m3u(kLive, "default", "http://tv.example/a?{utc}\r\nX-Evil: 1"),
            none, bad);
        row("line break in the live address", m3u("http://tv.example/a\nb", "shift"), none, bad);
        row("unknown placeholder", m3u(kLive, "default", "http://tv.example/{utc}/{foo}"), none, bad);
        row("divided placeholder that divides nothing", m3u(kLive, "default", "http://tv.example/{utc:60}"),
            none, bad);
        row("divide by zero", m3u(kLive, "default", "http://tv.example/{duration:0}"), none, bad);
        row("unclosed brace", m3u(kLive, "default", "http://tv.example/{utc"), none, bad);
        row("a local file", m3u(kLive, "default", "file:///etc/passwd?{utc}"), none, bad);
        row("an id it does not have", m3u(kLive, "vod", "http://tv.example/vod/{catchup-id}"), none, bad);
        row("unknown form", m3u(kLive, "weird"), none, bad);
        row("default without a source", m3u(kLive, "default"), none, bad);
        row("flussonic of another address", m3u("http://fl.example/ch1/live.mp4", "flussonic"), none, bad);
        row("xc of another address", m3u("http://xc.example/a/b", "xc"), none, bad);
    }
    void addresses() {
        QFETCH(ChannelArchive, channel);
        QFETCH(qint64, start);
        QFETCH(qint64, duration);
        QFETCH(qint64, now);
        QFETCH(QString, catchupId);
        QFETCH(QString, url);
        QFETCH(QString, code);
        const ArchiveAddress a = buildAddress(channel, ArchiveRequest{start, duration, now, catchupId});
        QCOMPARE(refusalCode(a.refusal), code);
        QCOMPARE(a.url, url);
        if (!a.ok()) {
            QVERIFY(!a.message.isEmpty());
        }
    }

    // A playlist whose header gives every entry its archive, and an entry with its own.
    void playlistRoute() {
        m_sources.put(QStringLiteral("archive.m3u"),
                      "#EXTM3U catchup=\"shift\" catchup-days=\"2\"\n"
                      "#EXTINF:-1 tvg-id=\"a\",Shifted\nhttp://127.0.0.1:9/a/index.m3u8\n"
                      "#EXTINF:-1 tvg-id=\"b\" user-agent=\"Box/1\" catchup=\"default\" "
                      "catchup-source=\"http://arc.example/b/{utc}-{duration}.m3u8\",Templated\n"
                      "http://127.0.0.1:9/b/index.m3u8\n"
                      "#EXTINF:-1 tvg-id=\"c\" catchup-days=\"0\",No archive\nhttp://127.0.0.1:9/c.ts\n"
                      "#EXTINF:-1 tvg-id=\"d\" catchup-source=\"http://127.0.0.1:9/d?{nonsense}\",Broken\n"
                      "http://127.0.0.1:9/d.ts\n");
        Client alice(m_server->base());
        alice.registerDevice(QStringLiteral("alice"));
        const QJsonObject p = alice.createAndImport(
            m3uProfile(QStringLiteral("Archive"), m_sources.url(QStringLiteral("/inline/archive.m3u"))));
        QCOMPARE(count(p, "channels"), 4);
        const QString uuid = p.value(QLatin1String("uuid")).toString();

        QHash<QString, QString> refs;
        QHash<QString, int> days;
        for (const QJsonValue& v : alice.get(QStringLiteral("/profiles/%1/channels").arg(uuid)).array()) {
            const QJsonObject ch = v.toObject();
            refs.insert(ch.value(QLatin1String("name")).toString(),
                        ch.value(QLatin1String("external_id")).toString());
            days.insert(ch.value(QLatin1String("name")).toString(),
                        ch.value(QLatin1String("catchup_days")).toInt(-1));
        }
        QCOMPARE(days.value(QStringLiteral("Shifted")), 2);
        QCOMPARE(days.value(QStringLiteral("Templated")), 2);
        QCOMPARE(days.value(QStringLiteral("No archive")), 0);

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 start = now - kHour;
        Reply r = alice.get(catchupPath(uuid, refs.value(QStringLiteral("Shifted")), start, kHour));
        QCOMPARE(r.status, 200);
        const QUrl shifted(r.object().value(QLatin1String("url")).toString());
        QCOMPARE(shifted.path(), QStringLiteral("/a/index.m3u8"));
        const QUrlQuery q(shifted);
        QCOMPARE(q.queryItemValue(QStringLiteral("utc")).toLongLong(), start);
        QVERIFY(q.queryItemValue(QStringLiteral("lutc")).toLongLong() >= now);

        r = alice.get(catchupPath(uuid, refs.value(QStringLiteral("Templated")), start, kHour));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value(QLatin1String("url")).toString(),
                 QStringLiteral("http://arc.example/b/%1-3600.m3u8").arg(start));
        QCOMPARE(r.object()
                     .value(QLatin1String("headers"))
                     .toObject()
                     .value(QLatin1String("User-Agent"))
                     .toString(),
                 QStringLiteral("Box/1"));

        const QString shiftedRef = refs.value(QStringLiteral("Shifted"));
        const struct {
            QString path;
            int status;
            const char* code;
        } refused[] = {
            {catchupPath(uuid, refs.value(QStringLiteral("No archive")), start, kHour), 404, "NO_ARCHIVE"},
            {catchupPath(uuid, shiftedRef, now + 600, kHour), 422, "IN_FUTURE"},
            {catchupPath(uuid, shiftedRef, now - 3 * 86400, kHour), 422, "OUTSIDE_ARCHIVE"},
            {QStringLiteral("/profiles/%1/catchup/%2?duration=60").arg(uuid, shiftedRef), 400, "BAD_REQUEST"},
            {QStringLiteral("/profiles/%1/catchup/%2?start=soon&duration=60").arg(uuid, shiftedRef), 400,
             "BAD_REQUEST"},
            {catchupPath(uuid, QStringLiteral("nope"), start, kHour), 404, "NOT_FOUND"},
            {catchupPath(uuid, refs.value(QStringLiteral("Broken")), start, kHour), 422,
             "BAD_ARCHIVE_ADDRESS"},
        };
        for (const auto& [path, status, code] : refused) {
            const Reply e = alice.get(path);
            QCOMPARE(e.status, status);
            QCOMPARE(e.code(), QLatin1String(code));
        }

        // Another account's profile is unknown to the caller.
        Client bob(m_server->base());
        bob.registerDevice(QStringLiteral("bob"));
        QCOMPARE(bob.get(catchupPath(uuid, shiftedRef, start, kHour)).status, 404);
    }

    // A panel's archive in the zone its login answer names, with its window.
    void panelRoute() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("panel-user"));
        const QJsonObject p = c.createAndImport({{"name", "Panel"},
                                                 {"type", "xtream"},
                                                 {"server_url", panelUrl()},
                                                 {"username", "u"},
                                                 {"password", "p w"},
                                                 {"is_default", false}});
        QCOMPARE(count(p, "channels"), 2);
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        const qint64 start = (QDateTime::currentSecsSinceEpoch() - 2 * kHour) / 60 * 60;
        const Reply r = c.get(catchupPath(uuid, QStringLiteral("7"), start, 45 * 60));
        QCOMPARE(r.status, 200);
        const QString when = QDateTime::fromSecsSinceEpoch(start, QTimeZone("Asia/Kolkata"))
                                 .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
        QCOMPARE(r.object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("/timeshift/u/p%20w/45/") + when + QStringLiteral("/7.ts"));
        QCOMPARE(c.get(catchupPath(uuid, QStringLiteral("8"), start, kHour)).code(),
                 QStringLiteral("NO_ARCHIVE"));
        QCOMPARE(c.get(catchupPath(uuid, QStringLiteral("7"), start - 4 * 86400, kHour)).code(),
                 QStringLiteral("OUTSIDE_ARCHIVE"));
        int archiveDays = -1;
        for (const QJsonValue& v : c.get(QStringLiteral("/profiles/%1/channels").arg(uuid)).array()) {
            if (v.toObject().value(QLatin1String("external_id")).toString() == QLatin1String("7")) {
                archiveDays = v.toObject().value(QLatin1String("catchup_days")).toInt();
            }
        }
        QCOMPARE(archiveDays, 3);
    }
};

QTEST_MAIN(TestServerCatchup)
#include "tst_server_catchup.moc"
