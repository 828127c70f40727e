// The player's overlay controls in the real window, on real libmpv: the volume slider and
// the mute button (kept for the next player), the speed menu, the time under the pointer on
// the seek bar, the controls by keyboard, the end of a file going back when the settings say
// so, and the error view handing a stream to an external player.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/player/PlayerController.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/player/LibmpvPlayerEngine.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class TestPlayerControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void volumeAndMuteLastIntoTheNextPlayer();
    void speedAndTheSeekBar();
    void controlsByKeyboard();
    void endOfAFileGoesBackWhenChosen();
    void waitingRingsThePlayButton();
    void errorViewOpensAnExternalPlayer();

private:
    bool makeClip(const QString& path, int seconds);
    bool openFile(const QString& path);
    bool leavePlayer();
    // The shown page's: a player left a moment ago may still be on its way out.
    PlayerController* player() const {
        auto* stack = m_client.window()->findChild<QQuickItem*>("pageStack");
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->findChild<PlayerController*>() : nullptr;
    }
    // What mpv itself says of one of its properties.
    QString mpvProperty(const char* name) const {
        auto* engine = player() ? qobject_cast<LibmpvPlayerEngine*>(player()->engine()) : nullptr;
        if (!engine || !engine->mpvCore()) {
            return QStringLiteral("(no player)");
        }
        char* value = mpv_get_property_string(engine->mpvCore()->handle(), name);
        const QString out = QString::fromUtf8(value);
        mpv_free(value);
        return out;
    }
    // Where on a slider a click goes to this share of it: the handle's centre there.
    QPoint pointOn(QQuickItem* slider, double share) const {
        const double handle = slider->property("handle").value<QQuickItem*>()->width();
        const double left = slider->property("leftPadding").toDouble() + handle / 2;
        const double travel = slider->property("availableWidth").toDouble() - handle;
        return slider->mapToScene(QPointF(left + travel * share, slider->height() / 2)).toPoint();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_client.window(), Qt::Key(key), modifiers);
    }
    QString textOf(const QString& name) const { return m_client.driver()->textOf(name); }

    QTemporaryDir m_dir;
    QString m_clip;
    QString m_short;
    FakeService m_fake;
    UiClient m_client;
};

bool TestPlayerControls::makeClip(const QString& path, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin",  "-v",
                            "error",     "-y",
                            "-f",        "lavfi",
                            "-i",        "testsrc=size=320x240:rate=10",
                            "-f",        "lavfi",
                            "-i",        "sine=frequency=440",
                            "-t",        QString::number(seconds),
                            "-pix_fmt",  "yuv420p",
                            "-shortest", "-f",
                            "mpegts",    path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

void TestPlayerControls::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath("clip.ts");
    m_short = m_dir.filePath("short.ts");
    QVERIFY(makeClip(m_clip, 30));
    QVERIFY(makeClip(m_short, 2));

    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray()));
    const QString base = m_fake.baseUrl().toString();
    m_fake.on("GET", "/profiles/p1/stream/channel/gone",
              FakeResponse::ok(QJsonObject{{"url", base + "/live/gone.ts"},
                                           {"headers", QJsonObject{{"User-Agent", "Box/2.0"}}}}));
    m_fake.on("GET", "/live/gone.ts", FakeResponse::raw(404, "text/plain", "gone"));
    m_fake.on("GET", "/profiles/p1/stream/channel/slow",
              FakeResponse::ok(QJsonObject{{"url", base + "/live/gone.ts"}}).delayed(3000));

    UiClient::Open how;
    how.tweak = [](ContainerOptions& options) {
        options.timings.overlayHide = std::chrono::minutes(10); // the controls stay to be used
    };
    QVERIFY(m_client.open(m_dir, m_fake, how));
    QVERIFY(m_client.waitForPage("/home"));
}

void TestPlayerControls::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

bool TestPlayerControls::openFile(const QString& path) {
    PlayerArgs file;
    file.title = QFileInfo(path).fileName();
    file.streamUrl = path;
    file.itemType = ItemType::Movie;
    ScreenController::openPlayer(m_client.container()->routerProvider(), file);
    return m_client.waitForPage("/player") &&
           spinUntil([&] { return player() && player()->isStarted() && player()->duration() > 0; }, 30000) &&
           !player()->hasError();
}

