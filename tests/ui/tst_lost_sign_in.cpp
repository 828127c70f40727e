// A start whose saved sign-in cannot be opened, through the real window against the scripted
// service, on a computer without a keyring (the key file beside the database): the key file is
// deleted between two starts. Start-up says so and offers its three ways on; starting fresh
// asks first, the keyring is asked again, and connecting from another device pairs through a
// guest device and lands on home signed in to the approving account.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/auth/BootstrapController.h"
#include "lib/core/database/SecureStore.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class TestLostSignIn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fake.start(0, 3 * 60 * 1000));
        scriptStartUp(m_fake);
        m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    }
    void cleanupTestCase() {
        m_client.close();
        m_fake.stop();
    }

    void lostKeyFileOffersThreeWays() {
        // The first start registers and seals its token with a key file.
        UiClient::Open first;
        first.location = QStringLiteral("/");
        QVERIFY(m_client.open(m_dir, m_fake, first));
        QVERIFY(m_client.waitForPage("/welcome"));
        m_client.close();
        QVERIFY(QFile::remove(m_dir.filePath("solvane.key")));

        // The next start cannot open it.
        QVERIFY(m_client.open(m_dir, m_fake, first));
        WindowDriver* d = m_client.driver();
        QVERIFY(d->waitFor("lostChoices"));
        QCOMPARE(d->textOf("lostTitle"), QStringLiteral("Your sign-in cannot be opened"));
        QCOMPARE(d->textOf("bootStatus"),
                 BootstrapController::statusText(BootstrapController::Status::KeyMissing));
        QVERIFY(!d->find("retryButton"));
        QVERIFY(!d->find("bootSpinner"));
        QVERIFY(d->find("connectAgainButton") && d->find("keyringAgainButton") &&
                d->find("startFreshButton"));
        QVERIFY(d->waitForStill());
        m_client.shoot("lost-sign-in");

        // Starting fresh asks first; "Cancel" changes nothing.
        QVERIFY(d->click("startFreshButton"));
        QVERIFY(d->waitFor("dialogAccept"));
        QCOMPARE(d->textOf("dialogTitle"), QStringLiteral("Start fresh?"));
        QVERIFY(d->textOf("dialogText").contains("stay with your old account"));
        QVERIFY(d->waitForStill());
        m_client.shoot("lost-sign-in-start-fresh");
        QVERIFY(d->click("dialogReject"));
        QVERIFY(spinUntil([&] { return !d->find("dialogAccept"); }));
        QVERIFY(d->find("lostChoices"));

        // The keyring (here the key file) is asked again: still gone, the same words.
        QVERIFY(d->click("keyringAgainButton"));
        QVERIFY(d->waitFor("lostChoices"));
        QCOMPARE(d->textOf("bootStatus"),
                 BootstrapController::statusText(BootstrapController::Status::KeyMissing));
        QCOMPARE(m_fake.count("POST", "/devices/register"), 1);

        // Connecting from another device: a guest pairs, the other device approves.
        m_fake.on("POST", "/devices/register",
                  FakeResponse::ok(QJsonObject{{"device_uuid", "guest"}, {"device_token", "guest-token"}}));
        m_fake.on("POST", "/pairing/create",
                  FakeResponse::ok(QJsonObject{
                      {"token", "tok-1"},
                      {"code", "ABC234"},
                      {"qr_url", m_fake.baseUrl().toString() + "/pair/tok-1"},
                      {"expires_at", QDateTime::currentDateTimeUtc().addSecs(300).toString(Qt::ISODate)}}));
        bool approved = false;
        m_fake.on("GET", "/pairing/status", [&](const RecordedRequest&) {
            return FakeResponse::ok(
                approved ? QJsonObject{{"status", "completed"}, {"device_token", "joined-token"}}
                         : QJsonObject{{"status", "pending"}});
        });
        m_fake.on("DELETE", "/devices/guest", FakeResponse::ok(QJsonObject{{"revoked", true}}));
        QVERIFY(d->click("connectAgainButton"));
        QVERIFY(m_client.waitForPage("/pairing"));
        QVERIFY(d->waitFor("qrCode"));
        QCOMPARE(d->textOf("pairingCode"), QStringLiteral("ABC234"));
        QVERIFY(d->waitForStill());
        m_client.shoot("pairing-recovering");
        QVERIFY(spinUntil([&] { return m_fake.count("GET", "/pairing/status") >= 1; }));
        QCOMPARE(m_fake.requests("POST", "/pairing/create").first().header("Authorization"),
                 QByteArray("Bearer guest-token"));

        approved = true;
        QVERIFY(m_client.waitForPage("/home"));
        QCOMPARE(m_client.router()->depth(), 1);
        QCOMPARE(await(m_client.container()->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("joined-token"));
        QVERIFY(spinUntil([&] { return m_fake.count("DELETE", "/devices/guest") == 1; }));
    }

private:
    QTemporaryDir m_dir;
    FakeService m_fake;
    UiClient m_client;
};

int main(int argc, char* argv[]) {
    return runWindowTest<TestLostSignIn>(argc, argv);
}

#include "tst_lost_sign_in.moc"
