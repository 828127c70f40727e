// The settings, local media and notifications screens in the real window, against the
// scripted service: the bell counts a new notification and opening it marks it read; a file
// made by ffmpeg plays and lands in the recents; style and language survive a restart.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/local_media/FilePicker.h"
#include "features/local_media/RecentLocalMedia.h"
#include "features/player/PlayerController.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/ThemeController.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
// Stands in for the desktop's dialog: answers every pick with `next`.
struct FixedPicker : FilePicker {
    static inline QString next;
    QCoro::Task<std::optional<PickedFile>> pickMediaFile() override {
        co_return fromUrl(QUrl::fromLocalFile(next));
    }
};
} // namespace

class TestSettingsLocalNotify : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bellCountsAndOpeningMarksRead();
    void localFilePlaysAndIsRemembered();
    void inWindowDialogStartsInVideos();
    void styleAndLanguageKeptAfterRestart();

private:
    void openWindow();
    void shoot(const QString& name);
    QQuickItem* waitFor(const QString& name) { return m_client.driver()->waitFor(name); }
    // A press, a slow drag 240 down and a release in the middle of the item, as a finger does.
    void pullDown(const QString& name) {
        QQuickItem* item = m_client.driver()->waitFor(name);
        QVERIFY(item);
        const QPoint start = item->mapToScene(QPointF(item->width() / 2, item->height() / 3)).toPoint();
        QTest::mousePress(m_client.window(), Qt::LeftButton, {}, start);
        for (int dy = 12; dy <= 240; dy += 12) {
            QTest::mouseMove(m_client.window(), start + QPoint(0, dy), 10);
        }
        QTest::mouseRelease(m_client.window(), Qt::LeftButton, {}, start + QPoint(0, 240), 10);
    }
    void click(const QString& name) {
        QVERIFY2(m_client.driver()->click(name), qPrintable(name + " is not shown"));
    }
    bool waitForPage(const QString& location);
    PlayerController* player() const { return m_client.window()->findChild<PlayerController*>(); }

    QTemporaryDir m_dir;
    FakeService m_fake;
    QJsonArray m_notes;
    bool m_notesFail = false;
    UiClient m_client;
};

void TestSettingsLocalNotify::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/notifications", [this](const RecordedRequest&) {
        return m_notesFail ? FakeResponse::error(503, "unavailable", "The service is resting")
                           : FakeResponse::ok(m_notes);
    });
    m_fake.setFallback([this](const RecordedRequest& r) {
        // POST /notifications/<id>/read: the service remembers it.
        const QStringList parts = r.path.split('/');
        if (r.method == "POST" && parts.size() == 4 && parts[1] == "notifications" && parts[3] == "read") {
            for (int i = 0; i < m_notes.size(); ++i) {
                QJsonObject note = m_notes[i].toObject();
                if (QString::number(note.value("id").toInt()) == parts[2]) {
                    note.insert("read", true);
                    m_notes[i] = note;
                }
            }
            return FakeResponse::ok();
        }
        return FakeResponse::error(404, "not_found", "Not found");
    });
    FilePicker::setFactory([] { return std::make_unique<FixedPicker>(); });
    openWindow();
}

void TestSettingsLocalNotify::openWindow() {
    // The language is left to what is stored: a restart keeps the one chosen.
    UiClient::Open how;
    how.language.clear();
    QVERIFY(m_client.open(m_dir, m_fake, how));
}

void TestSettingsLocalNotify::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

bool TestSettingsLocalNotify::waitForPage(const QString& location) {
    return m_client.waitForPage(location);
}

void TestSettingsLocalNotify::shoot(const QString& name) {
    m_client.shoot(name);
}

