#include "ScreenFixture.h"

#include "FakeKeyring.h"
#include "features/auth/BootstrapController.h"
#include "features/auth/WelcomeController.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/DeviceService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
FakeResponse registered() {
    return FakeResponse::ok(QJsonObject{{"device_uuid", "dev-uuid"}, {"device_token", "dev-token"}});
}
QJsonObject profile(const QString& uuid) {
    return QJsonObject{{"uuid", uuid}, {"name", uuid}};
}

// How a stored sign-in is lost between two starts.
enum class Loss { KeyringLocked, KeyringReset, KeyFileDeleted };

// An earlier start registered and sealed its token; `loss` then happens, and the fixture's
// container is the next start's. The keyring, when the key was kept in one, is returned.
std::shared_ptr<FakeKeyring> loseSignIn(ScreenFixture& f, Loss loss,
                                        std::chrono::milliseconds keyringRetry = std::chrono::hours(1)) {
    std::shared_ptr<FakeKeyring> keyring;
    if (loss != Loss::KeyFileDeleted) {
        keyring = std::make_shared<FakeKeyring>();
        f.container->tokenProtectorProvider()->useKeyring(keyring);
    }
    f.storeDeviceToken();
    ContainerOptions options = f.container->options();
    options.timings.keyringRetry = keyringRetry;
    f.container = std::make_unique<ServiceContainer>(options);
    if (keyring) {
        f.container->tokenProtectorProvider()->useKeyring(keyring);
    }
    switch (loss) {
    case Loss::KeyringLocked:
        keyring->available = false;
        break;
    case Loss::KeyringReset:
        keyring->secret.clear();
        break;
    case Loss::KeyFileDeleted:
        QFile::remove(f.dir.filePath("solvane.key"));
        break;
    }
    f.fake.on("POST", "/devices/register",
              FakeResponse::ok(QJsonObject{{"device_uuid", "dev-new"}, {"device_token", "fresh-token"}}));
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject()));
    return keyring;
}

// The status lines a controller went through, the initial one first.
struct Statuses {
    explicit Statuses(BootstrapController* c) : lines{c->status()} {
        QObject::connect(c, &BootstrapController::stateChanged, c, [this, c] {
            if (lines.last() != c->status()) {
                lines.append(c->status());
            }
        });
    }
    QStringList lines;
};
} // namespace

class TestBootstrap : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }
    void firstStartOfflineThenRetry();
    void statusFollowsTheLanguage();
    void storedTokenStartsOffline();
    void routesByProfiles_data();
    void routesByProfiles();
    void maintenanceStopsAndRetryRunsAgain();
    void mandatoryUpdateStops();
    void closedScreenDoesNotRoute();
    void lockedKeyringWaitsInsteadOfRegistering();
    void lostSignInSaysWhyAndNeverRegisters_data();
    void lostSignInSaysWhyAndNeverRegisters();
    void lostSignInTryTheKeyringAgain();
    void lostSignInStartFreshAsksFirst();
    void lostSignInConnectFromAnotherDevice();
    void staleDeviceTokenRegistersOnce_data();
    void staleDeviceTokenRegistersOnce();
    void welcomeActions();
    void failureSaysWhatFailed();
};

void TestBootstrap::firstStartOfflineThenRetry() {
    ScreenFixture f;
    f.fake.on("POST", "/devices/register", FakeResponse::drop());
    BootstrapController boot(f.container.get());
    Statuses statuses(&boot);
    QCOMPARE(boot.status(), QStringLiteral("Starting…"));
    QVERIFY(!boot.failed());

    boot.start();
    QVERIFY(spinUntil([&] { return boot.failed(); }));
    QCOMPARE(statuses.lines, (QStringList{"Starting…", "Preparing your device…",
                                          "Could not reach Solvane. Check your connection."}));
    QCOMPARE(f.fake.count("GET", "/config"), 0); // the sequence ended at the registration
    QCOMPARE(f.router()->depth(), 0);

    // The network is back.
    f.fake.on("POST", "/devices/register", registered());
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    QPointer<BootstrapController> alive(&boot);
    boot.retry();
    QCOMPARE(boot.status(), QStringLiteral("Retrying…"));
    QVERIFY(!boot.failed());
    QVERIFY(spinUntil([&] { return f.router()->depth() == 1; }));
    QCOMPARE(f.router()->location(), QStringLiteral("/welcome"));
    QCOMPARE(statuses.lines.mid(3), (QStringList{"Retrying…", "Preparing your device…"}));
}

