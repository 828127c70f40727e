// A movie's position against a real solvane-server: play a movie for a few seconds from the
// movies tab -> back -> its sheet offers "Resume" -> the same movie opened from search and
// from home's recently played row starts where it was left, not at the beginning.

#include "E2eKit.h"
#include "support/MediaFixtures.h"

#include "lib/core/models/PlayerArgs.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class EndToEndResume : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        m_media = std::make_unique<TestMediaServer>(m_dir.filePath("media"), std::chrono::minutes(4));
        QDir().mkpath(m_dir.filePath("media"));
        QVERIFY(m_media->start());
        QFile playlist(m_dir.filePath("media/family.m3u"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n");
        playlist.write(QStringLiteral("#EXTINF:-1 group-title=\"Information\",Loopback News\n%1\n")
                           .arg(m_media->url(QStringLiteral("live.ts?ch=0")))
                           .toUtf8());
        // Long enough that a few seconds leave it unfinished.
        QVERIFY(media::makeClipWithTracks(m_dir.filePath("media/feature.mkv"), 40));
        playlist.write(QStringLiteral("#EXTINF:-1 group-title=\"Movies\",Loopback Feature (2021)\n%1\n")
                           .arg(m_media->url(QStringLiteral("feature.mkv")))
                           .toUtf8());
        playlist.close();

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

    void movieResumesFromEveryScreen() {
        QVERIFY(m_client.addM3uProfileThroughForm("Family", m_media->url("family.m3u")));
        QVERIFY2(m_client.waitForImport([](const IptvProfileModel& p) { return p.movieCount == 1; }),
                 "the playlist was not imported");
        // The form opened home on the new profile once its import ended.
        QVERIFY(m_client.at("/home"));
        Router* router = m_client.container()->routerProvider();

        // The movies tab: never watched, so its sheet offers "Play".
        QVERIFY(m_driver->click("railTab2"));
        QVERIFY2(m_driver->waitFor("movieGrid", 20000), "the movies tab did not show");
        QVERIFY(m_driver->click(movieInGrid()));
        QVERIFY(m_driver->waitFor("sheetPlayButton"));
        QCOMPARE(m_driver->textOf("sheetPlayButton"), QString("Play"));
        QVERIFY(m_driver->click("sheetPlayButton"));
        QVERIFY(m_client.at("/player"));
        const qint64 watched = playAWhile();
        QVERIFY2(watched >= 3, "the movie did not play on");
        QVERIFY(m_client.at("/home"));

        // Back on the tab, no pull: the sheet offers "Resume".
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click(movieInGrid()));
        QVERIFY(m_driver->waitFor("sheetPlayButton"));
        QVERIFY2(spinUntil([&] { return m_driver->textOf("sheetPlayButton") == "Resume"; }),
                 qPrintable(m_driver->textOf("sheetPlayButton")));
        QVERIFY(m_driver->waitFor("resumeLine"));
        shoot("movie-sheet-resume");
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return m_driver->find("sheetPlayButton") == nullptr; }));

        // Search: the hit goes on from there.
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("railSearch"));
        QVERIFY(m_client.at("/search"));
        QVERIFY(m_driver->waitForStillStack());
        m_driver->type("loopback");
        QVERIFY2(m_driver->waitFor("movieResult", 20000), "search found no movie");
        QVERIFY(m_driver->click("movieResult"));
        QVERIFY(m_client.at("/player"));
        QVERIFY2(startedAt(router) >= watched - 1, qPrintable(QString::number(startedAt(router))));
        QVERIFY(playAWhile(double(watched) + 1) > watched);
        QVERIFY(m_client.at("/search"));
        router->back();
        QVERIFY(m_client.at("/home"));

        // Home's recently played row: the same.
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("railTab0"));
        QQuickItem* recent = m_driver->waitFor("recentCard", 20000);
        QVERIFY2(recent, "recently played did not show the movie");
        QVERIFY(m_driver->click(recent));
        QVERIFY(m_client.at("/player"));
        QVERIFY2(startedAt(router) >= watched - 1, qPrintable(QString::number(startedAt(router))));
    }

private:
    QQuickItem* movieInGrid() const {
        QQuickItem* card = nullptr;
        spinUntil([&] {
            QList<QQuickItem*> titles;
            e2e::collectShown(m_driver->find("movieGrid"), "movieCardTitle", titles);
            for (QQuickItem* title : titles) {
                if (title->property("text").toString().startsWith("Loopback Feature")) {
                    card = title->parentItem()->parentItem();
                    return true;
                }
            }
            return false;
        });
        return card;
    }

    // Plays until `until` seconds in by the player's clock, then leaves the player; the
    // whole seconds reached (-1 when it did not get there).
    qint64 playAWhile(double until = 3) {
        QQuickItem* video = m_driver->waitFor("video");
        qint64 reached = -1;
        if (video && spinUntil(
                         [&] {
                             PlayerController* player = e2e::shownPlayer(m_window);
                             if (player && player->position() >= until) {
                                 reached = qint64(player->position());
                                 return true;
                             }
                             return false;
                         },
                         60000)) {
            // A sheet still sliding away takes Escape for itself; the keys are for the player.
            spinUntil([&] { return m_driver->find("sheetPlayButton") == nullptr; });
            m_driver->waitForStillStack();
        }
        QTest::keyClick(m_window, Qt::Key_Escape); // out of full screen
        QTest::keyClick(m_window, Qt::Key_Escape); // out of the player
        return reached;
    }

    static qint64 startedAt(Router* router) {
        return PlayerArgs::fromVariantMap(router->stack().last().extra.toMap()).startAt.count();
    }

    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<TestMediaServer> m_media;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndResume>(argc, argv);
}

#include "tst_e2e_resume.moc"
