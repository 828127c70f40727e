// The movies and series tabs against a real solvane-server: a playlist with movies, an
// episode series and a channel is imported -> the movies tab lists the movies with their
// posters -> a movie's sheet -> play -> a frame is rendered -> back -> the series tab lists
// the series -> a tap opens it.

#include "E2eKit.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {

// A 2:3 poster: a coloured face with the title's initial.
void writePoster(const QString& path, int hue, const QString& initial) {
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 150, 190));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 160, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, initial);
    painter.end();
    image.save(path);
}

} // namespace

class EndToEndMoviesSeries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        const QString root = m_dir.filePath("media");
        QVERIFY(QDir().mkpath(root + "/movie"));
        QVERIFY(QDir().mkpath(root + "/series"));
        QVERIFY(media::makeClipWithTracks(root + "/movie/feature.mkv", 20));
        m_media = std::make_unique<TestMediaServer>(root, std::chrono::minutes(4));
        QVERIFY(m_media->start());

        QFile playlist(root + "/family.m3u");
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n");
        const QStringList movies = {"Loopback Feature", "Quiet Harbour", "Northern Lights",
                                    "A Very Long Title That Does Not Fit On One Line Of The Grid"};
        for (int i = 0; i < movies.size(); ++i) {
            // The last movie has no poster and shows the placeholder.
            QString poster;
            if (i + 1 < movies.size()) {
                writePoster(root + QStringLiteral("/poster%1.png").arg(i), 40 + i * 70, movies[i].left(1));
                poster = m_media->url(QStringLiteral("poster%1.png").arg(i));
            }
            playlist.write(QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\" group-title=\"Movies\",%2\n%3\n")
                               .arg(poster, movies[i], m_media->url(QStringLiteral("movie/feature.mkv")))
                               .toUtf8());
        }
        writePoster(root + "/show.png", 200, "H");
        for (int e = 1; e <= 2; ++e) {
            playlist.write(
                QStringLiteral(
                    "#EXTINF:-1 tvg-logo=\"%1\" group-title=\"Series\",Harbour Tales S01E0%2\n%3\n")
                    .arg(m_media->url("show.png"))
                    .arg(e)
                    .arg(m_media->url(QStringLiteral("series/e%1.mkv").arg(e)))
                    .toUtf8());
        }
        playlist.write(QStringLiteral("#EXTINF:-1 group-title=\"News\",Loopback News\n%1\n")
                           .arg(m_media->url("live.ts"))
                           .toUtf8());
        playlist.close();
        m_movieCount = int(movies.size());

        // The playlist, its posters and streams are served by this test on loopback.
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

    void browseMoviesPlayOneAndOpenASeries() {
        Router* router = m_client.router();
        // The profile is added through the service directly (the add-profile form has its
        // own end-to-end test).
        const IptvProfileModel created = m_client.createM3uProfile("Family", m_media->url("family.m3u"));
        QVERIFY2(m_client.waitForImport([&](const IptvProfileModel& p) {
            return p.movieCount == m_movieCount && p.seriesCount == 1;
        }),
                 "the playlist was not imported");
        QVERIFY(m_client.openHome(created.uuid));

        // From live TV, as a user goes on from the first tab.
        QVERIFY(m_driver->click("railTab1"));
        QVERIFY2(m_driver->waitFor("channelTile", 20000), "no channel is listed");

        // Movies: the grid with posters, then a movie's sheet.
        QVERIFY(m_driver->click("railTab2"));
        QVERIFY2(m_driver->waitFor("movieCard", 20000), "no movie is listed");
        QVERIFY2(spinUntil([&] { return m_driver->find("posterImage") != nullptr; }, 20000),
                 "no poster was shown");
        shoot("movies");
        QQuickItem* card = nullptr;
        // In the movies grid: the home tab's rows use the same cards.
        QVERIFY(spinUntil([&] {
            QList<QQuickItem*> titles;
            e2e::collectShown(m_driver->find("movieGrid"), "movieCardTitle", titles);
            for (QQuickItem* title : titles) {
                if (title->property("text").toString() == "Loopback Feature") {
                    card = title->parentItem()->parentItem();
                    return true;
                }
            }
            return false;
        }));
        QVERIFY(m_driver->click(card));
        // The sheet is a popup: its items are found, not the popup itself.
        QVERIFY(m_driver->waitFor("sheetPlayButton"));
        QCOMPARE(m_driver->textOf("sheetTitle"), QString("Loopback Feature"));
        shoot("movie-sheet");
        QVERIFY(m_driver->click("sheetPlayButton"));
        QVERIFY(m_client.at("/player"));
        QQuickItem* video = m_driver->waitFor("video");
        QVERIFY(video);
        QVERIFY2(spinUntil([&] { return video->property("framesPresented").toInt() > 0; }, 30000),
                 "no frame was rendered");
        // A sheet still sliding away takes Escape for itself; the keys are for the player.
        QVERIFY(spinUntil([&] { return m_driver->find("sheetPlayButton") == nullptr; }));
        QVERIFY(m_driver->waitForStillStack());
        QTest::keyClick(m_window, Qt::Key_Escape); // out of full screen
        QTest::keyClick(m_window, Qt::Key_Escape); // out of the player
        QVERIFY(m_client.at("/home"));
        QVERIFY(m_driver->waitFor("movieCard"));

        // Series: the grid, then a tap opens the series.
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("railTab3"));
        QVERIFY2(m_driver->waitFor("seriesCard", 20000), "no series is listed");
        QCOMPARE(m_driver->textOf("seriesCardTitle"), QString("Harbour Tales"));
        shoot("series");
        const int depth = router->depth();
        QVERIFY(m_driver->click("seriesCard"));
        // A series the service knows opens its detail screen; one still syncing, its sheet.
        QVERIFY(spinUntil(
            [&] { return router->depth() == depth + 1 || m_driver->find("sheetMessage") != nullptr; }));
        if (router->depth() == depth + 1) {
            QCOMPARE(router->screen(), QString("SeriesDetailScreen"));
            QVERIFY(m_driver->waitForStillStack());
            router->back();
            QVERIFY(spinUntil([&] { return router->depth() == depth; }));
        } else {
            QVERIFY(m_driver->click("okButton"));
        }
        QVERIFY(m_driver->waitFor("seriesCard"));
    }

private:
    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    int m_movieCount = 0;
    std::unique_ptr<TestMediaServer> m_media;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndMoviesSeries>(argc, argv);
}

#include "tst_e2e_movies_series.moc"
