#include "ScreenFixture.h"

#include "FakeKeyring.h"
#include "features/auth/BootstrapController.h"
#include "features/auth/WelcomeController.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/DeviceService.h"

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