void TestBootstrap::statusFollowsTheLanguage() {
    ScreenFixture f;
    f.fake.on("POST", "/devices/register", FakeResponse::drop());
    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return boot.failed(); }));
    QSignalSpy changed(&boot, &BootstrapController::stateChanged);

    Translations::instance()->use(QStringLiteral("ar"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(boot.status(), QStringLiteral("تعذّر الوصول إلى سولفان. تحقّق من اتصالك."));
    QVERIFY(boot.failed());

    Translations::instance()->use(QStringLiteral("en"));
    QCOMPARE(boot.status(), QStringLiteral("Could not reach Solvane. Check your connection."));
}

void TestBootstrap::storedTokenStartsOffline() {
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.setFallback([](const RecordedRequest&) { return FakeResponse::drop(); });
    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return f.router()->depth() == 1; }));
    QCOMPARE(f.router()->location(), QStringLiteral("/welcome"));
    QVERIFY(!boot.failed());
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);
    // The fake records a dropped request on its own turn of the event loop. (Later requests
    // may share a connection the fake has already closed and never reach it, so only the
    // first one is counted.)
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/config") >= 1; }));
}

void TestBootstrap::routesByProfiles_data() {
    QTest::addColumn<int>("profiles"); // -1: the query fails
    QTest::addColumn<QString>("destination");
    QTest::newRow("none") << 0 << "/welcome";
    QTest::newRow("one") << 1 << "/home";
    QTest::newRow("two") << 2 << "/home";
    QTest::newRow("query fails") << -1 << "/welcome";
}

void TestBootstrap::routesByProfiles() {
    QFETCH(int, profiles);
    QFETCH(QString, destination);
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", true}}));
    // The sync flush never finishes here: start-up must not wait for it.
    f.fake.on("GET", "/sync", FakeResponse::noAnswer());
    if (profiles < 0) {
        f.fake.on("GET", "/profiles", FakeResponse::error(500, "ERROR", "Broken"));
    } else {
        QJsonArray list;
        for (int i = 0; i < profiles; ++i) {
            list.append(profile(QStringLiteral("p%1").arg(i)));
        }
        f.fake.on("GET", "/profiles", FakeResponse::ok(list));
    }
    f.router()->push(QStringLiteral("/settings")); // going replaces whatever is there
    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return f.router()->location() == destination; }));
    QCOMPARE(f.router()->depth(), 1);
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/sync") == 1; }));
    QVERIFY(f.container->syncEngineProvider()->isBusy());
}

void TestBootstrap::maintenanceStopsAndRetryRunsAgain() {
    ScreenFixture f;
    f.fake.on("POST", "/devices/register", registered());
    f.fake.on("GET", "/config",
              FakeResponse::ok(QJsonObject{{"maintenance", QJsonObject{{"enabled", true}}}}));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p")}));
    BootstrapController boot(f.container.get());
    ScreenRecorder screen(&boot);
    Statuses statuses(&boot);
    boot.start();
    QVERIFY(spinUntil([&] { return !screen.dialogs.isEmpty(); }));
    QCOMPARE(screen.dialogs.first()->kind(), QStringLiteral("maintenance"));
    QCOMPARE(screen.dialogs.first()->text(), QStringLiteral("Solvane is temporarily under maintenance."));
    QVERIFY(spinUntil([&] { return f.settled(); }));
    // Behind the dialog: still preparing, spinner shown, nothing else asked for.
    QCOMPARE(boot.status(), QStringLiteral("Preparing your device…"));
    QVERIFY(!boot.failed());
    QCOMPARE(f.fake.count("GET", "/app/version"), 0);
    QCOMPARE(f.fake.count("GET", "/profiles"), 0);
    QCOMPARE(f.router()->depth(), 0);

    // Maintenance is over; "Retry" runs start-up again from its first step.
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    screen.dialogs.first()->accept();
    QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/home"); }));
    QCOMPARE(f.fake.count("GET", "/config"), 2);
    QCOMPARE(statuses.lines,
             (QStringList{"Starting…", "Preparing your device…", "Retrying…", "Preparing your device…"}));
}

