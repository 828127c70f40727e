// Catch-up addresses: every archive form sources use, built with fixed clocks and zones,
// the refusals, and the route that answers them over HTTP.

#include "ServerTestKit.h"

#include "catchup/CatchupAddress.h"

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

private slots:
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
};

QTEST_MAIN(TestServerCatchup)
#include "tst_server_catchup.moc"
