#include "app/Features.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/FeatureRegistration.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/Style.h"
#include "ui/style/ThemeController.h"

#include "ClientFixture.h"
#include "FakeService.h"
#include "FakeSyncState.h"
#include "TestHelpers.h"
#include "lib/core/sync/SyncEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace solvane;

class ShellTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    ContainerOptions options(const QString& name) {
        ContainerOptions o;
        o.databasePath = m_dir.filePath(name + "/solvane.sqlite");
        o.keyStore = TokenProtector::KeyStore::FileOnly;
        o.themeAnimationMs = 0;
        return o;
    }

private slots:
    // The program's rows, as the launcher registers them; a second registration changes nothing.
    void initTestCase() {
        registerFeatures();
        registerFeatures();
    }

    void routeTable_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("params");
        const QVariantMap none;
        QTest::newRow("root") << "/"
                              << "BootstrapScreen" << none;
        QTest::newRow("welcome") << "/welcome"
                                 << "WelcomeScreen" << none;
        QTest::newRow("home") << "/home"
                              << "HomeShell" << none;
        QTest::newRow("profiles") << "/profiles"
                                  << "ProfilesScreen" << none;
        QTest::newRow("add profile") << "/profiles/add"
                                     << "AddProfileScreen" << none;
        QTest::newRow("player") << "/player"
                                << "PlayerScreen" << none;
        QTest::newRow("pairing") << "/pairing"
                                 << "TvPairingScreen" << none;
        QTest::newRow("pair token") << "/pair/AB12-cd"
                                    << "MobilePairScreen" << QVariantMap{{"token", "AB12-cd"}};
        QTest::newRow("pair encoded token") << "/pair/a%20b"
                                            << "MobilePairScreen" << QVariantMap{{"token", "a b"}};
        QTest::newRow("settings") << "/settings"
                                  << "SettingsScreen" << none;
        QTest::newRow("search") << "/search"
                                << "SearchScreen" << none;
        QTest::newRow("search with query") << "/search?kind=series"
                                           << "SearchScreen" << none;
        QTest::newRow("local") << "/local"
                               << "LocalMediaScreen" << none;
        QTest::newRow("notifications") << "/notifications"
                                       << "NotificationsScreen" << none;
        QTest::newRow("pair without token") << "/pair/"
                                            << "" << none;
        QTest::newRow("pair alone: the code is typed in") << "/pair"
                                                          << "MobilePairScreen" << none;
        QTest::newRow("unknown") << "/nowhere"
                                 << "" << none;
        QTest::newRow("nested unknown") << "/home/extra"
                                        << "" << none;
    }
    void routeTable() {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, params);
        const RouteMatch m = Router::match(location);
        QCOMPARE(m.matched, !screen.isEmpty());
        QCOMPARE(m.screen, screen);
        QCOMPARE(m.params, params);
        if (!m.matched) {
            QVERIFY(Router::pageFor(m).toString().endsWith("NotFoundPage.qml"));
        }
    }

    void goReplacesAndPushStacks() {
        Router router;
        QSignalSpy replaced(&router, &Router::pageReplacedAll);
        QSignalSpy pushed(&router, &Router::pagePushed);
        router.go("/");
        router.push("/profiles");
        router.push("/player", QVariantMap{{"itemType", "movie"}});
        QCOMPARE(router.depth(), 3);
        QCOMPARE(router.stack().last().extra.toMap().value("itemType").toString(), QString("movie"));
        const RouteMatch player = Router::match("/player");
        QCOMPARE(Router::pagePropertiesFor(player, QVariantMap{{"itemType", "movie"}}).contains("extra"),
                 !Router::pageFor(player).toString().endsWith("PlaceholderPage.qml"));
        QVERIFY(router.back());
        QCOMPARE(router.location(), QString("/profiles"));
        router.go("/home");
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.screen(), QString("HomeShell"));
        QVERIFY(!router.back()); // nothing below the only page
        QCOMPARE(replaced.size(), 2);
        router.push("/pair/xyz");
        QCOMPARE(router.stack().last().match.params.value("token").toString(), QString("xyz"));
    }

    // A page without a route of its own keeps the location below it; back returns there.
    void pushViewWithoutARoute() {
        Router router;
        QSignalSpy pushed(&router, &Router::pagePushed);
        router.go("/home");
        router.pushView("SeriesDetailScreen", QVariantMap{{"seriesId", 7}});
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.location(), QString("/home"));
        QCOMPARE(router.screen(), QString("SeriesDetailScreen"));
        QCOMPARE(pushed.last().at(0).toUrl(),
                 QUrl("qrc:/Solvane/Features/SeriesDetail/SeriesDetailScreen.qml"));
        QCOMPARE(pushed.last().at(1).toMap().value("extra").toMap().value("seriesId").toInt(), 7);
        QVERIFY(router.back());
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.screen(), QString("HomeShell"));

        router.pushView("NoSuchScreen");
        QVERIFY(pushed.last().at(0).toUrl().toString().endsWith("NotFoundPage.qml"));
    }

    // Every view a feature names is in the resources: no route shows the placeholder, each
    // home tab and each dialog kind of a feature's own has its view.
    void everyRegisteredViewExists() {
        QCOMPARE(Router::routes().size(), 15);
        for (const Router::Route& route : Router::routes()) {
            const RouteMatch m = Router::match(QString(route.pattern).replace(":token", "t"));
            QCOMPARE(Router::pageFor(m), route.page);
        }
        QStringList tabs;
        for (const HomeTab& tab : FeatureRegistration::homeTabs()) {
            tabs << tab.key;
            QVERIFY2(QFile::exists(":" + tab.source.path()), qPrintable(tab.key));
        }
        QCOMPARE(tabs, (QStringList{"home", "live_tv", "movies", "series"}));
        for (const char* kind : {"maintenance", "update", "movie", "seriesSyncPending", "seriesDetail",
                                 "notification", "programme", "stylePicker", "languagePicker"}) {
            const QUrl view = DialogRequest::viewFor(kind);
            QVERIFY2(view.scheme() == "qrc" && QFile::exists(":" + view.path()), kind);
        }
    }

    void textScaleIsClamped_data() {
        QTest::addColumn<qreal>("system");
        QTest::addColumn<qreal>("shown");
        QTest::newRow("large") << 2.0 << 1.2;
        QTest::newRow("small") << 0.5 << 0.9;
        QTest::newRow("normal") << 1.0 << 1.0;
        QTest::newRow("inside") << 1.1 << 1.1;
    }
    void textScaleIsClamped() {
        QFETCH(qreal, system);
        QFETCH(qreal, shown);
        QCOMPARE(SolvaneApp::clampTextScale(system), shown);
    }

    // The scale follows the window's screen: a change of its DPI, and the window moving to a
    // screen (here the same one again, whose DPI is read afresh).
    void textScaleFollowsTheWindowsScreen() {
        ServiceContainer container(options("scale"));
        SolvaneApp app(&container);
        QWindow window;
        app.followScreenOf(&window);
        QScreen* screen = window.screen();
        QVERIFY(screen);
        const qreal own = SolvaneApp::clampTextScale(screen->logicalDotsPerInch() / 96.0);
        QCOMPARE(app.textScale(), own);
        emit screen->logicalDotsPerInchChanged(144);
        QCOMPARE(app.textScale(), 1.2);
        QCOMPARE(Style::instance()->textScale(), 1.2);
        emit window.screenChanged(screen);
        QCOMPARE(app.textScale(), own);
    }

    void providersAreLazyAndShared() {
        ServiceContainer container(options("lazy"));
        QVERIFY(container.createdServices().isEmpty());
        SecureStore* store = container.secureStoreProvider();
        // Reading the secure store creates what it stands on, in dependency order.
        QCOMPARE(container.createdServices(), QStringList({"database", "tokenProtector", "secureStore"}));
        QCOMPARE(container.secureStoreProvider(), store);
        QCOMPARE(container.databaseProvider(), store->database());
        QCOMPARE(container.routerProvider(), container.routerProvider());
        QCOMPARE(container.themeControllerProvider(), container.themeControllerProvider());
        QVERIFY(!container.activeProfileProvider()->isSet());
        QVERIFY(!container.localeProvider()->isSet());
    }

    void tearDownRunsInReverse() {
        QStringList order;
        AppDatabase* db = nullptr;
        {
            ServiceContainer container(options("teardown"));
            connect(&container, &ServiceContainer::tornDown, this,
                    [&order](const QString& n) { order << n; });
            db = container.databaseProvider();
            container.secureStoreProvider();
            container.routerProvider();
            test::await(db->setSetting("k", "v"));
        }
        QCOMPARE(order, QStringList({"router", "secureStore", "tokenProtector", "database"}));
        // The database was closed before it went: its file is complete and reopens cleanly.
        AppDatabase again(m_dir.filePath("teardown/solvane.sqlite"));
        QCOMPARE(test::await(again.getSetting("k")), std::optional<QString>("v"));
    }

    void quittingLetsTheRunningFlushFinish_data() {
        QTest::addColumn<bool>("answered"); // whether the service answers the push at all
        QTest::newRow("push answered a little later") << true;
        QTest::newRow("push never answered") << false;
    }
    // On quit, a flush in flight ends while every service still exists; tear-down itself
    // then runs no event loop of its own.
    void quittingLetsTheRunningFlushFinish() {
        QFETCH(bool, answered);
        test::FakeService fake;
        QVERIFY(fake.start());
        test::FakeSyncState state;
        state.install(fake);
        if (answered) {
            fake.on("POST", "/sync", test::FakeResponse::ok(QJsonObject{{"sync_version", 1}}).delayed(100));
        } else {
            fake.on("POST", "/sync", test::FakeResponse::noAnswer());
        }
        ContainerOptions o = options(answered ? "quit-answered" : "quit-silent");
        o.apiBaseUrl = fake.baseUrl();
        o.timings = test::fastTimings();
        o.timings.exitFlushWait = std::chrono::milliseconds(answered ? 5000 : 200);
        auto container = std::make_unique<ServiceContainer>(o);
        test::await(container->secureStoreProvider()->setDeviceToken(QStringLiteral("tok")));
        SyncEngine* engine = container->syncEngineProvider();
        test::await(engine->enqueue("favorite", "delete", R"({"item_ref":"a"})"));
        QVERIFY(test::spinUntil([&] { return fake.count("POST", "/sync") == 1; }));
        QVERIFY(engine->isBusy());

        container->prepareForExit();
        QVERIFY(!engine->isBusy());
        const int left =
            test::await(container->databaseProvider()->execute("SELECT id FROM sync_queue")).rows.size();
        QCOMPARE(left, answered ? 0 : 1); // unanswered: it goes with the next start

        bool loopRan = false;
        QObject sentinel; // the zero timer dies with it, whatever happens
        QTimer::singleShot(0, &sentinel, [&loopRan] { loopRan = true; });
        container.reset();
        QVERIFY(!loopRan);
    }

    void languageFollowsTheChoice() {
        ServiceContainer container(options("lang"));
        SolvaneApp app(&container);
        QCOMPARE(app.language(), QString("en")); // the test machine runs in C/English
        QSignalSpy changed(&app, &SolvaneApp::languageChanged);
        container.localeProvider()->setValue("ar");
        QCOMPARE(app.language(), QString("ar"));
        QVERIFY(app.rightToLeft());
        QCOMPARE(app.t("home"), QString::fromUtf8("الرئيسية"));
        container.localeProvider()->setValue("fr");
        QCOMPARE(app.language(), QString("en"));
        QCOMPARE(app.t("home"), QString("Home"));
        QCOMPARE(changed.size(), 2);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shell.moc"