void TestBootstrap::mandatoryUpdateStops() {
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version",
              FakeResponse::ok(QJsonObject{{"update_available", true}, {"mandatory", true}}));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p")}));
    BootstrapController boot(f.container.get());
    ScreenRecorder screen(&boot);
    boot.start();
    QVERIFY(spinUntil([&] { return !screen.dialogs.isEmpty(); }));
    QCOMPARE(screen.dialogs.first()->title(), QStringLiteral("Update required"));
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(boot.status(), QStringLiteral("Preparing your device…"));
    QCOMPARE(f.fake.count("GET", "/profiles"), 0);
    QCOMPARE(f.router()->depth(), 0);
}

void TestBootstrap::closedScreenDoesNotRoute() {
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p")}).delayed(300));
    auto* boot = new BootstrapController(f.container.get());
    boot->start();
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == 1; }));
    delete boot;
    QVERIFY(spinUntil([&] { return f.settled(); })); // the list comes for nobody
    QCOMPARE(f.router()->depth(), 0);
}

void TestBootstrap::lockedKeyringWaitsInsteadOfRegistering() {
    ScreenFixture f;
    auto keyring = std::make_shared<FakeKeyring>();
    f.container->tokenProtectorProvider()->useKeyring(keyring);
    f.storeDeviceToken(); // an earlier start registered; its token is sealed with the keyring's key
    ContainerOptions options = f.container->options();
    options.timings.keyringRetry = std::chrono::milliseconds(30);
    f.container = std::make_unique<ServiceContainer>(options); // the next start
    keyring->available = false;
    f.container->tokenProtectorProvider()->useKeyring(keyring);
    f.fake.on("POST", "/devices/register", registered());
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject()));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p")}));

    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return boot.failed(); }));
    QCOMPARE(boot.status(), BootstrapController::statusText(BootstrapController::Status::KeyringLocked));
    QVERIFY(spinUntil([&] { return keyring->reads >= 3; })); // it keeps asking
    QCOMPARE(boot.status(), BootstrapController::statusText(BootstrapController::Status::KeyringLocked));
    QCOMPARE(f.router()->depth(), 0);

    keyring->available = true; // unlocked
    QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/home"); }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);
    QCOMPARE(f.fake.requests("GET", "/profiles").first().header("Authorization"),
             QByteArray("Bearer device-token"));
}

void TestBootstrap::lostSignInSaysWhyAndNeverRegisters_data() {
    QTest::addColumn<int>("loss");
    QTest::addColumn<int>("status");
    QTest::newRow("keyring locked") << int(Loss::KeyringLocked)
                                    << int(BootstrapController::Status::KeyringLocked);
    QTest::newRow("keyring reset") << int(Loss::KeyringReset) << int(BootstrapController::Status::KeyMissing);
    QTest::newRow("key file deleted")
        << int(Loss::KeyFileDeleted) << int(BootstrapController::Status::KeyMissing);
}