void TestSettingsLocalNotify::bellCountsAndOpeningMarksRead() {
    m_client.container()->localeProvider()->setValue("en");
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return m_fake.count("GET", "/notifications") >= 1; }));
    QVERIFY(!m_client.driver()->find("railNotificationsBadge"));

    // The operator posts one; the shell shows it when it next asks (here: on coming back).
    m_notes.append(
        QJsonObject{{"id", 7},
                    {"type", "warning"},
                    {"title", "Maintenance tonight"},
                    {"body", "The service will be down from 02:00 to 03:00 UTC for an upgrade. "
                             "<b>Playback of local files is not affected.</b>"},
                    {"created_at", QDateTime::currentDateTimeUtc().addSecs(-300).toString(Qt::ISODate)},
                    {"read", false}});
    m_notes.append(QJsonObject{{"id", 3},
                               {"type", "promo"},
                               {"title", "A very long title that goes on and on to see that it is cut with "
                                         "an ellipsis at the end of the line"},
                               {"body", "Old news."},
                               {"created_at", 1600000000},
                               {"read", true}});
    m_client.container()->routerProvider()->push("/settings");
    QVERIFY(waitForPage("/settings"));
    m_client.container()->routerProvider()->back();
    QVERIFY(waitForPage("/home"));
    QVERIFY(waitFor("railNotificationsBadge"));
    QCOMPARE(m_client.driver()->textOf("railNotificationsBadge"), QString("1"));
    shoot("home-bell");

    click("railNotifications");
    QVERIFY(waitForPage("/notifications"));
    QVERIFY(waitFor("notificationCard"));
    QVERIFY(waitFor("unreadDot"));
    QVERIFY(waitFor("markAllRead"));
    shoot("notifications");

    click("notificationCard");
    QVERIFY(waitFor("notificationSheet"));
    QVERIFY(spinUntil([&] { return m_fake.count("POST", "/notifications/7/read") == 1; }));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("unreadDot"); }));
    QVERIFY(!m_client.driver()->find("markAllRead"));
    shoot("notification-sheet");
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("notificationSheet"); }));

    // Back on the shell the service's count (now none) replaces the old one.
    m_client.container()->routerProvider()->back();
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("railNotificationsBadge"); }));

    // The empty and the failed list.
    const QJsonArray kept = m_notes;
    m_notes = QJsonArray();
    m_client.container()->routerProvider()->push("/notifications");
    QVERIFY(waitForPage("/notifications"));
    QVERIFY(waitFor("notificationsEmpty"));
    shoot("notifications-empty");
    QQuickItem* empty = m_client.driver()->find("notificationsEmpty");
    QCOMPARE(empty->property("title").toString(), QString("You are all caught up"));
    QCOMPARE(empty->property("message").toString(), QString("New notifications will show up here."));
    // Pulling down refreshes the empty view and the failed one.
    int asked = m_fake.count("GET", "/notifications");
    pullDown("notificationsStates");
    QVERIFY(spinUntil([&] { return m_fake.count("GET", "/notifications") == asked + 1; }));
    m_client.container()->routerProvider()->back();
    m_notesFail = true;
    m_client.container()->routerProvider()->push("/notifications");
    QVERIFY(waitForPage("/notifications"));
    QVERIFY(waitFor("notificationsError"));
    shoot("notifications-error");
    m_notesFail = false;
    m_notes = kept;
    pullDown("notificationsStates");
    QVERIFY(waitFor("notificationCard"));
    m_client.container()->routerProvider()->go("/home");
}

void TestSettingsLocalNotify::localFilePlaysAndIsRemembered() {
    const QString clip = m_dir.filePath("clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f",
                  "lavfi", "-i", "sine=frequency=440", "-t", "3", "-pix_fmt", "yuv420p", "-shortest", clip});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);

    m_client.container()->routerProvider()->push("/local");
    QVERIFY(waitForPage("/local"));
    QVERIFY(waitFor("recentsEmpty"));
    QVERIFY(!m_client.driver()->find("clearRecents"));
    shoot("local-empty");

    FixedPicker::next = clip;
    click("pickFile");
    QVERIFY(waitForPage("/player"));
    QVERIFY(spinUntil([&] { return player() && player()->isStarted() && player()->duration() > 0; }, 30000));
    QVERIFY(!player()->hasError());
    m_client.container()->routerProvider()->back();
    QVERIFY(waitForPage("/local"));
    QVERIFY(waitFor("recentTile"));
    QCOMPARE(RecentLocalMedia::of(m_client.container())->items().first().path, clip);

    // Something mpv cannot play ends in the player's error, not in a spinner forever.
    const QString broken = m_dir.filePath("broken.mkv");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    FixedPicker::next = broken;
    click("pickFile");
    QVERIFY(waitForPage("/player"));
    QVERIFY(waitFor("playerError"));
    m_client.container()->routerProvider()->back();
    QVERIFY(waitForPage("/local"));
    QCOMPARE(RecentLocalMedia::of(m_client.container())->count(), 2);
    QVERIFY(waitFor("clearRecents"));
    shoot("local-recents");

    // A file gone since it was played keeps its tile; a tap says why nothing plays.
    QVERIFY(QFile::remove(broken));
    click("recentTile");
    QVERIFY(spinUntil([&] {
        return m_client.driver()->find("messageBar") &&
               m_client.driver()->find("messageBar")->property("shown").toBool();
    }));
    QCOMPARE(m_client.driver()->find("messageBar")->property("text").toString(),
             QStringLiteral("This file is no longer there. It may have been moved or deleted."));
    QCOMPARE(m_client.container()->routerProvider()->location(), QStringLiteral("/local"));
    QCOMPARE(RecentLocalMedia::of(m_client.container())->count(), 2);
    QVERIFY(!m_client.driver()->find("recentTile")->property("available").toBool());
    shoot("local-vanished");
    m_client.container()->routerProvider()->go("/home");
}