bool TestPlayerControls::leavePlayer() {
    return m_client.driver()->click("playerBack") && m_client.waitForPage("/home");
}

void TestPlayerControls::volumeAndMuteLastIntoTheNextPlayer() {
    QVERIFY(openFile(m_clip));
    QQuickItem* slider = m_client.driver()->waitFor("volumeSlider");
    QVERIFY(slider);
    QTest::mouseClick(m_client.window(), Qt::LeftButton, {}, pointOn(slider, 0.4));
    QVERIFY(spinUntil([&] { return player()->volume() == 40; }));
    QVERIFY(spinUntil([&] { return mpvProperty("volume").toDouble() == 40; }));
    QVERIFY(m_client.driver()->click("muteButton"));
    QVERIFY(spinUntil([&] { return mpvProperty("mute") == QLatin1String("yes"); }));
    m_client.shoot("player-controls-muted");
    QVERIFY(leavePlayer());

    QVERIFY(openFile(m_clip));
    QVERIFY(spinUntil([&] { return player()->volume() == 40 && player()->isMuted(); }));
    QVERIFY(spinUntil([&] { return mpvProperty("mute") == QLatin1String("yes"); }));
    QCOMPARE(mpvProperty("volume").toDouble(), 40.0);
    // The slider turns the sound back on where it is set.
    QQuickItem* again = m_client.driver()->waitFor("volumeSlider");
    QTest::mouseClick(m_client.window(), Qt::LeftButton, {}, pointOn(again, 0.8));
    QVERIFY(spinUntil([&] { return mpvProperty("mute") == QLatin1String("no"); }));
    QVERIFY(spinUntil([&] { return mpvProperty("volume").toDouble() == 80; }));
    QVERIFY(leavePlayer());
}

void TestPlayerControls::speedAndTheSeekBar() {
    QVERIFY(openFile(m_clip));
    QCOMPARE(textOf("speedButton"), QStringLiteral("1\u00D7"));
    QVERIFY(m_client.driver()->click("speedButton"));
    QVERIFY(m_client.driver()->waitFor("speedMenu"));
    m_client.shoot("player-speed-menu");
    QVERIFY(m_client.driver()->click(m_client.driver()->waitFor("choice_1.5\u00D7")));
    QVERIFY(spinUntil([&] { return mpvProperty("speed").toDouble() == 1.5; }));
    QCOMPARE(textOf("speedButton"), QStringLiteral("1.5\u00D7"));

    // The time under the pointer: the middle of thirty seconds.
    QQuickItem* bar = m_client.driver()->waitFor("slider");
    QVERIFY(bar);
    QVERIFY(!m_client.driver()->find("seekHoverTime"));
    QTest::mouseMove(m_client.window(), pointOn(bar, 0.5));
    QVERIFY(m_client.driver()->waitFor("seekHoverTime"));
    QCOMPARE(textOf("seekHoverTime"), QStringLiteral("00:15"));
    m_client.shoot("player-seek-hover");
    QTest::mouseMove(m_client.window(), pointOn(bar, 0.9));
    QVERIFY(spinUntil([&] { return textOf("seekHoverTime") == QLatin1String("00:27"); }));
    // A click there goes there.
    QTest::mouseClick(m_client.window(), Qt::LeftButton, {}, pointOn(bar, 0.9));
    QVERIFY(spinUntil([&] { return player()->position() >= 26; }, 20000));
    QVERIFY(leavePlayer());
}

// Tab walks the controls with a ring on the one that has the keys; Space and Enter press it;
// once the controls hide the keys are the player's again.
void TestPlayerControls::controlsByKeyboard() {
    QVERIFY(openFile(m_clip));
    QQuickItem* back = m_client.driver()->waitFor("playerBack");
    QVERIFY(back);
    press(Qt::Key_Tab);
    QVERIFY(spinUntil([&] { return back->hasActiveFocus(); }));
    QVERIFY(m_client.driver()->find("focusRing"));
    QQuickItem* playPause = m_client.driver()->find("playPause");
    for (int i = 0; i < 8 && !playPause->hasActiveFocus(); ++i) {
        press(Qt::Key_Tab);
    }
    QVERIFY(playPause->hasActiveFocus());
    m_client.shoot("player-keyboard-focus");
    press(Qt::Key_Return);
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));
    press(Qt::Key_Space);
    QVERIFY(spinUntil([&] { return player()->isPlaying(); }));

    player()->toggleControls(); // hidden: the ring's button has gone, the keys stay here
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("playPause"); }));
    press(Qt::Key_Space);
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));
    QVERIFY(player()->controlsVisible()); // the key brought them back
    QVERIFY(!playPause->hasActiveFocus());
    QVERIFY(leavePlayer());
}

