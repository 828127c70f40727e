// First start against the scripted service, through the real window: the welcome screen,
// adding an M3U profile on the M3U tab, its import followed, then home with its channels.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "lib/core/database/SecureStore.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/ThemeController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class TestFirstStartFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void welcomeAddProfileSkipHome();
    void switcherAndEdit();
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
    UiClient m_client;
};

void TestFirstStartFlow::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_fake.start(0, 3 * 60 * 1000));
    scriptStartUp(m_fake);
    // Each question moves a new profile's import on: queued, running, done with its channels.
    m_fake.on("GET", "/profiles", [this](const RecordedRequest&) {
        for (qsizetype i = 0; i < m_profiles.size(); ++i) {
            QJsonObject p = m_profiles.at(i).toObject();
            const QString state = p.value("import").toObject().value("state").toString();
            if (state == "queued") {
                p.insert("import", QJsonObject{{"state", "running"}, {"entries", 900}});
            } else if (state == "running") {
                p.insert("import", QJsonObject{{"state", "done"}, {"message", "2 channels"}});
                p.insert("counts", QJsonObject{{"channels", 2}});
            }
            m_profiles[i] = p;
        }
        return FakeResponse::ok(m_profiles);
    });
    m_fake.on("GET", "/profiles/p-1/channels",
              FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "c1"}, {"name", "News One"}},
                                          QJsonObject{{"external_id", "c2"}, {"name", "Sport Two"}}},
                               QJsonObject{{"pagination", QJsonObject{{"last_page", 1}}}}));
    m_fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    m_fake.on("POST", "/profiles", [this](const RecordedRequest& r) {
        const QJsonObject sent = r.json().toObject();
        const QJsonObject created{{"uuid", "p-1"},
                                  {"name", sent.value("name")},
                                  {"type", sent.value("type")},
                                  {"m3u_url", sent.value("m3u_url")},
                                  {"is_default", sent.value("is_default")},
                                  {"import", QJsonObject{{"state", "queued"}}}};
        m_profiles.append(created);
        return FakeResponse::ok(created);
    });

    UiClient::Open how;
    how.location = QStringLiteral("/");
    QVERIFY(m_client.open(m_dir, m_fake, how));
}

void TestFirstStartFlow::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

namespace {
// The popup an item is shown in, or null.
QObject* popupOf(QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem")) {
            return item->parent();
        }
    }
    return nullptr;
}
} // namespace

QQuickItem* TestFirstStartFlow::waitFor(const QString& name) {
    return m_client.driver()->waitFor(name);
}

QString TestFirstStartFlow::textOf(const QString& name) {
    return m_client.driver()->textOf(name);
}

void TestFirstStartFlow::click(const QString& name) {
    QVERIFY2(m_client.driver()->click(name), qPrintable(name + " is not shown"));
}

bool TestFirstStartFlow::waitForPage(const QString& location) {
    return m_client.waitForPage(location);
}

void TestFirstStartFlow::welcomeAddProfileSkipHome() {
    // First start: registration, then no profile yet.
    QVERIFY(waitForPage("/welcome"));
    QCOMPARE(m_fake.count("POST", "/devices/register"), 1);
    QCOMPARE(textOf("welcomeTitle"), QStringLiteral("Welcome to Solvane"));
    QVERIFY(waitFor("tileXtream"));
    QVERIFY(waitFor("tileM3u"));
    QVERIFY(!m_client.driver()->find("tileScanWithPhone"));
    QVERIFY(waitFor("skipButton"));
    shoot("welcome");

    // The M3U card opens the form on its M3U tab.
    click("tileM3u");
    QVERIFY(waitForPage("/profiles/add"));
    QVERIFY(waitFor("m3uField"));
    QVERIFY(!m_client.driver()->find("serverField"));
    click("nameField");
    m_client.driver()->type("  Family list ");
    click("m3uField");
    m_client.driver()->type("http://lists.example/family.m3u");
    QCOMPARE(textOf("saveButton"), QStringLiteral("Save & Import"));
    shoot("add-profile-m3u");
    click("saveButton");

    // The form waits for the import, then home opens on the new profile with its channels.
    QVERIFY(waitForPage("/home"));
    QCOMPARE(m_client.container()->routerProvider()->depth(), 1);
    const QList<RecordedRequest> creates = m_fake.requests("POST", "/profiles");
    QCOMPARE(creates.size(), 1);
    QCOMPARE(creates.first().body,
             QByteArray("{\"name\":\"Family list\",\"type\":\"m3u_url\","
                        "\"m3u_url\":\"http://lists.example/family.m3u\",\"is_default\":true}"));
    QCOMPARE(m_client.container()->activeProfileProvider()->value(), QStringLiteral("p-1"));
    QVERIFY(waitFor("navigationRail"));
    QVERIFY(!m_client.driver()->find("bottomBar"));
    QVERIFY(waitFor("tab_home"));
    QVERIFY(waitFor("channelCard"));
    shoot("home");

    // Narrow window: bars instead of the rail, the same tab still selected.
    click("railTab2");
    QVERIFY(waitFor("tab_movies"));
    m_client.window()->setMinimumSize(QSize(1, 1));
    m_client.window()->resize(700, 600);
    QVERIFY(waitFor("bottomBar"));
    QVERIFY(!m_client.driver()->find("navigationRail"));
    QCOMPARE(textOf("topBarTitle"), QStringLiteral("Movies"));
    QVERIFY(waitFor("tab_movies"));
    QVERIFY(!m_client.driver()->find("railLocalMedia"));
}