// The words say what happened, the three ways on are offered, and nothing registers.
void TestBootstrap::lostSignInSaysWhyAndNeverRegisters() {
    QFETCH(int, loss);
    QFETCH(int, status);
    ScreenFixture f;
    loseSignIn(f, Loss(loss));
    BootstrapController boot(f.container.get());
    QVERIFY(!boot.signInLost());
    QCOMPARE(boot.lostTitle(), QString());
    boot.start();
    QVERIFY(spinUntil([&] { return boot.signInLost(); }));
    QCOMPARE(boot.status(), BootstrapController::statusText(BootstrapController::Status(status)));
    QCOMPARE(boot.lostTitle(), QStringLiteral("Your sign-in cannot be opened"));
    QVERIFY(boot.failed());
    QVERIFY(boot.waitsForKeyring()); // asked again quietly now and then
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);
    QCOMPARE(f.router()->depth(), 0);
    QVERIFY(await(f.container->secureStoreProvider()->read(SecureStore::deviceTokenKey)).has_value());
}

void TestBootstrap::lostSignInTryTheKeyringAgain() {
    ScreenFixture f;
    const auto keyring = loseSignIn(f, Loss::KeyringLocked);
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p")}));
    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return boot.signInLost(); }));

    // Still locked: the same words again.
    const int reads = keyring->reads;
    boot.retry();
    QVERIFY(!boot.signInLost());
    QCOMPARE(boot.status(), QStringLiteral("Retrying…"));
    QVERIFY(spinUntil([&] { return boot.signInLost() && keyring->reads > reads; }));

    keyring->available = true; // unlocked
    boot.retry();
    QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/home"); }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);
    QCOMPARE(f.fake.requests("GET", "/profiles").first().header("Authorization"),
             QByteArray("Bearer device-token"));
}

// Only once confirmed: the lost sign-in is given up and the device registers in a new account.
void TestBootstrap::lostSignInStartFreshAsksFirst() {
    ScreenFixture f;
    loseSignIn(f, Loss::KeyFileDeleted);
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    BootstrapController boot(f.container.get());
    ScreenRecorder screen(&boot);
    boot.start();
    QVERIFY(spinUntil([&] { return boot.signInLost(); }));

    boot.startFresh();
    QVERIFY(spinUntil([&] { return screen.dialogs.size() == 1; }));
    DialogRequest* question = screen.dialogs.first();
    QCOMPARE(question->title(), QStringLiteral("Start fresh?"));
    QVERIFY2(question->text().contains("favourites and progress on the service stay with your old account"),
             qPrintable(question->text()));
    QVERIFY(question->destructive());
    question->reject();
    QVERIFY(boot.signInLost());
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);

    boot.startFresh();
    QVERIFY(spinUntil([&] { return screen.dialogs.size() == 2; }));
    screen.dialogs.last()->accept();
    QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/welcome"); }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 1);
    QCOMPARE(f.fake.requests("POST", "/devices/register").first().header("Authorization"), QByteArray());
    QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()), std::optional<QString>("fresh-token"));
    QCOMPARE(await(f.container->secureStoreProvider()->deviceUuid()), std::optional<QString>("dev-new"));
    QCOMPARE(f.fake.requests("GET", "/profiles").first().header("Authorization"),
             QByteArray("Bearer fresh-token"));
}

void TestBootstrap::lostSignInConnectFromAnotherDevice() {
    ScreenFixture f;
    loseSignIn(f, Loss::KeyringReset);
    BootstrapController boot(f.container.get());
    boot.start();
    QVERIFY(spinUntil([&] { return boot.signInLost(); }));
    boot.connectFromAnotherDevice();
    QCOMPARE(f.router()->location(), QStringLiteral("/pairing"));
    QCOMPARE(f.router()->stack().last().extra.toMap().value("recovering").toBool(), true);
    QVERIFY(!boot.waitsForKeyring()); // no quiet retry takes the pairing away
    QCOMPARE(f.fake.count("POST", "/devices/register"), 0);
}

void TestBootstrap::staleDeviceTokenRegistersOnce_data() {
    QTest::addColumn<bool>("newTokenWorks");
    QTest::newRow("service data was reset") << true;
    QTest::newRow("new token refused as well") << false;
}

