// One account on two desktops, against a real solvane-server: the second computer joins the
// first one's account from its settings ("Connect to another device", a code shown), the first
// approves it from its settings by typing that code; the second lands on home in the first's
// account with its profile and favourites, and a favourite added on either shows on the other
// after a sync.

#include "E2eKit.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/LocalFavorites.h"
#include "support/MediaFixtures.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/Style.h"

#include <QFile>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;
using namespace solvane::test::e2e;

namespace {

// Two clients in one process share what a program has once: screens read the process's
// container when they are made, and the shared views read one look.
void makeCurrent(const Client& client, SolvaneApp* app) {
    ServiceContainer::setCurrent(client.container());
    Style::instance()->setTheme(app->theme());
    Style::instance()->setStrings(app->strings());
}

QSet<QString> favourites(const Client& client, const QString& profile) {
    return await(localFavoriteRefs(client.container()->databaseProvider(), profile, "channel"));
}

// A flush that runs to its end, even when one was already running.
void sync(const Client& client) {
    SyncEngine* engine = client.container()->syncEngineProvider();
    QVERIFY(spinUntil([engine] { return !engine->isBusy(); }));
    await(engine->flush());
}

} // namespace

class EndToEndDevices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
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
    }

    void cleanupTestCase() {
        m_second.stop();
        m_first.stop();
        ServiceContainer::setCurrent(nullptr);
        m_server.stop();
        m_media.reset();
    }

    void secondDesktopJoinsTheFirstsAccount() {
        // The first desktop: its own account, a profile and a favourite.
        QVERIFY(m_first.start(m_dir.filePath("first"), m_server.api()));
        m_firstApp = SolvaneApp::instance();
        const IptvProfileModel family = m_first.createM3uProfile("Family", m_media->url("family.m3u"));
        QVERIFY(!family.uuid.isEmpty());
        await(m_first.container()->syncEngineProvider()->addFavorite(
            family.uuid, "channel", "first-fav", std::nullopt, QStringLiteral("First's pick")));
        sync(m_first);

        // The second desktop: its own first start, with an unsent favourite of its own account.
        QVERIFY(m_second.start(m_dir.filePath("second"), m_server.api()));
        m_secondApp = SolvaneApp::instance();
        QVERIFY(m_second.at("/welcome"));
        const std::optional<QString> ownToken =
            await(m_second.container()->secureStoreProvider()->deviceToken());
        QVERIFY(ownToken && !ownToken->isEmpty());

        // Settings → "Connect to another device": a code to approve elsewhere.
        QVERIFY(m_second.driver()->waitForStillStack());
        m_second.router()->push("/settings");
        QVERIFY(m_second.at("/settings"));
        QVERIFY(m_second.driver()->waitForStillStack());
        QCOMPARE(m_second.driver()->textOf("rowConnectDevice"), QStringLiteral("Connect to another device"));
        m_second.shoot("settings-account-rows");
        QVERIFY(m_second.driver()->click("rowConnectDevice"));
        QVERIFY(m_second.at("/pairing"));
        QVERIFY2(m_second.driver()->waitFor("qrCode"), "the second desktop never showed a code");
        QCOMPARE(m_second.driver()->textOf("pairingHeading"), QStringLiteral("Approve on your other device"));
        const QString code = m_second.driver()->textOf("pairingCode");
        QCOMPARE(code.size(), 6);
        QVERIFY(m_second.driver()->waitForStill());
        m_second.shoot("connect-to-another-device");

        // The first desktop: Settings → "Approve another device", the code typed in.
        makeCurrent(m_first, m_firstApp);
        QVERIFY(m_first.openHome(family.uuid));
        m_first.router()->push("/settings");
        QVERIFY(m_first.at("/settings"));
        QVERIFY(m_first.driver()->waitForStillStack());
        QVERIFY(m_first.driver()->click("rowApproveDevice"));
        QVERIFY(m_first.at("/pair"));
        QVERIFY(m_first.driver()->waitForStillStack());
        QVERIFY(m_first.driver()->waitFor("codeField"));
        QVERIFY(m_first.driver()->waitForStill());
        m_first.shoot("approve-enter-code");
        QVERIFY(m_first.driver()->click("codeField"));
        m_first.driver()->type(code.toLower());
        QVERIFY(m_first.driver()->click("codeContinue"));
        QVERIFY2(m_first.driver()->waitFor("connectButton"), "the first desktop never showed the approval");
        QVERIFY(m_first.driver()->waitFor("profileChoice0"));
        QVERIFY(m_first.driver()->textOf("approvalTitle").endsWith(" use this account?"));
        QVERIFY(m_first.driver()->waitForStill());
        m_first.shoot("approve-device");

        // The screens the second desktop opens from here belong to it.
        makeCurrent(m_second, m_secondApp);
        QVERIFY(m_first.driver()->click("connectButton"));
        QVERIFY2(m_first.driver()->waitFor("dialogAccept"), "the first desktop never confirmed");
        QCOMPARE(m_first.driver()->textOf("dialogTitle"), QStringLiteral("Device connected"));

        // The second desktop joins: the first's token, profile and favourite.
        QVERIFY2(m_second.at("/home"), "the second desktop did not open home");
        QCOMPARE(m_second.router()->depth(), 1);
        const std::optional<QString> joined =
            await(m_second.container()->secureStoreProvider()->deviceToken());
        QVERIFY(joined && !joined->isEmpty() && *joined != *ownToken);
        const QList<IptvProfileModel> profiles =
            await(m_second.container()->profilesRepositoryProvider()->list());
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().uuid, family.uuid);
        QCOMPARE(m_second.container()->activeProfileProvider()->value(), family.uuid);
        QVERIFY(spinUntil([&] { return favourites(m_second, family.uuid).contains("first-fav"); }));
        QVERIFY(m_second.driver()->waitFor("channelCard", 30000));
        QVERIFY(m_second.driver()->waitForStill());
        m_second.shoot("joined-home");

        makeCurrent(m_first, m_firstApp);
        m_first.shoot("device-connected");
        QVERIFY(m_first.driver()->click("dialogAccept"));
        QVERIFY(m_first.at("/home"));

        // A favourite added on either shows on the other after a sync.
        await(m_second.container()->syncEngineProvider()->addFavorite(
            family.uuid, "channel", "second-fav", std::nullopt, QStringLiteral("Second's pick")));
        sync(m_second);
        sync(m_first);
        QCOMPARE(favourites(m_first, family.uuid), (QSet<QString>{"first-fav", "second-fav"}));
        await(m_first.container()->syncEngineProvider()->addFavorite(
            family.uuid, "channel", "third-fav", std::nullopt, QStringLiteral("Third pick")));
        sync(m_first);
        sync(m_second);
        QCOMPARE(favourites(m_second, family.uuid), (QSet<QString>{"first-fav", "second-fav", "third-fav"}));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestMediaServer> m_media;
    Server m_server;
    Client m_first;
    Client m_second;
    SolvaneApp* m_firstApp = nullptr;
    SolvaneApp* m_secondApp = nullptr;
};

int main(int argc, char* argv[]) {
    return runWindowTest<EndToEndDevices>(argc, argv);
}

#include "tst_e2e_devices.moc"