// Home names the open profile and switches to another in place; a profile's Edit opens the
// form on its values and sends what changed.
void TestFirstStartFlow::switcherAndEdit() {
    m_client.window()->resize(1280, 800);
    m_profiles.append(QJsonObject{{"uuid", "p-2"},
                                  {"name", "Sport"},
                                  {"type", "m3u_url"},
                                  {"m3u_url", "http://lists.example/sport.m3u"},
                                  {"import", QJsonObject{{"state", "done"}}}});
    m_client.container()->routerProvider()->go("/home");
    QVERIFY(waitForPage("/home"));
    QVERIFY(waitFor("railProfileSwitcher"));
    QVERIFY(spinUntil([&] { return textOf("profileSwitcherName") == QLatin1String("Family list"); }));
    click("railProfileSwitcher");
    QVERIFY(waitFor("switchTo_p-2"));
    shoot("profile-switcher");
    click("switchTo_p-2");
    QVERIFY(spinUntil(
        [&] { return m_client.container()->activeProfileProvider()->value() == QLatin1String("p-2"); }));
    QVERIFY(spinUntil([&] { return textOf("profileSwitcherName") == QLatin1String("Sport"); }));
    QCOMPARE(m_client.container()->routerProvider()->location(), QStringLiteral("/home"));

    // Back to one profile, the first one open, for the edit.
    m_profiles.removeLast();
    m_client.container()->activeProfileProvider()->setValue("p-1");
    m_fake.on("PATCH", "/profiles/p-1", [this](const RecordedRequest& r) {
        QJsonObject p = m_profiles.at(0).toObject();
        const QJsonObject sent = r.json().toObject();
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            p.insert(it.key(), it.value());
        }
        m_profiles[0] = p;
        return FakeResponse::ok(p);
    });
    m_client.container()->routerProvider()->go("/profiles");
    QVERIFY(waitForPage("/profiles"));
    QCOMPARE(textOf("statusText"), QStringLiteral("Open now"));
    click("editButton");
    QVERIFY(waitForPage("/profiles/edit"));
    QVERIFY(
        spinUntil([&] { return textOf("m3uField") == QLatin1String("http://lists.example/family.m3u"); }));
    QVERIFY(!m_client.driver()->find("defaultSwitch") ||
            !m_client.driver()->find("defaultSwitch")->isVisible());
    click("userAgentField");
    m_client.driver()->type("VLC/3.0");
    shoot("edit-profile");
    click("saveButton");
    QVERIFY(waitForPage("/profiles"));
    const QList<RecordedRequest> patches = m_fake.requests("PATCH", "/profiles/p-1");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().body, QByteArray("{\"user_agent\":\"VLC/3.0\"}"));
}