void TestPlayerControls::endOfAFileGoesBackWhenChosen() {
    await(m_client.container()->databaseProvider()->setSetting("player.at_end", "leave"));
    QVERIFY(openFile(m_short));
    QVERIFY(m_client.waitForPage("/home"));
    await(m_client.container()->databaseProvider()->setSetting("player.at_end", "stop"));
    QVERIFY(openFile(m_short));
    QVERIFY(spinUntil([&] { return !player()->isPlaying() && player()->position() >= 1; }, 30000));
    QCOMPARE(m_client.router()->location(), QStringLiteral("/player")); // on its last picture
    QVERIFY(leavePlayer());
}

// While the stream is on its way the spinner rings the play button, which stays to be pressed.
void TestPlayerControls::waitingRingsThePlayButton() {
    PlayerArgs args;
    args.title = QStringLiteral("Slow TV");
    args.profileUuid = QStringLiteral("p1");
    args.itemType = ItemType::Channel;
    args.itemRef = QStringLiteral("slow");
    ScreenController::openPlayer(m_client.container()->routerProvider(), args);
    QVERIFY(m_client.waitForPage("/player"));
    QQuickItem* spinner = m_client.driver()->waitFor("spinner");
    QQuickItem* button = m_client.driver()->waitFor("playPause");
    QVERIFY(spinner && button);
    const QRectF ring = spinner->mapRectToScene(spinner->boundingRect());
    const QRectF pause = button->mapRectToScene(button->boundingRect());
    QVERIFY(qAbs(ring.center().x() - pause.center().x()) < 1 &&
            qAbs(ring.center().y() - pause.center().y()) < 1);
    QVERIFY2(ring.width() > pause.width() + 8, "the ring is drawn outside the button, not over its icon");
    m_client.shoot("player-waiting");
    press(Qt::Key_Escape); // the error view's by now, if shooting took long
    QVERIFY(m_client.waitForPage("/home"));
}

// A stream this player cannot play goes to the mpv found in PATH (a stand-in here that writes
// down its arguments), with the headers the source wants.
void TestPlayerControls::errorViewOpensAnExternalPlayer() {
    QTemporaryDir bin;
    QFile script(bin.filePath("mpv"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

    PlayerArgs args;
    args.title = QStringLiteral("Gone TV");
    args.profileUuid = QStringLiteral("p1");
    args.itemType = ItemType::Channel;
    args.itemRef = QStringLiteral("gone");
    ScreenController::openPlayer(m_client.container()->routerProvider(), args);
    QVERIFY(m_client.waitForPage("/player"));
    QVERIFY(spinUntil([&] { return player() && player()->hasError() && !player()->isRetrying(); }, 30000));
    QVERIFY(m_client.driver()->click("playerErrorExternal"));
    QVERIFY(m_client.driver()->waitFor("externalMenu"));
    m_client.shoot("player-error-external");
    QVERIFY(m_client.driver()->click(m_client.driver()->waitFor("external_mpv")));
    const QString record = bin.filePath("mpv.args");
    QVERIFY(spinUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QStringList received = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(received, (QStringList{"--user-agent=Box/2.0", "--force-window=yes", "--",
                                    m_fake.baseUrl().toString() + "/live/gone.ts"}));
    QVERIFY(m_client.driver()->waitFor("playerNotice"));
    QCOMPARE(textOf("playerNoticeText"), QStringLiteral("Opened in mpv."));
    QVERIFY(m_client.driver()->click("playerErrorBack"));
    QVERIFY(m_client.waitForPage("/home"));
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestPlayerControls>(argc, argv);
}

#include "tst_player_controls.moc"
