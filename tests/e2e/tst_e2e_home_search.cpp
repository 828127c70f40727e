// The home tab and search against a real solvane-server: an imported playlist with live
// channels and a movie -> play the movie for a few seconds from the home tab -> back -> the
// home tab shows it under continue watching with its progress -> search finds a channel and
// the movie.

#include "E2eKit.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class EndToEndHomeSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        // Streams and the playlist, served on loopback.
        m_media = std::make_unique<TestMediaServer>(m_dir.filePath("media"), std::chrono::minutes(4));
        QDir().mkpath(m_dir.filePath("media"));
        QVERIFY(m_media->start());
        QFile playlist(m_dir.filePath("media/family.m3u"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n");
        const QStringList names = {"Loopback News", "Loopback Sport", "Loopback Kids"};
        for (int i = 0; i < names.size(); ++i) {
            playlist.write(QStringLiteral("#EXTINF:-1 group-title=\"Information\",%1\n%2\n")
                               .arg(names[i], m_media->url(QStringLiteral("live.ts?ch=%1").arg(i)))
                               .toUtf8());
        }
        // A movie long enough that a few seconds leave it unfinished.
        QVERIFY(media::makeClipWithTracks(m_dir.filePath("media/feature.mkv"), 40));
        playlist.write(QStringLiteral("#EXTINF:-1 group-title=\"Movies\",Loopback Feature (2021)\n%1\n")
                           .arg(m_media->url(QStringLiteral("feature.mkv")))
                           .toUtf8());
        m_channelCount = int(names.size());
        playlist.close();

        // The service; the playlist is served by this test on loopback, a private address.
        QVERIFY2(m_server.start({m_dir.filePath("server"), true}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
        m_driver = m_client.driver();
        m_window = m_client.window();
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
        m_media.reset();
    }

    void playFromHomeThenSearch() {
        QVERIFY(m_client.addM3uProfileThroughForm("Family", m_media->url("family.m3u")));

        // Home opened once the import ended; it has the channels and the movie.
        QVERIFY2(m_client.waitForImport([&](const IptvProfileModel& p) {
            return p.channelCount == m_channelCount && p.movieCount == 1;
        }),
                 "the playlist was not imported");

        // Nothing played yet: live and movies rows, no continue watching.
        QVERIFY2(m_driver->waitFor("movieCard", 20000), "the movies row never showed");
        QVERIFY(m_driver->waitFor("channelCard"));
        QVERIFY(!m_driver->find("continueCard"));
        shoot("home");

        // The rows reload when the first sync push lands; a card keeps its delegate through
        // that, so one tap is enough.
        QVERIFY(m_driver->click("movieCard"));
        QVERIFY2(m_client.at("/player"), "the movie card did not open the player");
        QQuickItem* video = m_driver->waitFor("video");
        QVERIFY(video);
        QVERIFY2(spinUntil([&] { return video->property("framesPresented").toInt() > 0; }, 30000),
                 "no frame was rendered");
        // A few seconds in, by the player's clock: something to resume from.
        QVERIFY2(spinUntil(
                     [&] {
                         PlayerController* player = e2e::shownPlayer(m_window);
                         return player && player->position() >= 3;
                     },
                     60000),
                 "the movie did not play on");
        QTest::keyClick(m_window, Qt::Key_Escape); // out of full screen
        QTest::keyClick(m_window, Qt::Key_Escape); // out of the player
        QVERIFY2(m_client.at("/home"), qPrintable(focusReport()));

        // Back on the tab without touching anything: the movie is under continue watching.
        QQuickItem* card = m_driver->waitFor("continueCard", 20000);
        QVERIFY2(card, "continue watching did not show the movie");
        QCOMPARE(card->property("title").toString(), QStringLiteral("Loopback Feature (2021)"));
        const double progress = card->property("progress").toDouble();
        QVERIFY2(progress > 0 && progress < 0.95, qPrintable(QString::number(progress)));
        QVERIFY(m_driver->find("continueProgressFill"));
        QVERIFY(m_driver->waitFor("recentCard"));
        QVERIFY(m_driver->waitForStillStack());
        shoot("home-continue");

        // Search, from the shell's search button.
        QVERIFY(m_driver->click("railSearch"));
        QVERIFY(m_client.at("/search"));
        QVERIFY(m_driver->waitForStillStack());
        shoot("search-intro");
        m_driver->type("loopback");
        QVERIFY2(m_driver->waitFor("channelResult", 20000), "search found no channel");
        QVERIFY(m_driver->waitFor("movieResult"));
        QVERIFY(m_driver->find("noMatches")); // no series in this playlist
        shoot("search-results");
        QQuickItem* movie = m_driver->find("movieResult");
        QCOMPARE(movie->property("title").toString(), QStringLiteral("Loopback Feature (2021)"));

        m_driver->type("zzzz");
        QVERIFY(m_driver->waitFor("searchNoResults", 20000));
        shoot("search-no-results");
    }

private:
    void shoot(const QString& name) { m_client.shoot(name); }

    QString focusReport() const {
        QQuickItem* item = m_window->activeFocusItem();
        return QStringLiteral("focus window is ours: %1; active focus item: %2 %3")
            .arg(QGuiApplication::focusWindow() == m_window)
            .arg(item ? QString::fromLatin1(item->metaObject()->className()) : QStringLiteral("none"),
                 item ? item->objectName() : QString());
    }

    QTemporaryDir m_dir;
    int m_channelCount = 0;
    std::unique_ptr<TestMediaServer> m_media;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndHomeSearch>(argc, argv);
}

#include "tst_e2e_home_search.moc"
