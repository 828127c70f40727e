// The programme guide: the XMLTV reader and guide writer as a table of cases
// (on the suite's database), the real guides, the Xtream guide reader, and the
// guide endpoints over loopback against imported playlists and a fake panel.

#include "ServerTestKit.h"

#include "importers/guide/GuideSource.h"
#include "importers/guide/GuideWriter.h"
#include "importers/guide/Xmltv.h"
#include "importers/guide/XtreamEpg.h"

#include <QBuffer>
#include <QDateTime>
#include <QUrlQuery>

#include <zlib.h>

using namespace svtest;

namespace {

QByteArray gzip(const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QString iso(qint64 secs) {
    return isoFromSecs(secs);
}

// An XMLTV time for `secs` as a guide in the zone `offsetHours` writes it.
QString xmltvTime(qint64 secs, int offsetHours = 0) {
    const QString local = QDateTime::fromSecsSinceEpoch(secs + offsetHours * 3600, Qt::UTC)
                              .toString(QStringLiteral("yyyyMMddHHmmss"));
    return local + QStringLiteral(" %1%200")
                       .arg(offsetHours < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(qAbs(offsetHours), 2, 10, QLatin1Char('0'));
}

QByteArray programme(const QString& channel, qint64 start, qint64 stop, const QString& title,
                     const QString& desc = {}, int offsetHours = 0) {
    QString p = QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4</title>")
                    .arg(xmltvTime(start, offsetHours), xmltvTime(stop, offsetHours), channel, title);
    if (!desc.isEmpty()) {
        p += QStringLiteral("<desc>%1</desc>").arg(desc);
    }
    return (p + QStringLiteral("</programme>\n")).toUtf8();
}

// A database with one profile whose live channels are given as
// "ref;name;tvg-id;tvg-shift".
struct GuideDb {
    QTemporaryDir dir;
    QString location;
    qint64 profileId = 0;

    explicit GuideDb(const QStringList& channels) {
        location = onPostgres() ? freshDatabase() : dir.path() + QStringLiteral("/guide.sqlite");
        Db::migrate(location);
        Db db(location);
        testsql::run(db, QStringLiteral("INSERT INTO accounts(uuid, created_at) VALUES('acc', 'now')"));
        const qint64 account =
            testsql::scalar(db, QStringLiteral("SELECT id FROM accounts WHERE uuid='acc'")).toLongLong();
        testsql::run(db,
                     QStringLiteral("INSERT INTO profiles(uuid, account_id, name, type, created_at) "
                                    "VALUES('p', ?, 'P', 'm3u_url', 'now')"),
                     {account});
        profileId =
            testsql::scalar(db, QStringLiteral("SELECT id FROM profiles WHERE uuid='p'")).toLongLong();
        int position = 0;
        for (const QString& c : channels) {
            const QStringList f = c.split(QLatin1Char(';'));
            const QString extra =
                f.value(3).isEmpty() ? QString() : QStringLiteral("{\"tvg_shift\":\"%1\"}").arg(f.value(3));
            testsql::run(
                db,
                QStringLiteral(
                    "INSERT INTO items(profile_id, kind, position, external_id, name, epg_id, extra) "
                    "VALUES(?, 0, ?, ?, ?, ?, ?)"),
                {profileId, position++, f.value(0), f.value(1), f.value(2),
                 extra.isEmpty() ? QVariant() : extra});
        }
    }
    ~GuideDb() { Db::closeThreadConnections(); }

    // "ref|start|end|title|description" per stored programme, by channel and start.
    QStringList rows() {
        Db db(location);
        Query& q =
            testsql::run(db,
                         QStringLiteral("SELECT channel, start, stop, title, description FROM programmes "
                                        "WHERE profile_id=? ORDER BY channel, start"),
                         {profileId});
        QStringList out;
        while (q.next()) {
            out << QStringList{q.value(0).toString(), iso(q.value(1).toLongLong()),
                               iso(q.value(2).toLongLong()), q.value(3).toString(), q.value(4).toString()}
                       .join(QLatin1Char('|'));
        }
        q.finish();
        return out;
    }
};

// Writes one guide (or several) into the profile of `g`, the whole way an import does.
bool writeGuide(GuideDb& g, const QList<QByteArray>& guides, qint64 windowStart = 0,
                qint64 windowEnd = qint64(1) << 40) {
    Db db(g.location);
    GuideWriter writer(db, g.profileId, guideChannelsOf(db, g.profileId), windowStart, windowEnd, 0);
    bool ok = true;
    for (const QByteArray& bytes : guides) {
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        GuideSource xml(file, qint64(64) << 20);
        XmltvStats st;
        if (!writer.addXmltv(xml, &st) || xml.failed()) {
            ok = false;
        }
    }
    return writer.commit() && ok;
}

QByteArray tv(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "</tv>\n";
}

} // namespace

class TestServerEpg : public QObject {
    Q_OBJECT

private:
    // Guides served on loopback, the way a playlist's host serves them.
    SourceHost m_host;
    std::unique_ptr<TestServer> m_server;
    qint64 m_now = 0;

    // The fake panel: player_api.php, get_simple_data_table and, when on, xmltv.php.
    QHttpServer m_panel;
    quint16 m_panelPort = 0;
    bool m_panelXmltv = true;
    QStringList m_panelActions;

    QByteArray nowGuide(const QString& currentTitle) const {
        const qint64 n = m_now;
        QByteArray body = "<channel id=\"news.tv\"><display-name>News</display-name></channel>\n"
                          "<channel id=\"named\"><display-name>Name Match</display-name></channel>\n"
                          "<channel id=\"none.tv\"><display-name>Silent</display-name></channel>\n";
        body += programme(QStringLiteral("news.tv"), n - 5400, n - 1800, QStringLiteral("Earlier"));
        body += programme(QStringLiteral("news.tv"), n - 1800, n + 1800, currentTitle,
                          QStringLiteral("Live &lt;news&gt; &amp; more"), 3);
        body += programme(QStringLiteral("news.tv"), n + 1800, n + 5400, QStringLiteral("Next up"), {}, -5);
        body += programme(QStringLiteral("news.tv"), n + 50 * 3600, n + 51 * 3600, QStringLiteral("Far"));
        body += programme(QStringLiteral("named"), n - 600, n + 600, QStringLiteral("Found by name"));
        return tv(body);
    }

    QByteArray panelAnswer(const QHttpServerRequest& req) {
        const QUrlQuery q(req.url());
        const QString action = q.queryItemValue(QStringLiteral("action"));
        m_panelActions << action;
        if (action.isEmpty()) {
            return R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})";
        }
        if (action == QLatin1String("get_live_streams")) {
            return R"([{"stream_id":1,"name":"News 24/7","epg_channel_id":"C679.262.ersatztv.org"},
                       {"stream_id":"2","name":"Sports HD","epg_channel_id":"C679.263.ersatztv.org"},
                       {"stream_id":3,"name":"No guide","epg_channel_id":""}])";
        }
        if (action == QLatin1String("get_simple_data_table")) {
            const QString stream = q.queryItemValue(QStringLiteral("stream_id"));
            const QByteArray title = (QStringLiteral("Panel show ") + stream).toUtf8().toBase64();
            return QStringLiteral(R"({"epg_listings":[{"title":"%1","description":"%2","start_timestamp":"%3",
                                    "stop_timestamp":"%4"}]})")
                .arg(QString::fromLatin1(title), QString::fromLatin1(QByteArray("From the panel").toBase64()))
                .arg(m_now - 600)
                .arg(m_now + 600)
                .toUtf8();
        }
        return "[]";
    }

    QString channelRef(Client& c, const QString& base, const QString& name) {
        for (const QJsonValue& v : c.get(base + QStringLiteral("/channels")).array()) {
            if (v.toObject().value(QLatin1String("name")).toString() == name) {
                return v.toObject().value(QLatin1String("external_id")).toString();
            }
        }
        return {};
    }

    // What now-next says is on for each channel: "now title / next title" ("-" for none).
    QStringList onNow(Client& c, const QString& base, const QStringList& refs) {
        QStringList encoded;
        for (const QString& r : refs) {
            encoded << QString::fromLatin1(QUrl::toPercentEncoding(r));
        }
        const Reply r =
            c.get(base + QStringLiteral("/epg/now-next?channels=") + encoded.join(QLatin1Char(',')));
        QStringList out;
        for (const QJsonValue& v : r.array()) {
            const QJsonObject o = v.toObject();
            auto title = [&](const char* k) {
                const QJsonValue p = o.value(QLatin1String(k));
                return p.isNull() ? QStringLiteral("-")
                                  : p.toObject().value(QLatin1String("title")).toString();
            };
            out << o.value(QLatin1String("channel")).toString() + QLatin1Char(':') + title("now") +
                       QStringLiteral(" / ") + title("next");
        }
        return out;
    }

    // Imports and their guides done; the test's own hosts keep answering meanwhile.
    void waitIdle() {
        QElapsedTimer t;
        t.start();
        while (!m_server->app->service().imports().waitForIdle(0)) {
            QVERIFY(t.elapsed() < 60000);
            QTest::qWait(10);
        }
    }

