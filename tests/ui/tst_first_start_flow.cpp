// First start against the scripted service, through the real window: the welcome screen,
// adding an M3U profile, back to the welcome screen, "Skip for now", the home shell.

#include "FakeService.h"
#include "TestHelpers.h"
#include "WindowDriver.h"

#include "Launcher.h"
#include "ObservableValue.h"
#include "Router.h"
#include "ServiceContainer.h"
#include "core/database/SecureStore.h"
#include "core/theme/ThemeController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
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
// The visible item of that name, searched through the visual tree.
QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisible(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void typeText(QWindow* window, const char* text) {
    for (const char* c = text; *c; ++c) {
        QTest::keyClick(window, *c);
    }
}
} // namespace

class TestFirstStartFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void welcomeAddProfileSkipHome();
    void deleteAsksFirst();
    void startUpStops();

private:
    void shoot(const QString& name);
    QQuickItem* waitFor(const QString& name);
    QString textOf(const QString& name);
    void click(const QString& name);
    bool waitForPage(const QString& location);

    QTemporaryDir m_dir;
    FakeService m_fake;
    QJsonArray m_profiles;
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<MainWindow> m_main;
    QQuickWindow* m_window = nullptr;
};

void TestFirstStartFlow::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_fake.start(0, 3 * 60 * 1000));
    m_fake.on("POST", "/devices/register",
              FakeResponse::ok(QJsonObject{{"device_uuid", "dev"}, {"device_token", "dev-token"}}));
    m_fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/profiles", [this](const RecordedRequest&) { return FakeResponse::ok(m_profiles); });
    m_fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    m_fake.on("POST", "/profiles", [this](const RecordedRequest& r) {
        const QJsonObject sent = r.json().toObject();
        const QJsonObject created{{"uuid", "p-1"}, {"name", sent.value("name")}, {"type", sent.value("type")},
                                  {"is_default", sent.value("is_default")}};
        m_profiles.append(created);
        return FakeResponse::ok(created);
    });

    ContainerOptions options;
    options.databasePath = m_dir.filePath("solvane.sqlite");
    options.apiBaseUrl = m_fake.baseUrl();
    options.keyStore = TokenProtector::KeyStore::FileOnly;
    options.themeAnimationMs = 0;
    m_container = std::make_unique<ServiceContainer>(options);
    ServiceContainer::setCurrent(m_container.get());
    m_container->localeProvider()->setValue("en");
    m_main = std::make_unique<MainWindow>(m_container.get());
    m_window = m_main->load();
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_container->routerProvider()->go("/");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestFirstStartFlow::cleanupTestCase() {
    m_main.reset();
    m_container.reset();
    m_fake.stop();
}

QQuickItem* TestFirstStartFlow::waitFor(const QString& name) {
    QQuickItem* item = nullptr;
    spinUntil([&] {
        item = findVisible(m_window->contentItem(), name);
        return item != nullptr;
    });
    return item;
}

QString TestFirstStartFlow::textOf(const QString& name) {
    QQuickItem* item = waitFor(name);
    return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
}