// A stored device token the service no longer knows: start-up registers again, once.
void TestBootstrap::staleDeviceTokenRegistersOnce() {
    QFETCH(bool, newTokenWorks);
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("POST", "/devices/register",
              FakeResponse::ok(QJsonObject{{"device_uuid", "dev-2"}, {"device_token", "fresh-token"}}));
    const auto gated = [newTokenWorks](FakeResponse answer) {
        return FakeService::Handler([answer, newTokenWorks](const RecordedRequest& r) {
            if (newTokenWorks && r.header("Authorization") == "Bearer fresh-token") {
                return answer;
            }
            return FakeResponse::error(401, "UNAUTHORIZED",
                                       "Your session is not valid. Please sign in again.");
        });
    };
    f.fake.on("GET", "/config", gated(FakeResponse::ok(QJsonObject())));
    f.fake.on("GET", "/app/version", gated(FakeResponse::ok(QJsonObject())));
    f.fake.on("GET", "/profiles", gated(FakeResponse::ok(QJsonArray{profile("p")})));
    BootstrapController boot(f.container.get());
    boot.start();
    const QString destination = newTokenWorks ? QStringLiteral("/home") : QStringLiteral("/welcome");
    QVERIFY(spinUntil([&] { return f.router()->location() == destination; }));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 1);
    QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()), std::optional<QString>("fresh-token"));
    QVERIFY(!boot.failed());
}

void TestBootstrap::welcomeActions() {
    ScreenFixture f;
    f.router()->go(QStringLiteral("/welcome"));
    WelcomeController welcome(f.container.get());
    QVERIFY(!welcome.showPairing()); // a desktop is no TV

    // Each card opens the form on its own tab, for the first profile.
    for (const QString& kind : {QStringLiteral("xtream"), QStringLiteral("m3u")}) {
        welcome.addProfile(kind);
        QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
        QCOMPARE(f.router()->depth(), 2);
        const QVariantMap extra = f.router()->stack().last().extra.toMap();
        QCOMPARE(extra.value("tab").toString(), kind);
        QCOMPARE(extra.value("firstRun").toBool(), true);
        f.router()->back();
    }

    welcome.skip();
    QCOMPARE(f.router()->location(), QStringLiteral("/home"));
    QCOMPARE(f.router()->depth(), 1);
}

QTEST_GUILESS_MAIN(TestBootstrap)
// Only an unreachable service is blamed on the connection; a refused answer, one that cannot
// be read, a refused address and this device's own data each say what failed.
void TestBootstrap::failureSaysWhatFailed() {
    struct Case {
        const char* name;
        FakeResponse answer;
        QString baseUrl; // empty: the fake's
        bool brokenDatabase;
        QString expected;
    };
    const QString network = QStringLiteral("Could not reach Solvane. Check your connection.");
    for (const Case& c :
         {Case{"unreachable", FakeResponse::drop(), {}, false, network},
          Case{"refused by the service",
               FakeResponse::error(503, "MAINTENANCE", "Down for repairs."),
               {},
               false,
               "Down for repairs."},
          Case{"unreadable answer",
               FakeResponse::ok(QJsonArray{1, 2}),
               {},
               false,
               "The service's answer could not be read."},
          Case{"refused address", registered(), "http://tv.example.org", false,
               "The service address must use https."},
          Case{"database", registered(), {}, true, BootstrapController::databaseFailedText()}}) {
        ScreenFixture f;
        ContainerOptions options = f.container->options();
        if (!c.baseUrl.isEmpty()) {
            options.apiBaseUrl = QUrl(c.baseUrl);
        }
        if (c.brokenDatabase) {
            options.databasePath = f.dir.path(); // a folder, not a database file
        }
        f.container = std::make_unique<ServiceContainer>(options);
        f.fake.on("POST", "/devices/register", c.answer);
        BootstrapController boot(f.container.get());
        boot.start();
        QVERIFY2(spinUntil([&] { return boot.failed(); }), c.name);
        QVERIFY2(boot.status() == c.expected, qPrintable(QString("%1: %2").arg(c.name, boot.status())));
    }
}

#include "tst_bootstrap.moc"