// Without the desktop's portal the dialog is the one in the window: it opens in the videos
// folder, beside the places, and its Open plays the file chosen.
void TestSettingsLocalNotify::inWindowDialogStartsInVideos() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("Videos/Kept"));
    // Whether it plays is not the question here: the player shows it or its error.
    QFile clip(home.filePath("Videos/clip.mp4"));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.write(QByteArray(1024, 'x'));
    clip.close();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    FilePicker::setFactory([] { return std::make_unique<DialogFilePicker>(); });
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        FilePicker::setFactory([] { return std::make_unique<FixedPicker>(); });
    });

    m_client.container()->routerProvider()->push("/local");
    QVERIFY(waitForPage("/local"));
    click("pickFile");
    QQuickItem* path = waitFor("folderPath");
    QVERIFY(path);
    QVERIFY2(spinUntil([&] { return path->property("text").toString().endsWith("/Videos"); }),
             qPrintable(path->property("text").toString()));
    QVERIFY(waitFor("fileEntry_Kept"));
    QVERIFY(waitFor("places"));
    shoot("local-file-dialog");
    click("fileEntry_clip.mp4");
    click("fileOpen");
    QVERIFY(waitForPage("/player"));
    m_client.container()->routerProvider()->back();
    QVERIFY(waitForPage("/local"));
    QCOMPARE(RecentLocalMedia::of(m_client.container())->items().first().path,
             home.filePath("Videos/clip.mp4"));
    m_client.container()->routerProvider()->go("/home");
}

void TestSettingsLocalNotify::styleAndLanguageKeptAfterRestart() {
    m_client.container()->routerProvider()->push("/settings");
    QVERIFY(waitForPage("/settings"));
    QVERIFY(waitFor("rowStyle"));
    shoot("settings");
    // The pictures switch styles and languages: taken before the choices under test.
    click("rowLanguage");
    QVERIFY(waitFor("languageSheet"));
    shoot("language-sheet");
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("languageSheet"); }));

    click("rowStyle");
    QVERIFY(waitFor("stylePicker"));
    shoot("style-picker");
    click("stylePreview_crystal");
    QVERIFY(
        spinUntil([&] { return m_client.container()->themeControllerProvider()->themeKey() == "crystal"; }));
    click("accent2");
    QVERIFY(spinUntil([&] { return m_client.container()->themeControllerProvider()->hasAccentOverride(); }));
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("stylePicker"); }));

    click("rowLanguage");
    QVERIFY(waitFor("languageSheet"));
    click("language_ar");
    QVERIFY(spinUntil([&] { return m_client.main()->app()->language() == "ar"; }));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("languageSheet"); }));
    QCOMPARE(m_client.driver()->find("rowLanguage")->property("subtitle").toString(), QString("العربية"));

    // Restart on the same data at once: the choices written just before must not be lost.
    m_client.close();
    openWindow();
    m_client.container()->routerProvider()->push("/settings");
    QVERIFY(waitForPage("/settings"));
    QVERIFY(spinUntil([&] { return m_client.container()->themeControllerProvider()->isLoaded(); }));
    QCOMPARE(m_client.container()->themeControllerProvider()->themeKey(), QString("crystal"));
    QCOMPARE(m_client.container()->themeControllerProvider()->accentOverride().rgba(),
             QColor(0xFFFF6B6B).rgba());
    QVERIFY(spinUntil([&] { return m_client.main()->app()->language() == "ar"; }));
    QVERIFY(spinUntil([&] {
        QQuickItem* row = m_client.driver()->find("rowLanguage");
        return row && row->property("subtitle").toString() == QString("العربية");
    }));
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestSettingsLocalNotify>(argc, argv);
}

#include "tst_settings_local_notify.moc"