void TestFirstStartFlow::click(const QString& name) {
    QQuickItem* item = waitFor(name);
    QVERIFY2(item, qPrintable(name + " is not shown"));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

bool TestFirstStartFlow::waitForPage(const QString& location) {
    Router* router = m_container->routerProvider();
    if (!spinUntil([&] { return router->location() == location; }, 15000)) {
        qWarning() << "still on" << router->location() << "instead of" << location;
        return false;
    }
    // Let the page's transition end before touching it.
    QQuickItem* stack = findVisible(m_window->contentItem(), QStringLiteral("pageStack"));
    return stack && spinUntil([&] { return !stack->property("busy").toBool(); });
}

void TestFirstStartFlow::welcomeAddProfileSkipHome() {
    // First start: registration, then no profile yet.
    QVERIFY(waitForPage("/welcome"));
    QCOMPARE(m_fake.count("POST", "/devices/register"), 1);
    QCOMPARE(textOf("welcomeTitle"), QStringLiteral("Welcome to Solvane"));
    QVERIFY(waitFor("tileXtream"));
    QVERIFY(waitFor("tileM3u"));
    QVERIFY(!findVisible(m_window->contentItem(), "tileScanWithPhone"));
    QVERIFY(waitFor("skipButton"));
    shoot("welcome");

    // Add an M3U profile.
    click("tileM3u");
    QVERIFY(waitForPage("/profiles/add"));
    QVERIFY(waitFor("serverField")); // the first tab is selected
    click("tab1");
    QVERIFY(waitFor("m3uField"));
    QVERIFY(!findVisible(m_window->contentItem(), "serverField"));
    click("nameField");
    typeText(m_window, "  Family list ");
    click("m3uField");
    typeText(m_window, "http://lists.example/family.m3u");
    QCOMPARE(textOf("saveButton"), QStringLiteral("Save & Import"));
    shoot("add-profile-m3u");
    click("saveButton");

    // Closed after the creation, back on the welcome screen, unchanged.
    QVERIFY(waitForPage("/welcome"));
    QCOMPARE(m_container->routerProvider()->depth(), 1);
    const QList<RecordedRequest> creates = m_fake.requests("POST", "/profiles");
    QCOMPARE(creates.size(), 1);
    QCOMPARE(creates.first().body, QByteArray("{\"name\":\"Family list\",\"type\":\"m3u_url\","
                                              "\"m3u_url\":\"http://lists.example/family.m3u\",\"is_default\":true}"));
    QCOMPARE(textOf("messageBar"), QStringLiteral("Profile added — importing your playlist in the background."));
    QVERIFY(waitFor("tileM3u"));

    // Skip to the home shell, which takes the new profile as the active one.
    click("skipButton");
    QVERIFY(waitForPage("/home"));
    QCOMPARE(m_container->routerProvider()->depth(), 1);
    QVERIFY(waitFor("navigationRail"));
    QVERIFY(!findVisible(m_window->contentItem(), "bottomBar"));
    QVERIFY(waitFor("tab_home"));
    QVERIFY(spinUntil([&] { return m_container->activeProfileProvider()->value() == QLatin1String("p-1"); }));
    shoot("home");

    // Narrow window: bars instead of the rail, the same tab still selected.
    click("railTab2");
    QVERIFY(waitFor("tab_movies"));
    m_window->setMinimumSize(QSize(1, 1));
    m_window->resize(700, 600);
    QVERIFY(waitFor("bottomBar"));
    QVERIFY(!findVisible(m_window->contentItem(), "navigationRail"));
    QCOMPARE(textOf("topBarTitle"), QStringLiteral("Movies"));
    QVERIFY(waitFor("tab_movies"));
    QVERIFY(!findVisible(m_window->contentItem(), "railLocalMedia"));
}

// A profile card's Delete opens the confirmation dialog; Cancel sends nothing, Delete does.
void TestFirstStartFlow::deleteAsksFirst() {
    m_window->resize(1280, 800);
    m_fake.on("DELETE", "/profiles/p-1", [this](const RecordedRequest&) {
        m_profiles = QJsonArray();
        return FakeResponse::ok();
    });
    m_container->routerProvider()->go("/profiles");
    QVERIFY(waitForPage("/profiles"));
    QCOMPARE(textOf("profileName"), QStringLiteral("Family list"));
    QCOMPARE(textOf("typeLabel"), QStringLiteral("M3U URL"));
    QVERIFY(!findVisible(m_window->contentItem(), "setDefaultButton")); // it is the default
    shoot("profiles");

    click("deleteButton");
    QCOMPARE(textOf("dialogTitle"), QStringLiteral("Delete profile?"));
    QCOMPARE(textOf("dialogText"), QStringLiteral("This removes \"Family list\" and its cached content. "
                                                  "Cloud favorites remain in your account."));
    shoot("delete-dialog");
    click("dialogReject");
    QVERIFY(spinUntil([&] { return !findVisible(m_window->contentItem(), "dialogTitle"); }));
    QCOMPARE(m_fake.count("DELETE", "/profiles/p-1"), 0);

    click("deleteButton");
    click("dialogAccept");
    QVERIFY(waitFor("profilesEmpty"));
    QCOMPARE(textOf("emptyAddButton"), QStringLiteral("Add IPTV Profile"));
    QCOMPARE(m_fake.count("DELETE", "/profiles/p-1"), 1);
    // The dialog's closing transition may still run on a loaded machine; let it end.
    QVERIFY(spinUntil([&] { return !findVisible(m_window->contentItem(), "dialogTitle"); }));
    shoot("profiles-empty");
}

// Start-up without the service, then under maintenance, then with a mandatory update.
void TestFirstStartFlow::startUpStops() {
    await(m_container->secureStoreProvider()->setDeviceToken(std::nullopt));
    m_fake.on("POST", "/devices/register", FakeResponse::drop());
    m_container->routerProvider()->go("/");
    QVERIFY(waitForPage("/"));
    QVERIFY(spinUntil([&] { return textOf("bootStatus") == QLatin1String("Could not reach Solvane. Check your connection."); }));
    QVERIFY(!findVisible(m_window->contentItem(), "bootSpinner"));
    QCOMPARE(textOf("productName"), QStringLiteral("Solvane"));
    shoot("bootstrap-failed");

    m_fake.on("POST", "/devices/register",
              FakeResponse::ok(QJsonObject{{"device_uuid", "dev"}, {"device_token", "dev-token"}}));
    m_fake.on("GET", "/config", FakeResponse::ok(QJsonObject{{"maintenance", QJsonObject{{"enabled", true}}}}));
    click("retryButton");
    QVERIFY(spinUntil([&] { return textOf("dialogTitle") == QLatin1String("Under maintenance"); }));
    QCOMPARE(textOf("dialogText"), QStringLiteral("Solvane is temporarily under maintenance."));
    QCOMPARE(textOf("bootStatus"), QStringLiteral("Preparing your device…"));
    QVERIFY(waitFor("bootSpinner"));
    // Neither Escape nor a tap outside closes it.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(200);
    QVERIFY(waitFor("dialogTitle"));
    shoot("maintenance");

    m_fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    m_fake.on("GET", "/app/version",
              FakeResponse::ok(QJsonObject{{"latest_version", "2.4.0"}, {"latest_build", 240}, {"update_available", true},
                                           {"mandatory", true}, {"release_notes", "Faster channel switching."}}));
    click("dialogAccept"); // "Retry": start-up again from its first step
    QVERIFY(spinUntil([&] { return textOf("dialogTitle") == QLatin1String("Update required"); }));
    QCOMPARE(textOf("versionLine"), QStringLiteral("Version 2.4.0 (build 240)"));
    QCOMPARE(textOf("releaseNotes"), QStringLiteral("Faster channel switching."));
    QVERIFY(!findVisible(m_window->contentItem(), "laterButton"));
    QVERIFY(!findVisible(m_window->contentItem(), "dragHandle"));
    shoot("update-required");
    QCOMPARE(m_container->routerProvider()->location(), QStringLiteral("/"));
}

// With SOLVANE_SHOT_DIR set, the window at interesting moments is written there as PNG, at
// two sizes, in a dark and the light style, in English and Arabic.
void TestFirstStartFlow::shoot(const QString& name) {
    WindowDriver(m_window).shootVariants(name, [this](const QString& style, const QString& language) {
        m_container->themeControllerProvider()->chooseTheme(style);
        m_container->localeProvider()->setValue(language);
    });
}

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    solvane::prepareProcess();
    TestFirstStartFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_first_start_flow.moc"
