// First start against a real solvane-server: welcome -> add an M3U profile -> home ->
// Live TV lists the playlist's channels -> play one -> a frame is rendered -> back.

#include "E2eKit.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class EndToEndLiveTv : public QObject {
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
        const QStringList names = {"Loopback News",    "Loopback Sport", "Loopback Kids",
                                   "Loopback Movies",  "Loopback Music", "Loopback Weather",
                                   "Loopback Cooking", "Loopback Travel"};
        for (int i = 0; i < names.size(); ++i) {
            // A small logo per channel, except the last, which shows the fallback face.
            QString logo;
            if (i + 1 < names.size()) {
                QImage image(96, 96, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((i * 45) % 360, 160, 220));
                QPainter painter(&image);
                painter.setPen(Qt::white);
                painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
                painter.drawText(image.rect(), Qt::AlignCenter, names[i].mid(9, 1));
                painter.end();
                image.save(m_dir.filePath(QStringLiteral("media/logo%1.png").arg(i)));
                logo = m_media->url(QStringLiteral("logo%1.png").arg(i));
            }
            playlist.write(QStringLiteral("#EXTINF:-1 tvg-logo=\"%1\" group-title=\"%2\",%3\n%4\n")
                               .arg(logo,
                                    i % 2 ? QStringLiteral("Entertainment") : QStringLiteral("Information"),
                                    names[i], m_media->url(QStringLiteral("live.ts?ch=%1").arg(i)))
                               .toUtf8());
        }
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

    void addPlaylistBrowseAndPlay() {
        QVERIFY(m_client.addM3uProfileThroughForm("Family", m_media->url("family.m3u")));

        // Home opened once the import ended; it has the channels.
        QVERIFY2(m_client.waitForImport(
                     [&](const IptvProfileModel& p) { return p.channelCount == m_channelCount; }),
                 "the playlist was not imported");

        QVERIFY(m_driver->click("railTab1"));
        QVERIFY2(spinUntil([&] { return m_driver->find("channelTile") != nullptr; }, 20000),
                 "no channel is listed");
        QVERIFY(m_driver->textOf("channelTileName").startsWith("Loopback"));
        shoot("live-tv");

        QQuickItem* tile = m_driver->find("channelTile");
        QVERIFY(m_driver->click(tile));
        QVERIFY(m_client.at("/player"));
        QQuickItem* video = m_driver->waitFor("video");
        QVERIFY(video);
        QVERIFY2(spinUntil([&] { return video->property("framesPresented").toInt() > 0; }, 30000),
                 "no frame was rendered");
        const QImage frame = m_window->grabWindow();
        QVERIFY(!frame.isNull());

        QTest::keyClick(m_window, Qt::Key_Escape); // out of full screen
        QTest::keyClick(m_window, Qt::Key_Escape); // out of the player
        QVERIFY(m_client.at("/home"));
        QVERIFY(spinUntil([&] { return m_driver->find("channelTile") != nullptr; }));
    }

private:
    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    int m_channelCount = 0;
    std::unique_ptr<TestMediaServer> m_media;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndLiveTv>(argc, argv);
}

#include "tst_e2e_live_tv.moc"