// A profile card's Delete opens the confirmation dialog; Cancel sends nothing, Delete does.
void TestFirstStartFlow::deleteAsksFirst() {
    m_client.window()->resize(1280, 800);
    m_fake.on("DELETE", "/profiles/p-1", [this](const RecordedRequest&) {
        m_profiles = QJsonArray();
        return FakeResponse::ok();
    });
    m_client.container()->routerProvider()->go("/profiles");
    QVERIFY(waitForPage("/profiles"));
    QCOMPARE(textOf("profileName"), QStringLiteral("Family list"));
    QCOMPARE(textOf("typeLabel"), QStringLiteral("M3U URL"));
    QVERIFY(!m_client.driver()->find("setDefaultButton")); // it is the default
    shoot("profiles");

    click("deleteButton");
    QCOMPARE(textOf("dialogTitle"), QStringLiteral("Delete profile?"));
    QCOMPARE(textOf("dialogText"), QStringLiteral("This removes \"Family list\" and its cached content. "
                                                  "Cloud favorites remain in your account."));
    shoot("delete-dialog");
    click("dialogReject");
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("dialogTitle"); }));
    QCOMPARE(m_fake.count("DELETE", "/profiles/p-1"), 0);

    click("deleteButton");
    click("dialogAccept");
    QVERIFY(waitFor("profilesEmpty"));
    QCOMPARE(textOf("emptyAddButton"), QStringLiteral("Add IPTV Profile"));
    QCOMPARE(m_fake.count("DELETE", "/profiles/p-1"), 1);
    // The dialog's closing transition may still run on a loaded machine; let it end.
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("dialogTitle"); }));
    shoot("profiles-empty");
}

// Start-up without the service, then under maintenance, then with a mandatory update.
void TestFirstStartFlow::startUpStops() {
    await(m_client.container()->secureStoreProvider()->setDeviceToken(std::nullopt));
    m_fake.on("POST", "/devices/register", FakeResponse::drop());
    m_client.container()->routerProvider()->go("/");
    QVERIFY(waitForPage("/"));
    QVERIFY(spinUntil([&] {
        return textOf("bootStatus") == QLatin1String("Could not reach Solvane. Check your connection.");
    }));
    QVERIFY(!m_client.driver()->find("bootSpinner"));
    QCOMPARE(textOf("productName"), QStringLiteral("Solvane"));
    shoot("bootstrap-failed");

    m_fake.on("POST", "/devices/register",
              FakeResponse::ok(QJsonObject{{"device_uuid", "dev"}, {"device_token", "dev-token"}}));
    m_fake.on("GET", "/config",
              FakeResponse::ok(QJsonObject{{"maintenance", QJsonObject{{"enabled", true}}}}));
    click("retryButton");
    QVERIFY(spinUntil([&] { return textOf("dialogTitle") == QLatin1String("Under maintenance"); }));
    QCOMPARE(textOf("dialogText"), QStringLiteral("Solvane is temporarily under maintenance."));
    QCOMPARE(textOf("bootStatus"), QStringLiteral("Preparing your device…"));
    QVERIFY(waitFor("bootSpinner"));
    // Neither Escape nor a tap outside closes it. A popup that starts closing stops being
    // "opened" at once, and both events are delivered before the calls return; whatever they
    // post runs in the processEvents() below.
    QPointer<QObject> dialog = popupOf(waitFor("dialogTitle"));
    QVERIFY(dialog);
    QVERIFY(spinUntil([&] { return dialog && dialog->property("opened").toBool(); }));
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QTest::mouseClick(m_client.window(), Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    QVERIFY(dialog && dialog->property("opened").toBool());
    shoot("maintenance");

    m_fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    m_fake.on("GET", "/app/version",
              FakeResponse::ok(QJsonObject{{"latest_version", "2.4.0"},
                                           {"latest_build", 240},
                                           {"update_available", true},
                                           {"mandatory", true},
                                           {"release_notes", "Faster channel switching."}}));
    click("dialogAccept"); // "Retry": start-up again from its first step
    QVERIFY(spinUntil([&] { return textOf("dialogTitle") == QLatin1String("Update required"); }));
    QCOMPARE(textOf("versionLine"), QStringLiteral("Version 2.4.0 (build 240)"));
    QCOMPARE(textOf("releaseNotes"), QStringLiteral("Faster channel switching."));
    QVERIFY(!m_client.driver()->find("laterButton"));
    QVERIFY(!m_client.driver()->find("dragHandle"));
    shoot("update-required");
    QCOMPARE(m_client.container()->routerProvider()->location(), QStringLiteral("/"));
}

// With SOLVANE_SHOT_DIR set, the window at interesting moments is written there as PNG, at
// two sizes, in a dark and the light style, in English and Arabic.
void TestFirstStartFlow::shoot(const QString& name) {
    m_client.shoot(name);
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestFirstStartFlow>(argc, argv);
}

#include "tst_first_start_flow.moc"