private slots:
    void initTestCase() {
        m_now = QDateTime::currentSecsSinceEpoch();
        m_server = std::make_unique<TestServer>();
        m_panel.route(QStringLiteral("/player_api.php"), [this](const QHttpServerRequest& r) {
            return QHttpServerResponse("application/json", panelAnswer(r));
        });
        m_panel.route(QStringLiteral("/xmltv.php"), [this](const QHttpServerRequest&) {
            m_panelActions << QStringLiteral("xmltv.php");
            if (!m_panelXmltv) {
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            }
            const QByteArray guide =
                tv("<channel id=\"C679.262.ersatztv.org\"><display-name>News</display-name></channel>\n" +
                   programme(QStringLiteral("C679.262.ersatztv.org"), m_now - 900, m_now + 900,
                             QStringLiteral("From xmltv.php")));
            return QHttpServerResponse("application/xml", gzip(guide));
        });
        m_panelPort = m_panel.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_panelPort);
    }

    void cleanupTestCase() { m_server.reset(); }

    void times_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: not a time
        QTest::newRow("east of UTC") << "20250922014500 +0300"
                                     << "2025-09-21T22:45:00Z";
        QTest::newRow("west of UTC") << "20250216203000 -0500"
                                     << "2025-02-17T01:30:00Z";
        QTest::newRow("no offset is UTC") << "20221020043000"
                                          << "2022-10-20T04:30:00Z";
        QTest::newRow("minutes only") << "202210200430 +0000"
                                      << "2022-10-20T04:30:00Z";
        QTest::newRow("half-hour zone, colon") << "20240101000000 +05:30"
                                               << "2023-12-31T18:30:00Z";
        QTest::newRow("leap day") << "20240229120000 +0100"
                                  << "2024-02-29T11:00:00Z";
        QTest::newRow("garbage") << "tomorrow"
                                 << "";
        QTest::newRow("month 13") << "20241301000000 +0000"
                                  << "";
    }
    void times() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        qint64 secs = 0;
        const bool ok = parseXmltvTime(text, &secs);
        QCOMPARE(ok, !utc.isEmpty());
        if (ok) {
            QCOMPARE(iso(secs), utc);
        }
    }

    void guideTable_data() {
        QTest::addColumn<QStringList>("channels"); // ref;name;tvg-id;tvg-shift
        QTest::addColumn<QList<QByteArray>>("guides");
        QTest::addColumn<QStringList>("expected");

        const QStringList one{QStringLiteral("c1;One;a;")};
        const QByteArray offsets =
            tv("<channel id=\"a\"><display-name>One</display-name></channel>\n"
               "<programme start=\"20250216080000 -0500\" stop=\"20250216090000 -0500\" "
               "channel=\"a\"><title>West</title></programme>\n"
               "<programme start=\"20250216170000 +0300\" stop=\"20250216180000 +0300\" "
               "channel=\"a\"><title>East</title></programme>\n"
               "<programme start=\"20250216160000\" stop=\"20250216163000\" "
               "channel=\"a\"><title>Plain</title></programme>\n");
        const QStringList offsetRows{QStringLiteral("c1|2025-02-16T13:00:00Z|2025-02-16T14:00:00Z|West|"),
                                     QStringLiteral("c1|2025-02-16T14:00:00Z|2025-02-16T15:00:00Z|East|"),
                                     QStringLiteral("c1|2025-02-16T16:00:00Z|2025-02-16T16:30:00Z|Plain|")};
        QTest::newRow("offsets") << one << QList<QByteArray>{offsets} << offsetRows;
        QTest::newRow("gzip") << one << QList<QByteArray>{gzip(offsets)} << offsetRows;
        // Two gzip members one after the other are one file.
        const QByteArray half =
            "<programme start=\"20250216080000 -0500\" stop=\"20250216090000 -0500\" channel=\"a\">";
        QTest::newRow("gzip, two members")
            << one
            << QList<QByteArray>{gzip(offsets.left(offsets.indexOf(half) + 20)) +
                                 gzip(offsets.mid(offsets.indexOf(half) + 20))}
            << offsetRows;

        // Each playlist channel carries its own shift; several share one tvg-id.
        QTest::newRow("tvg-shift")
            << QStringList{QStringLiteral("plus;Plus;a;+2"), QStringLiteral("minus;Minus;A;-1.5"),
                           QStringLiteral("none;None;a;")}
            << QList<QByteArray>{tv("<programme start=\"20250216120000 +0000\" stop=\"20250216130000 +0000\" "
                                    "channel=\"a\"><title>Noon</title></programme>\n")}
            << QStringList{QStringLiteral("minus|2025-02-16T10:30:00Z|2025-02-16T11:30:00Z|Noon|"),
                           QStringLiteral("none|2025-02-16T12:00:00Z|2025-02-16T13:00:00Z|Noon|"),
                           QStringLiteral("plus|2025-02-16T14:00:00Z|2025-02-16T15:00:00Z|Noon|")};

        // The same start twice (here also from a second guide): the first one stays.
        QTest::newRow("duplicates") << one
                                    << QList<QByteArray>{tv(programme("a", 1739700000, 1739703600, "First") +
                                                            programme("a", 1739700000, 1739707200, "Second")),
                                                         tv(programme("a", 1739700000, 1739703600, "Mirror"))}
                                    << QStringList{QStringLiteral(
                                           "c1|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|First|")};

        QTest::newRow("across midnight")
            << one
            << QList<QByteArray>{tv("<programme start=\"20250216233000 +0100\" stop=\"20250217013000 +0100\" "
                                    "channel=\"a\"><title>Late</title></programme>\n")}
            << QStringList{QStringLiteral("c1|2025-02-16T22:30:00Z|2025-02-17T00:30:00Z|Late|")};

        // A listed channel without programmes, a playlist channel the guide does
        // not know, one it finds by display name (quality words, case and accents
        // aside) and one whose own tvg-id keeps it from a name match.
        QTest::newRow("channel matching")
            << QStringList{QStringLiteral("c1;One;a;"), QStringLiteral("c2;Two;b;"),
                           QStringLiteral("c3;Three;zz;"), QStringLiteral("c4;CHÂINE Quatre HD;;"),
                           QStringLiteral("c5;Chaine quatre;a;")}
            << QList<QByteArray>{tv("<channel id=\"a\"><display-name>One</display-name></channel>\n"
                                    "<channel id=\"b\"><display-name>Two</display-name></channel>\n"
                                    "<channel id=\"q\"><display-name>Chaîne 4</display-name>"
                                    "<display-name>Chaine Quatre</display-name></channel>\n" +
                                    programme("a", 1739700000, 1739703600, "On A") +
                                    programme("q", 1739700000, 1739703600, "On Q") +
                                    programme("unlisted", 1739700000, 1739703600, "Nobody"))}
            << QStringList{QStringLiteral("c1|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|On A|"),
                           QStringLiteral("c4|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|On Q|"),
                           QStringLiteral("c5|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|On A|")};

        QTest::newRow("single quotes, no prolog")
            << QStringList{QStringLiteral("c1;Service 1;17;")}
            << QList<QByteArray>{"<tv generator-info-name='x'><channel id='17'><display-name>Service "
                                 "1</display-name>"
                                 "</channel><programme channel='17' start='20250216080000 -0500' "
                                 "stop='20250216120000 -0500'><title lang='es'>Programación Infantil</title>"
                                 "<desc lang='es'>Para niños</desc></programme></tv>"}
            << QStringList{QStringLiteral(
                   "c1|2025-02-16T13:00:00Z|2025-02-16T17:00:00Z|Programación Infantil|Para niños")};

        // Entities decoded, markup in text kept as text, inner elements flattened;
        // the first title of several (languages) is the one kept.
        QTest::newRow("entities")
            << one
            << QList<QByteArray>{tv(
                   "<programme start=\"20250216100000 +0000\" stop=\"20250216110000 +0000\" "
                   "channel=\"a\"><title lang=\"en\">Tom &amp; Jerry &lt;b&gt;&#x41;&#1575;</title>"
                   "<title lang=\"fr\">Tom et Jerry</title>"
                   "<desc><![CDATA[<i>raw</i>]]> and <b>bold</b> &quot;x&quot;</desc></programme>\n")}
            << QStringList{
                   QStringLiteral("c1|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|Tom & Jerry <b>A\u0627|"
                                  "<i>raw</i> and bold \"x\"")};

        // Without a stop a programme ends where the channel's next one starts; the
        // last one has no end and is dropped.
        QTest::newRow("no stop")
            << one
            << QList<QByteArray>{tv(
                   "<programme start=\"20250216100000 +0000\" channel=\"a\"><title>A</title></programme>\n"
                   "<programme start=\"20250216103000 +0000\" channel=\"a\"><title>B</title></programme>\n")}
            << QStringList{QStringLiteral("c1|2025-02-16T10:00:00Z|2025-02-16T10:30:00Z|A|")};

        // A broken guide adds nothing; the good one beside it still counts.
        QTest::newRow("one guide cut short")
            << one
            << QList<QByteArray>{tv(programme("a", 1739700000, 1739703600, "Good")),
                                 tv(programme("a", 1739710000, 1739713600, "Lost")).left(150)}
            << QStringList{QStringLiteral("c1|2025-02-16T10:00:00Z|2025-02-16T11:00:00Z|Good|")};
    }
    void guideTable() {
        QFETCH(QStringList, channels);
        QFETCH(QList<QByteArray>, guides);
        QFETCH(QStringList, expected);
        GuideDb g(channels);
        {
            Db db(g.location);
            GuideWriter writer(db, g.profileId, guideChannelsOf(db, g.profileId), 0, qint64(1) << 40, 0);
            for (const QByteArray& bytes : guides) {
                QBuffer file;
                file.setData(bytes);
                file.open(QIODevice::ReadOnly);
                GuideSource xml(file, qint64(64) << 20);
                XmltvStats st;
                const qint64 mark = writer.staged();
                if (!writer.addXmltv(xml, &st) || xml.failed()) {
                    writer.dropFrom(mark);
                }
            }
            QVERIFY(writer.commit());
        }
        QCOMPARE(g.rows(), expected);
    }

    // Only the window is kept, and a new guide replaces the old one whole.
    void windowAndReplace() {
        GuideDb g({QStringLiteral("c1;One;a;")});
        const qint64 day = 1739664000; // 2025-02-16T00:00:00Z
        QVERIFY(writeGuide(g,
                           {tv(programme("a", day - 3600, day, "Ended at the start") +
                               programme("a", day - 600, day + 600, "Overlaps the start") +
                               programme("a", day + 80000, day + 86400, "Last") +
                               programme("a", day + 86400, day + 90000, "Too late"))},
                           day, day + 86400));
        QCOMPARE(
            g.rows(),
            (QStringList{QStringLiteral("c1|2025-02-15T23:50:00Z|2025-02-16T00:10:00Z|Overlaps the start|"),
                         QStringLiteral("c1|2025-02-16T22:13:20Z|2025-02-17T00:00:00Z|Last|")}));
        QVERIFY(writeGuide(g, {tv(programme("a", day, day + 60, "New"))}));
        const QStringList replaced{QStringLiteral("c1|2025-02-16T00:00:00Z|2025-02-16T00:01:00Z|New|")};
        QCOMPARE(g.rows(), replaced);

        // A guide over the programme limit stops the refresh; the guide in service stays.
        {
            Db db(g.location);
            GuideWriter writer(db, g.profileId, guideChannelsOf(db, g.profileId), 0, qint64(1) << 40, 2);
            QBuffer file;
            file.setData(tv(programme("a", day, day + 60, "1") + programme("a", day + 60, day + 120, "2") +
                            programme("a", day + 120, day + 180, "3")));
            file.open(QIODevice::ReadOnly);
            GuideSource xml(file, 1 << 20);
            QVERIFY_THROWS_EXCEPTION(GuideLimitError, writer.addXmltv(xml, nullptr));
        }
        QCOMPARE(g.rows(), replaced);

        // So does a gzip file that inflates past the XML limit.
        {
            Db db(g.location);
            GuideWriter writer(db, g.profileId, guideChannelsOf(db, g.profileId), 0, qint64(1) << 40, 0);
            QBuffer file;
            file.setData(gzip(tv(programme("a", day, day + 60, "Big") + QByteArray(1 << 20, ' '))));
            file.open(QIODevice::ReadOnly);
            GuideSource xml(file, 64 * 1024);
            writer.addXmltv(xml, nullptr);
            QVERIFY(xml.compressed());
            QVERIFY(xml.failed());
        }
        QCOMPARE(g.rows(), replaced);
    }

    // The real guides read whole, with their quirks (desc before title, Cyrillic,
    // Arabic, single quotes without a prolog, a DTD that is never fetched).
    void realGuides_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("programmes");
        QTest::addColumn<QString>("first"); // channel|start|title of the first programme
        QTest::newRow("arabic") << "epgshare01_aljazeera_arabic.xml" << 203
                                << QStringLiteral("AlJazeera.Arabic.net|2025-02-07T23:00:00Z|نشرة الأخبار");
        QTest::newRow("base") << "iptv-org-epg_base.guide.xml" << 6
                              << QStringLiteral("140|2022-10-20T04:30:00Z|Programme1 (example.com)");
        QTest::newRow("cyrillic") << "iptvx_one_cyrillic.xml" << 230
                                  << QStringLiteral("12-omsk|2025-09-21T22:45:00Z|д/с Необыкновенные люди");
        QTest::newRow("single quotes") << "makrodigital_singlequotes_noprolog.xml" << 66
                                       << QStringLiteral("17|2025-02-16T13:00:00Z|Programación Infantil");
        QTest::newRow("rich") << "nzxmltv_freeview_rich.xml" << 2
                              << QStringLiteral("1|2023-11-21T10:30:00Z|Sunday");
    }
    void realGuides() {
        QFETCH(QString, file);
        QFETCH(int, programmes);
        QFETCH(QString, first);
        QFile f(dataFile(QStringLiteral("xmltv/") + file));
        if (!f.open(QIODevice::ReadOnly)) {
            QSKIP("shared test data not present");
        }
        QStringList seen;
        XmltvStats st;
        QVERIFY2(readXmltv(
                     f, [](const QString&, const QStringList&) {},
                     [&](XmltvProgramme&& p) {
                         seen << p.channel + QLatin1Char('|') + iso(p.start) + QLatin1Char('|') + p.title;
                     },
                     &st),
                 qPrintable(st.error));
        QCOMPARE(int(seen.size()), programmes);
        QCOMPARE(seen.first(), first);
    }

    void xtreamReader() {
        const QByteArray captured =
            readFile(dataFile(QStringLiteral("xtream/ektotv-xtream-api/short-epg.json")));
        if (captured.isEmpty()) {
            QSKIP("shared test data not present");
        }
        const QList<XmltvProgramme> listed = parseXtreamEpg(QJsonDocument::fromJson(captured).object());
        QVERIFY(listed.size() > 1);
        QCOMPARE(listed.first().title, QStringLiteral("fake programme"));
        QCOMPARE(listed.first().description, QStringLiteral("fake description"));
        QCOMPARE(listed.first().channel, QStringLiteral("C679.262.ersatztv.org"));
        QCOMPARE(listed.first().start, 1741010222);
        QCOMPARE(listed.first().stop, 1741012393);

        // What panels also send: text that is not base64, stamps as numbers, only
        // text times (read as UTC), "end" holding a stamp, an entry without times.
        const QJsonObject odd = QJsonDocument::fromJson(R"({"epg_listings":[
            {"title":"News at 9","description":"","start_timestamp":1741010000,"stop_timestamp":1741013600},
            {"title":"2K7YqNix","start":"2025-03-03 13:00:00","end":"1741010400","channel_id":""},
            {"title":"VGltZWxlc3M=","start":"","end":""}]})")
                                    .object();
        const QList<XmltvProgramme> p = parseXtreamEpg(odd, QStringLiteral("7"));
        QCOMPARE(p.size(), 2);
        QCOMPARE(p[0].title, QStringLiteral("News at 9"));
        QCOMPARE(p[0].stop, 1741013600);
        QCOMPARE(p[1].title, QStringLiteral("خبر"));
        QCOMPARE(p[1].channel, QStringLiteral("7"));
        QCOMPARE(iso(p[1].start), QStringLiteral("2025-03-03T13:00:00Z"));
        QCOMPARE(p[1].stop, 1741010400);
    }

    // A playlist naming three guides (plain, gzip, one that is missing), its
    // channels' now/next and ranges, a broken guide on refresh, and deletion.
    void playlistGuide() {
        const qint64 n = m_now;
        m_host.put(QStringLiteral("guide.xml"), nowGuide(QStringLiteral("Current")));
        m_host.put(
            QStringLiteral("guide2.gz"),
            gzip(tv("<channel id=\"zip.tv\"><display-name>Zip</display-name></channel>\n" +
                    programme(QStringLiteral("zip.tv"), n - 60, n + 3600, QStringLiteral("Zipped"), {}, 3))));
        m_host.put(QStringLiteral("list.m3u"),
                   "#EXTM3U x-tvg-url=\"" + m_host.url(QStringLiteral("/inline/guide.xml")).toUtf8() + "," +
                       m_host.url(QStringLiteral("/inline/missing.xml")).toUtf8() + "\" url-tvg=\"" +
                       m_host.url(QStringLiteral("/inline/guide2.gz")).toUtf8() +
                       "\"\n"
                       "#EXTINF:-1 tvg-id=\"news.tv\" group-title=\"News\",News\nhttp://127.0.0.1:9/news.ts\n"
                       "#EXTINF:-1 tvg-id=\"news.tv\" tvg-shift=\"1\" group-title=\"News\",News Later\n"
                       "http://127.0.0.1:9/later.ts\n"
                       "#EXTINF:-1 tvg-id=\"zip.tv\",Zip\nhttp://127.0.0.1:9/zip.ts\n"
                       "#EXTINF:-1 tvg-id=\"none.tv\",Silent\nhttp://127.0.0.1:9/silent.ts\n"
                       "#EXTINF:-1,Name Match HD\nhttp://127.0.0.1:9/name.ts\n");
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("epg"));
        const QJsonObject p = c.createAndImport(
            m3uProfile(QStringLiteral("Guide"), m_host.url(QStringLiteral("/inline/list.m3u"))));
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        waitIdle();
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        const QString base = QStringLiteral("/profiles/") + uuid;
        const QString news = channelRef(c, base, QStringLiteral("News"));
        const QString later = channelRef(c, base, QStringLiteral("News Later"));
        const QString zip = channelRef(c, base, QStringLiteral("Zip"));
        const QString silent = channelRef(c, base, QStringLiteral("Silent"));
        const QString named = channelRef(c, base, QStringLiteral("Name Match HD"));
        QVERIFY(!news.isEmpty() && !later.isEmpty() && !zip.isEmpty() && !silent.isEmpty() &&
                !named.isEmpty());

        // One answer per requested channel in request order, unknown ones with nulls;
        // the shifted channel shows the guide an hour later.
        QCOMPARE(
            onNow(c, base, {zip, news, QStringLiteral("no,{\"such\\}"), later, silent, named, news}),
            (QStringList{zip + QStringLiteral(":Zipped / -"), news + QStringLiteral(":Current / Next up"),
                         QStringLiteral("no,{\"such\\}:- / -"), later + QStringLiteral(":Earlier / Current"),
                         silent + QStringLiteral(":- / -"), named + QStringLiteral(":Found by name / -"),
                         news + QStringLiteral(":Current / Next up")}));
        const QJsonObject now = c.get(base + QStringLiteral("/epg/now-next?channels=") + news)
                                    .array()
                                    .first()
                                    .toObject()
                                    .value(QLatin1String("now"))
                                    .toObject();
        QCOMPARE(now.value(QLatin1String("start")).toString(), iso(n - 1800));
        QCOMPARE(now.value(QLatin1String("end")).toString(), iso(n + 1800));
        QCOMPARE(now.value(QLatin1String("description")).toString(), QStringLiteral("Live <news> & more"));

        // Ranges: overlapping programmes by start, cut at 48 hours from `from`.
        auto range = [&](const QString& channels, qint64 from, qint64 to) {
            QStringList out;
            const Reply r = c.get(
                base + QStringLiteral("/epg?channels=%1&from=%2&to=%3").arg(channels, iso(from), iso(to)));
            for (const QJsonValue& v : r.array()) {
                QStringList titles;
                for (const QJsonValue& pv : v.toObject().value(QLatin1String("programmes")).toArray()) {
                    titles << pv.toObject().value(QLatin1String("title")).toString();
                }
                out << v.toObject().value(QLatin1String("channel")).toString() + QLatin1Char(':') +
                           titles.join(QLatin1Char(','));
            }
            return out;
        };
        QCOMPARE(range(news + QLatin1Char(',') + silent, n - 3600, n + 3600),
                 (QStringList{news + QStringLiteral(":Earlier,Current,Next up"), silent + QLatin1Char(':')}));
        QCOMPARE(range(news, n - 1800, n + 1800), QStringList{news + QStringLiteral(":Current")});
        QCOMPARE(range(news, n + 1800, n + 72 * 3600), QStringList{news + QStringLiteral(":Next up")});
        QCOMPARE(range(news, n + 49 * 3600, n + 52 * 3600), QStringList{news + QStringLiteral(":Far")});
        // `from` with an offset names the same instant.
        const QString fromPlus2 =
            QDateTime::fromSecsSinceEpoch(n - 60, Qt::OffsetFromUTC, 7200).toString(Qt::ISODate);
        QCOMPARE(c.get(base + QStringLiteral("/epg?channels=%1&from=%2&to=%3")
                                  .arg(zip, QString::fromLatin1(QUrl::toPercentEncoding(fromPlus2)), iso(n)))
                     .array()
                     .first()
                     .toObject()
                     .value(QLatin1String("programmes"))
                     .toArray()
                     .size(),
                 1);

        // Requests the contract refuses: 400 with a validation error.
        QStringList many;
        for (int i = 0; i < 201; ++i) {
            many << QString::number(i);
        }
        const QString ok = iso(n);
        for (const QString& bad :
             {QStringLiteral("/epg?channels=%1&from=%2").arg(news, ok),
              QStringLiteral("/epg?channels=%1&from=yesterday&to=%2").arg(news, ok),
              QStringLiteral("/epg?channels=%1&from=%2&to=%2").arg(news, ok),
              QStringLiteral("/epg?from=%1&to=%2").arg(ok, iso(n + 60)),
              QStringLiteral("/epg/now-next?channels="), QStringLiteral("/epg/now-next?channels=a,,b"),
              QStringLiteral("/epg/now-next?channels=") + many.join(QLatin1Char(','))}) {
            const Reply r = c.get(base + bad);
            QVERIFY2(r.status == 400 && r.code() == QLatin1String("VALIDATION_ERROR"),
                     qPrintable(bad + QLatin1Char(' ') + r.raw));
        }
        many.removeLast();
        QCOMPARE(c.get(base + QStringLiteral("/epg/now-next?channels=") + many.join(QLatin1Char(',')))
                     .array()
                     .size(),
                 200);

        // Another account's profile is not there.
        Client other(m_server->base());
        other.registerDevice(QStringLiteral("epg-other"));
        QCOMPARE(other.get(base + QStringLiteral("/epg/now-next?channels=") + news).status, 404);

        // A refresh whose guides are broken or gone keeps the catalogue and the
        // guide in service; a good one replaces it whole.
        m_host.put(QStringLiteral("guide.xml"), nowGuide(QStringLiteral("Broken")).left(400));
        m_host.put(QStringLiteral("guide2.gz"), gzip(nowGuide(QStringLiteral("Broken"))).left(60));
        QVERIFY(c.post(base + QStringLiteral("/refresh")).success());
        waitIdle();
        const QJsonObject refreshed = c.waitForImport(uuid);
        QCOMPARE(refreshed.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        QCOMPARE(refreshed.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QCOMPARE(onNow(c, base, {news, zip}), (QStringList{news + QStringLiteral(":Current / Next up"),
                                                           zip + QStringLiteral(":Zipped / -")}));
        m_host.put(QStringLiteral("guide.xml"), nowGuide(QStringLiteral("Current, new")));
        QVERIFY(c.post(base + QStringLiteral("/refresh")).success());
        waitIdle();
        QCOMPARE(onNow(c, base, {news, zip}), (QStringList{news + QStringLiteral(":Current, new / Next up"),
                                                           zip + QStringLiteral(":- / -")}));

        // Deleting the profile deletes its guide.
        Db db(m_server->app->service().dbPath());
        const qint64 id =
            testsql::scalar(db, QStringLiteral("SELECT id FROM profiles WHERE uuid=?"), {uuid}).toLongLong();
        QVERIFY(
            testsql::scalar(db, QStringLiteral("SELECT count(*) FROM programmes WHERE profile_id=?"), {id})
                .toLongLong() > 0);
        QCOMPARE(c.del(base).status, 200);
        waitIdle();
        QCOMPARE(
            testsql::scalar(db, QStringLiteral("SELECT count(*) FROM programmes WHERE profile_id=?"), {id})
                .toLongLong(),
            0);
    }

    // A panel's guide comes from xmltv.php in one request; without one, from
    // the panel stream by stream (base64 texts), once per guide id.
    void panelGuide_data() {
        QTest::addColumn<bool>("xmltv");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("streamRequests");
        QTest::newRow("xmltv.php") << true
                                   << QStringList{QStringLiteral("1:From xmltv.php / -"),
                                                  QStringLiteral("2:- / -"), QStringLiteral("3:- / -")}
                                   << 0;
        QTest::newRow("per stream") << false
                                    << QStringList{QStringLiteral("1:Panel show 1 / -"),
                                                   QStringLiteral("2:Panel show 2 / -"),
                                                   QStringLiteral("3:- / -")}
                                    << 2;
    }
    void panelGuide() {
        QFETCH(bool, xmltv);
        QFETCH(QStringList, expected);
        QFETCH(int, streamRequests);
        m_panelXmltv = xmltv;
        m_panelActions.clear();
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("panel-") + QString::number(xmltv));
        const QJsonObject p =
            c.createAndImport({{"name", "Panel"},
                               {"type", "xtream"},
                               {"server_url", QStringLiteral("http://127.0.0.1:%1").arg(m_panelPort)},
                               {"username", "user"},
                               {"password", "pass"},
                               {"is_default", false}});
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        waitIdle();
        const QString base = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
        QCOMPARE(onNow(c, base, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}), expected);
        QCOMPARE(int(m_panelActions.count(QStringLiteral("xmltv.php"))), 1);
        QCOMPARE(int(m_panelActions.count(QStringLiteral("get_simple_data_table"))), streamRequests);
    }
};

QTEST_MAIN(TestServerEpg)
#include "tst_server_epg.moc"
