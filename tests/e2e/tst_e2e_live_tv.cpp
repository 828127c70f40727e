// First start against a real solvane-server: welcome -> add an M3U profile -> home ->
// Live TV lists the playlist's channels -> play one -> a frame is rendered -> back.

#include "app/ObservableValue.h"
#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "app/main/Launcher.h"
#include "core/models/IptvProfileModel.h"
#include "core/theme/ThemeController.h"
#include "services/ProfilesRepository.h"

#include "TestHelpers.h"
#include "WindowDriver.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Solvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_PlayerPlugin)

using namespace solvane;
using namespace solvane::test;

namespace {

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool finished = spinUntil([reply] { return reply->isFinished(); }, 2000);
    const bool ok = finished && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

} // namespace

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

        // The service.
        const quint16 port = freePort();
        m_server.setProgram(QStringLiteral(SOLVANE_SERVER_BINARY));
        // The playlist is served by this test on loopback, a private address.
        m_server.setArguments({"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--data-dir",
                               m_dir.filePath("server"), "--allow-private-sources", "true"});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        m_api = QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port));
        QVERIFY2(
            spinUntil([&] { return answers(QUrl(QStringLiteral("http://127.0.0.1:%1/healthz").arg(port))); },
                      15000),
            "solvane-server did not answer");

        // The client.
        ContainerOptions options;
        options.databasePath = m_dir.filePath("client/solvane.sqlite");
        options.apiBaseUrl = m_api;
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.themeAnimationMs = 0;
        m_container = std::make_unique<ServiceContainer>(options);
        ServiceContainer::setCurrent(m_container.get());
        m_container->localeProvider()->setValue("en");
        m_main = std::make_unique<MainWindow>(m_container.get());
        m_window = m_main->load();
        QVERIFY(m_window);
        m_driver = std::make_unique<WindowDriver>(m_window);
        m_container->routerProvider()->go("/");
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() {
        m_driver.reset();
        m_main.reset();
        m_container.reset();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(2000);
            }
        }
        m_media.reset();
    }

    void addPlaylistBrowseAndPlay() {
        Router* router = m_container->routerProvider();
        auto at = [router](const QString& location) {
            return spinUntil([&] { return router->location() == location; }, 20000);
        };

        QVERIFY(at("/welcome"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("tileM3u"));
        QVERIFY(at("/profiles/add"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("tab1"));
        QVERIFY(m_driver->waitFor("m3uField"));
        QVERIFY(m_driver->click("nameField"));
        m_driver->type("Family");
        QVERIFY(m_driver->click("m3uField"));
        m_driver->type(m_media->url("family.m3u"));
        QVERIFY(m_driver->click("saveButton"));
        QVERIFY(at("/welcome"));

        // The service imports in the background; go on once it has the channels.
        ProfilesRepository* profiles = m_container->profilesRepositoryProvider();
        QVERIFY2(spinUntil(
                     [&] {
                         try {
                             const QList<IptvProfileModel> list = await(profiles->list());
                             return !list.isEmpty() && list.first().channelCount == m_channelCount;
                         } catch (...) {
                             return false;
                         }
                     },
                     30000),
                 "the playlist was not imported");

        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("skipButton"));
        QVERIFY(at("/home"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("railTab1"));
        QVERIFY2(spinUntil([&] { return m_driver->find("channelTile") != nullptr; }, 20000),
                 "no channel is listed");
        QVERIFY(m_driver->textOf("channelTileName").startsWith("Loopback"));
        shoot("live-tv");

        QQuickItem* tile = m_driver->find("channelTile");
        QVERIFY(m_driver->click(tile));
        QVERIFY(at("/player"));
        QQuickItem* video = m_driver->waitFor("video");
        QVERIFY(video);
        QVERIFY2(spinUntil([&] { return video->property("framesPresented").toInt() > 0; }, 30000),
                 "no frame was rendered");
        const QImage frame = m_window->grabWindow();
        QVERIFY(!frame.isNull());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(at("/home"));
        QVERIFY(spinUntil([&] { return m_driver->find("channelTile") != nullptr; }));
    }

private:
    void shoot(const QString& name) {
        m_driver->shootVariants(name, [this](const QString& style, const QString& language) {
            m_container->themeControllerProvider()->chooseTheme(style);
            m_container->localeProvider()->setValue(language);
        });
    }

    QTemporaryDir m_dir;
    int m_channelCount = 0;
    std::unique_ptr<TestMediaServer> m_media;
    QProcess m_server;
    QUrl m_api;
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<MainWindow> m_main;
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<WindowDriver> m_driver;
};

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    solvane::prepareProcess();
    EndToEndLiveTv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_live_tv.moc"
