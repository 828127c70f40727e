// Signing a TV in by phone, against a real solvane-server, with two clients on one machine
// (each with its own folders): the TV shows a pairing; its QR code, read from a picture of the
// real window, leads to the service's pairing page and from there to a solvane:// link; a second
// launch of the program hands that link to the running phone client, which approves with its
// profile; the TV lands on the home shell signed in to the phone's account, with its profile.

#include "E2eKit.h"
#include "app/AppLinks.h"
#include "app/SingleInstance.h"
#include "lib/core/database/SecureStore.h"
#include "support/MediaFixtures.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/Style.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;
using namespace solvane::test::e2e;

namespace {

// The body of a GET, or an empty array when it fails.
QByteArray fetch(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool finished = spinUntil([reply] { return reply->isFinished(); }, 5000);
    const QByteArray body =
        finished && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// Two clients in one process share what a program has once: screens read the process's
// container when they are made, and the shared views read one look. Before a client's window
// opens a screen or is photographed, both must be that client's.
void makeCurrent(const Client& client, SolvaneApp* app) {
    ServiceContainer::setCurrent(client.container());
    Style::instance()->setTheme(app->theme());
    Style::instance()->setStrings(app->strings());
}

} // namespace

class EndToEndPairing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The phone's instance socket lives here; the second launch below looks for it here too.
        QVERIFY(QDir().mkpath(m_dir.filePath("runtime")));
        QFile::setPermissions(m_dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath("runtime")));

        // The phone's playlist, served on loopback.
        QVERIFY(QDir().mkpath(m_dir.filePath("media")));
        QFile playlist(m_dir.filePath("media/family.m3u"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write(
            "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Loopback News\nhttp://127.0.0.1:9/news.ts\n");
        playlist.close();
        m_media = std::make_unique<TestMediaServer>(m_dir.filePath("media"), std::chrono::minutes(4));
        QVERIFY(m_media->start());

        Server::Options server;
        server.dataDir = m_dir.filePath("server");
        server.allowPrivateSources = true;
        QVERIFY2(m_server.start(server), "solvane-server did not answer");
        m_site = m_server.api();
        m_site.setPath(QString());
    }

    void cleanupTestCase() {
        m_links.reset();
        m_instance.reset();
        m_tv.stop();
        m_phone.stop();
        ServiceContainer::setCurrent(nullptr);
        m_server.stop();
        m_media.reset();
    }

    void tvSignsInByPhone() {
        // The phone: the running program, which later launches hand their links to, signed
        // in (registered at its first start) with one profile.
        m_instance = std::make_unique<SingleInstance>();
        QVERIFY(m_instance->listen());
        QVERIFY(m_phone.start(m_dir.filePath("phone"), m_server.api()));
        m_phoneApp = SolvaneApp::instance();
        m_links = std::make_unique<AppLinks>(m_phone.router(), m_site);
        connect(m_instance.get(), &SingleInstance::activated, m_links.get(),
                [this](const QStringList& arguments) { m_links->open(arguments); });
        const IptvProfileModel family = m_phone.createM3uProfile("Family", m_media->url("family.m3u"));
        QVERIFY(!family.uuid.isEmpty());

        // The TV: its own first start (its own account), then the pairing screen.
        QVERIFY(m_tv.start(m_dir.filePath("tv"), m_server.api()));
        m_tvApp = SolvaneApp::instance();
        QVERIFY(m_tvApp != m_phoneApp);
        QVERIFY(m_tv.at("/welcome"));
        const std::optional<QString> tvOwnToken =
            await(m_tv.container()->secureStoreProvider()->deviceToken());
        QVERIFY(tvOwnToken && !tvOwnToken->isEmpty());
        QVERIFY(m_tv.driver()->waitForStillStack());
        m_tv.router()->push("/pairing");
        QVERIFY(m_tv.at("/pairing"));
        QVERIFY2(m_tv.driver()->waitFor("qrCode"), "the TV never showed a QR code");
        QVERIFY(m_tv.driver()->waitForStillStack());
        const QString code = m_tv.driver()->textOf("pairingCode");
        QCOMPARE(code.size(), 6);

        // The QR code as a phone's camera would see it: read from a picture of the window.
        const QString picture = m_dir.filePath("tv-pairing.png");
        QVERIFY(m_tv.window()->grabWindow().save(picture));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", picture});
        QVERIFY2(zbar.waitForFinished(30000) && zbar.exitCode() == 0,
                 "zbarimg found no QR code in the window");
        const QString scanned = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        const QRegularExpression pageLink(QRegularExpression::escape(m_site.toString()) +
                                          "/pair/([A-Za-z0-9_-]+)$");
        const QRegularExpressionMatch scannedLink = pageLink.match(scanned);
        QVERIFY2(scannedLink.hasMatch(), qPrintable(scanned));
        const QString token = scannedLink.captured(1);
        m_tv.shoot("tv-pairing");

        // The service's page behind it offers the app link.
        const QString page = QString::fromUtf8(fetch(QUrl(scanned)));
        const QRegularExpressionMatch appLink =
            QRegularExpression("href=\"(solvane://pair/[^\"]+)\"").match(page);
        QVERIFY2(appLink.hasMatch(), qPrintable(page.left(2000)));
        QCOMPARE(appLink.captured(1), "solvane://pair/" + token);

        // Opening the link starts the program again; that launch hands it to the running phone
        // client and ends.
        makeCurrent(m_phone, m_phoneApp);
        QProcess launch;
        launch.setProgram(QStringLiteral(SOLVANE_CLIENT_BINARY));
        launch.setArguments({appLink.captured(1)});
        launch.setProcessChannelMode(QProcess::ForwardedChannels);
        launch.start();
        QVERIFY(spinUntil([&] { return launch.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launch.exitCode(), 0);
        QVERIFY(m_phone.at("/pair/" + token));
        QVERIFY2(m_phone.driver()->waitFor("connectButton"), "the phone never showed the approval");
        QVERIFY(m_phone.driver()->waitFor("profileChoice0"));
        QVERIFY(!m_phone.driver()->find("profileChoice1"));
        QVERIFY(m_phone.driver()->waitForStillStack());
        m_phone.shoot("phone-approval");

        // The screens the TV opens from here belong to the TV.
        makeCurrent(m_tv, m_tvApp);
        QVERIFY(m_phone.driver()->click("connectButton"));
        QVERIFY2(m_phone.driver()->waitFor("dialogAccept"), "the phone never confirmed");
        // The "TV" here is the desktop client, which tells the service it runs on Linux: the
        // phone speaks of it as a device.
        QCOMPARE(m_phone.driver()->textOf("dialogTitle"), QStringLiteral("Device connected"));

        // The TV polls, takes the phone account's token, and opens the home shell.
        QVERIFY2(m_tv.at("/home"), "the TV did not open the home shell");
        QCOMPARE(m_tv.router()->depth(), 1);
        const std::optional<QString> tvToken = await(m_tv.container()->secureStoreProvider()->deviceToken());
        QVERIFY(tvToken && !tvToken->isEmpty());
        QVERIFY(*tvToken != *tvOwnToken);
        const QList<IptvProfileModel> tvProfiles =
            await(m_tv.container()->profilesRepositoryProvider()->list());
        QCOMPARE(tvProfiles.size(), 1);
        QCOMPARE(tvProfiles.first().uuid, family.uuid);
        QCOMPARE(tvProfiles.first().name, QStringLiteral("Family"));
        QVERIFY(m_tv.driver()->waitFor("homeTab"));
        QVERIFY(m_tv.driver()->waitForStillStack());
        // The phone's profile, with its channel, is the TV's now.
        QVERIFY2(m_tv.driver()->waitFor("channelCard", 30000), "the TV's home shows no channel");
        QVERIFY(!m_tv.driver()->find("homeNoProfile"));
        m_tv.shoot("tv-paired-home");

        // The phone's confirmation, then its own home.
        makeCurrent(m_phone, m_phoneApp);
        m_phone.shoot("phone-connected");
        QVERIFY(m_phone.driver()->click("dialogAccept"));
        QVERIFY(m_phone.at("/home"));

        // The link is used up: its page says so.
        QVERIFY(fetch(QUrl(scanned)).isEmpty());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestMediaServer> m_media;
    Server m_server;
    QUrl m_site;
    Client m_phone;
    Client m_tv;
    SolvaneApp* m_phoneApp = nullptr;
    SolvaneApp* m_tvApp = nullptr;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AppLinks> m_links;
};

int main(int argc, char* argv[]) {
    return runWindowTest<EndToEndPairing>(argc, argv);
}

#include "tst_e2e_pairing.moc"
