// Sources that check who asks, against a real solvane-server and real mpv: an HLS server that
// refuses (403) every request without the right user agent and referrer. One channel's
// playlist entry names them through #EXTVLCOPT, another after its address ("|User-Agent="),
// a third names none and plays once the profile's own user agent and referrer are set; before
// that it fails. A film whose address has spaces plays, asked for encoded once. Header values
// no request may carry (line breaks, 10 KB) and unknown #KODIPROP keys never reach mpv, and
// entries of a 20 KB and a 64 KB address are never listed.

#include "E2eKit.h"
#include "features/live_tv/ChannelPlayback.h"
#include "lib/core/models/CatalogModels.h"
#include "lib/services/ContentRepository.h"
#include "support/MediaFixtures.h"
#include "ui/screen/ScreenController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
const QByteArray agent = "LoopbackBox/2.1 (Linux)";
const QByteArray referrer = "http://portal.loopback.test/";
} // namespace

class EndToEndStreamHeaders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        const QString guardedRoot = m_dir.filePath("guarded");
        const QString openRoot = m_dir.filePath("open");
        QVERIFY(media::makeHls(guardedRoot + "/live", 30, "320x180"));
        QVERIFY(media::makeHls(openRoot + "/movie/Loopback Film (1999)", 20, "320x180"));
        QVERIFY(QDir().mkpath(openRoot + "/plain"));
        QVERIFY(QFile::copy(guardedRoot + "/live/index.m3u8", openRoot + "/plain/index.m3u8"));
        for (const QString& segment : QDir(guardedRoot + "/live").entryList({"*.ts"})) {
            QVERIFY(QFile::copy(guardedRoot + "/live/" + segment, openRoot + "/plain/" + segment));
        }

        m_guarded = std::make_unique<TestMediaServer>(guardedRoot, std::chrono::minutes(4));
        QVERIFY(m_guarded->start());
        m_guarded->requireHeaders({{"User-Agent", agent}, {"Referer", referrer}});
        // The playlist, the film and a stream that checks nothing.
        m_open = std::make_unique<TestMediaServer>(openRoot, std::chrono::minutes(4));
        QVERIFY(m_open->start());

        const QByteArray live = m_guarded->url("live/index.m3u8").toUtf8();
        const QByteArray pct = QUrl::toPercentEncoding(QString::fromUtf8(agent));
        QByteArray m3u = "#EXTM3U\n";
        m3u += "#EXTINF:-1 tvg-id=\"vlc\" group-title=\"Guarded\",Options Channel\n"
               "#EXTVLCOPT:http-user-agent=" +
               agent + "\n#EXTVLCOPT:http-referrer=" + referrer + "\n" + live + "?by=vlcopt\n";
        m3u += "#EXTINF:-1 tvg-id=\"pipe\" group-title=\"Guarded\",Pipe Channel\n" + live +
               "?by=pipe|User-Agent=" + pct +
               "&Referer=" + QUrl::toPercentEncoding(QString::fromUtf8(referrer)) + "\n";
        m3u += "#EXTINF:-1 tvg-id=\"own\" group-title=\"Guarded\",Profile Channel\n" + live + "?by=profile\n";
        // What no request may carry, on a stream that checks nothing: it plays, without them.
        m3u += "#EXTINF:-1 tvg-id=\"bad\" group-title=\"Open\",Odd Channel\n"
               "#EXTVLCOPT:http-user-agent=" +
               QByteArray(10 * 1024, 'a') +
               "\n"
               "#KODIPROP:inputstream.adaptive.license_key=https://licence.test/|User-Agent=Nope\n"
               "#KODIPROP:inputstream.adaptive.unknown_thing=User-Agent=Nope\n" +
               m_open->url("plain/index.m3u8").toUtf8() +
               "|User-Agent=Bad%0D%0AX-Injected:%201&Referer=http://odd.test/\n";
        m3u += "#EXTINF:-1 tvg-id=\"longer\" group-title=\"Open\",Long Address\n" +
               m_open->url("plain/index.m3u8?q=").toUtf8() + QByteArray(20 * 1024, 'x') + "\n";
        m3u += "#EXTINF:-1 tvg-id=\"long\" group-title=\"Open\",Endless Address\n" +
               m_open->url("plain/index.m3u8?q=").toUtf8() + QByteArray(64 * 1024, 'x') + "\n";
        // Written as sources write them: spaces and brackets unencoded.
        m3u += "#EXTINF:-1 group-title=\"Films\",Loopback Film (1999)\n" +
               m_open->url("movie/Loopback Film (1999)/index.m3u8").toUtf8() + "\n";
        QFile playlist(openRoot + "/list.m3u");
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write(m3u);
        playlist.close();

        QVERIFY2(m_server.start({m_dir.filePath("server"), true}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
        m_driver = m_client.driver();
        m_window = m_client.window();
        m_profile = m_client.createM3uProfile("Guarded", m_open->url("list.m3u")).uuid;
        QVERIFY2(m_client.waitForImport([](const IptvProfileModel& p) { return p.channelCount == 4; }),
                 "the playlist was not imported as four channels");
        QVERIFY(m_client.openHome(m_profile));
        ContentRepository* content = m_client.container()->contentRepositoryProvider();
        m_channels = await(content->channels(m_profile, 1)).items;
        const QList<MovieModel> movies = await(content->movies(m_profile, 1)).items;
        QCOMPARE(movies.size(), 1);
        m_movie = movies.first();
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
        m_guarded.reset();
        m_open.reset();
    }

    // The two playlist forms play end to end; the entry that names nothing is refused.
    void playlistHeaders_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("plays");
        QTest::newRow("#EXTVLCOPT") << "Options Channel" << true;
        QTest::newRow("|User-Agent= after the address") << "Pipe Channel" << true;
        QTest::newRow("none: the source refuses it") << "Profile Channel" << false;
    }
    void playlistHeaders() {
        QFETCH(QString, channel);
        QFETCH(bool, plays);
        const int refused = m_guarded->refused();
        QVERIFY(play(channel));
        if (plays) {
            QVERIFY2(spinUntil([&] { return frames() > 0; }, 30000), "no frame was rendered");
            QVERIFY(!player()->hasError());
            QCOMPARE(m_guarded->refused(), refused); // the playlist and every segment passed
        } else {
            QVERIFY2(spinUntil([&] { return player()->hasError(); }, 30000),
                     "the refused stream showed no error");
            QVERIFY(m_guarded->refused() > refused);
            QCOMPARE(frames(), 0);
        }
        QVERIFY(leave());
    }

    // The user agent and referrer set on the profile make the third channel play; the
    // channels whose playlist names their own keep those.
    void profileHeaders() {
        ProfilesRepository* profiles = m_client.container()->profilesRepositoryProvider();
        ProfileChanges changes;
        changes.userAgent = QString::fromUtf8(agent);
        changes.referrer = QString::fromUtf8(referrer);
        await(profiles->update(m_profile, changes));
        const int refused = m_guarded->refused();
        for (const QString channel : {"Profile Channel", "Options Channel"}) {
            QVERIFY(play(channel));
            QVERIFY2(spinUntil([&] { return frames() > 0; }, 30000), qPrintable(channel + ": no frame"));
            QVERIFY(!player()->hasError());
            QVERIFY(leave());
        }
        QCOMPARE(m_guarded->refused(), refused);
    }

    // What may not go into a request is dropped by the service, and what the client is handed
    // is checked again: the odd channel plays with its one good header only.
    void badInput() {
        for (const ChannelModel& c : std::as_const(m_channels)) {
            QVERIFY2(!c.name.endsWith(QLatin1String(" Address")), qPrintable(c.name + " was listed"));
        }
        ContentRepository* content = m_client.container()->contentRepositoryProvider();
        const StreamSource odd =
            await(content->resolveStreamSource(m_profile, "channel", refOf("Odd Channel")));
        // The profile's user agent stands in for the refused one; nothing of the injected line.
        QCOMPARE(odd.headers, (QList<StreamHeader>{{"Referer", "http://odd.test/"},
                                                   {"User-Agent", QString::fromUtf8(agent)}}));
        QVERIFY(play("Odd Channel"));
        QVERIFY2(spinUntil([&] { return frames() > 0; }, 30000), "no frame was rendered");
        QVERIFY(leave());
    }

    // A film whose address has spaces and brackets: asked for encoded once, and it plays.
    void vodAddressWithSpaces() {
        PlayerArgs args;
        args.title = m_movie.title;
        args.profileUuid = m_profile;
        args.itemType = ItemType::Movie;
        args.itemRef = m_movie.externalId;
        ScreenController::openPlayer(m_client.router(), args);
        QVERIFY(m_client.at("/player"));
        QVERIFY(spinUntil([&] { return player() != nullptr; }));
        QVERIFY2(spinUntil([&] { return frames() > 0; }, 30000), "no frame was rendered");
        QVERIFY(!player()->hasError());
        QVERIFY2(m_open->served().contains("movie/Loopback Film (1999)/index.m3u8"),
                 qPrintable(m_open->served().join(", ")));
        shoot("player-vod");
        QVERIFY(leave());
    }

private:
    QString refOf(const QString& name) const {
        for (const ChannelModel& c : m_channels) {
            if (c.name == name) {
                return c.externalId;
            }
        }
        return {};
    }

    // Opens the player on the channel `name`, from the list the service gave.
    bool play(const QString& name) {
        for (int row = 0; row < m_channels.size(); ++row) {
            if (m_channels.at(row).name == name) {
                channel_playback::play(m_client.router(), m_profile, m_channels, row);
                return m_client.at("/player") && spinUntil([&] { return player() != nullptr; });
            }
        }
        return false;
    }

    bool leave() {
        if (PlayerController* p = player()) {
            p->leave();
        }
        return m_client.at("/home") && m_driver->waitForStillStack();
    }

    PlayerController* player() const { return e2e::shownPlayer(m_window); }

    int frames() const {
        QQuickItem* video = m_driver->find("video");
        return video ? video->property("framesPresented").toInt() : 0;
    }

    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<TestMediaServer> m_guarded;
    std::unique_ptr<TestMediaServer> m_open;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
    QString m_profile;
    QList<ChannelModel> m_channels;
    MovieModel m_movie;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndStreamHeaders>(argc, argv);
}

#include "tst_e2e_stream_headers.moc"
