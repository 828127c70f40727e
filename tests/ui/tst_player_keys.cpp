// The player screen's keys in the real window, against the scripted service: a channel of a
// list of three switches in place with page down and plus/minus, the volume and mute keys
// show the indicator, F and the two Escapes; a file plays and the arrows seek the same way
// in a right-to-left layout; keys still reach the player after a track picker closed, dismissed
// or with a track chosen.

#include "FakeService.h"
#include "LayoutCheck.h"
#include "PlayerTestKit.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/player/PlayerController.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/ThemeController.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class TestPlayerKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void channelKeys();
    void fileKeysRightToLeft();
    void errorViewWaysOn();

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_client.window(), Qt::Key(key), modifiers);
    }
    bool waitForPage(const QString& location);
    bool waitForPlayback();
    QString textOf(const QString& name) const { return m_client.driver()->textOf(name); }
    bool fullScreen() const { return m_client.window()->visibility() == QWindow::FullScreen; }
    // The shown page's: a player left a moment ago may still be on its way out.
    PlayerController* player() const {
        auto* stack = m_client.window()->findChild<QQuickItem*>("pageStack");
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->findChild<PlayerController*>() : nullptr;
    }
    void shoot(const QString& name);

    QTemporaryDir m_dir;
    QString m_clip;
    FakeService m_fake;
    UiClient m_client;
};

void TestPlayerKeys::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Thirty seconds of picture and sound, as a stream of the kind channels send.
    m_clip = m_dir.filePath("clip.ts");
    const QByteArray bytes = makeChannelClip(m_clip);
    QVERIFY(!bytes.isEmpty());

    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray()));
    const QString base = m_fake.baseUrl().toString();
    // A channel whose stream is gone from its server.
    m_fake.on("GET", "/profiles/p1/stream/channel/gone",
              FakeResponse::ok(QJsonObject{{"url", base + "/live/gone.ts"}}));
    m_fake.on("GET", "/live/gone.ts", FakeResponse::raw(404, "text/plain", "gone"));
    serveChannels(m_fake, bytes);

    UiClient::Open how;
    how.language.clear(); // none set: the default
    how.tweak = [](ContainerOptions& options) {
        options.timings.overlayHide = std::chrono::minutes(10); // the overlay stays to be read
    };
    QVERIFY(m_client.open(m_dir, m_fake, how));
    QVERIFY(waitForPage("/home"));
}

void TestPlayerKeys::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

bool TestPlayerKeys::waitForPage(const QString& location) {
    return m_client.waitForPage(location);
}

bool TestPlayerKeys::waitForPlayback() {
    return spinUntil([&] { return player() && player()->isStarted() && !player()->isBuffering(); }, 30000) &&
           !player()->hasError();
}

void TestPlayerKeys::shoot(const QString& name) {
    m_client.shoot(name);
}

void TestPlayerKeys::channelKeys() {
    ScreenController::openPlayer(m_client.container()->routerProvider(), channelArgs(1));
    QVERIFY(waitForPage("/player"));
    QVERIFY(waitForPlayback());
    QVERIFY(!fullScreen()); // the player opens inside the window
    QCOMPARE(textOf("playerHeading"), QString("2 \u00B7 Two"));
    // The overlay's texts follow the text scale, as every screen's do.
    {
        QQuickItem* heading = m_client.driver()->find("playerHeading");
        QVERIFY(heading);
        SolvaneApp::instance()->setTextScale(1.2);
        QCOMPARE(heading->property("font").value<QFont>().pixelSize(), qRound(18 * 1.2));
        SolvaneApp::instance()->setTextScale(1.0);
        QCOMPARE(heading->property("font").value<QFont>().pixelSize(), 18);
    }
    QVERIFY(m_client.driver()->click("fullScreenButton"));
    QVERIFY(spinUntil([&] { return fullScreen(); }));

    press(Qt::Key_PageDown);
    QCOMPARE(textOf("playerHeading"), QString("3 \u00B7 Three"));
    QVERIFY(spinUntil([&] { return m_fake.count("GET", "/live/c2.ts") == 1; }));
    QVERIFY(waitForPlayback());
    press(Qt::Key_Plus, Qt::KeypadModifier); // past the end: the first
    QCOMPARE(player()->channelRef(), QString("c0"));
    press(Qt::Key_Minus); // and back round to the last
    QCOMPARE(textOf("playerHeading"), QString("3 \u00B7 Three"));
    QVERIFY(waitForPlayback());
    QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/p1/stream/channel/c0") == 1; }));
    QCOMPARE(m_client.container()->routerProvider()->depth(), 2); // switched in place

    press(Qt::Key_Down);
    QVERIFY(m_client.driver()->find("volumeIndicator"));
    QCOMPARE(textOf("volumeText"), QString("Volume 95%"));

    press(Qt::Key_F);
    QVERIFY(spinUntil([&] { return !fullScreen(); }));
    press(Qt::Key_Down);
    shoot("player-channel");
    press(Qt::Key_M);
    QCOMPARE(textOf("volumeText"), QString("Muted"));

    // A picker takes the keys while open; Escape closes it and they come back.
    QVERIFY(m_client.driver()->click("subtitleButton"));
    QVERIFY(m_client.driver()->waitFor("trackPicker"));
    QVERIFY(m_client.driver()->waitFor("track_off"));
    shoot("player-subtitles");
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("trackPicker"); }));
    QCOMPARE(m_client.container()->routerProvider()->location(), QString("/player"));
    // So do they after a track was chosen in it.
    QVERIFY(m_client.driver()->click("subtitleButton"));
    QVERIFY(m_client.driver()->waitFor("track_off"));
    QVERIFY(m_client.driver()->click("track_off"));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("trackPicker"); }));
    press(Qt::Key_M);
    QCOMPARE(textOf("volumeText"), QString("Volume 90%"));
    // A double click on the picture, away from the buttons, goes back to full screen.
    QTest::mouseDClick(m_client.window(), Qt::LeftButton, {},
                       QPoint(m_client.window()->width() / 4, m_client.window()->height() / 2));
    QVERIFY(spinUntil([&] { return fullScreen(); }));
    press(Qt::Key_F);
    QVERIFY(spinUntil([&] { return !fullScreen(); }));
    press(Qt::Key_F);
    QVERIFY(spinUntil([&] { return fullScreen(); }));

    press(Qt::Key_Escape); // out of full screen only
    QVERIFY(spinUntil([&] { return !fullScreen(); }));
    QCOMPARE(m_client.container()->routerProvider()->location(), QString("/player"));
    press(Qt::Key_Escape); // then out of the player
    QVERIFY(waitForPage("/home"));
}

void TestPlayerKeys::fileKeysRightToLeft() {
    m_client.container()->localeProvider()->setValue("ar");
    QVERIFY(spinUntil([&] { return m_client.main()->app()->rightToLeft(); }));
    PlayerArgs file;
    file.title = QStringLiteral("clip.ts");
    file.streamUrl = m_clip;
    file.itemType = ItemType::Movie;
    ScreenController::openPlayer(m_client.container()->routerProvider(), file);
    QVERIFY(waitForPage("/player"));
    QVERIFY(waitForPlayback());
    QVERIFY(spinUntil([&] { return player()->duration() > 0; }));

    // The timeline reads left to right, as on any player: the position, the bar filling from
    // the left, then the length; back 10 s left of on 30 s.
    const auto sceneX = [&](const char* name) {
        QQuickItem* item = m_client.driver()->waitFor(QString::fromLatin1(name));
        return item ? item->mapToScene(QPointF(item->width() / 2, 0)).x() : -1.0;
    };
    QVERIFY(sceneX("positionText") < sceneX("slider"));
    QVERIFY(sceneX("slider") < sceneX("durationText"));
    QQuickItem* slider = m_client.driver()->waitFor("slider");
    QVERIFY(slider && !slider->property("mirrored").toBool());
    QVERIFY(sceneX("rewindButton") < sceneX("forwardButton"));
    // The seconds are written inside the seek buttons' round arrows.
    const QList<Overlap> overlaps =
        findOverlaps(m_client.window(), [](const DrawnItem& text, const DrawnItem& other) {
            const QString name = nearestName(text.item);
            return name == nearestName(other.item) &&
                   (name == QLatin1String("rewindButton") || name == QLatin1String("forwardButton"));
        });
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.isEmpty() ? QString() : overlaps.first().describe()));
    const QStringList english =
        latinProgramTexts(m_client.window(), {"clip.ts"}, {"CC"}); // "CC": the subtitles symbol
    QVERIFY2(english.isEmpty(), qPrintable(english.value(0)));

    press(Qt::Key_Space);
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));
    const int from = player()->position();
    press(Qt::Key_Right); // later, as in any layout
    QVERIFY(spinUntil([&] { return player()->position() >= from + 9; }));
    press(Qt::Key_Left);
    QVERIFY(spinUntil([&] { return player()->position() <= from + 1; }));
    QVERIFY(!player()->isPlaying());
    QCOMPARE(player()->volume(), 90); // as the last player left it
    press(Qt::Key_Up);
    QCOMPARE(player()->volume(), 95);
    QVERIFY(m_client.driver()->find("volumeIndicator"));
    press(Qt::Key_M);
    QVERIFY(player()->isMuted());
    shoot("player-file-muted");

    // Back while in full screen: the window is as it was before the player.
    press(Qt::Key_F);
    QVERIFY(spinUntil([&] { return fullScreen(); }));
    QVERIFY(m_client.driver()->click("playerBack"));
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return !fullScreen(); }));
    m_client.container()->localeProvider()->setValue("en");
}

// A stream that will not play: what it was, why, and the ways on, each by mouse.
void TestPlayerKeys::errorViewWaysOn() {
    PlayerArgs args = channelArgs(0);
    args.channels[1] = {QStringLiteral("gone"), QStringLiteral("Gone TV"), QString()};
    args.itemRef = QStringLiteral("gone");
    args.title = QStringLiteral("Gone TV");
    args.channelIndex = 1;
    ScreenController::openPlayer(m_client.container()->routerProvider(), args);
    QVERIFY(waitForPage("/player"));
    // Full screen, as the last player was left.
    QVERIFY(spinUntil([&] { return fullScreen(); }));
    QVERIFY(m_client.driver()->waitFor("playerError"));
    QVERIFY(spinUntil([&] { return player()->hasError(); }, 30000));
    QCOMPARE(textOf("playerErrorTitle"), QString("2 \u00B7 Gone TV"));
    QVERIFY2(textOf("playerErrorText").contains("not found on its server"),
             qPrintable(textOf("playerErrorText")));
    shoot("player-error");

    const int asked = m_fake.count("GET", "/profiles/p1/stream/channel/gone");
    QVERIFY(m_client.driver()->click("retryButton"));
    QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/p1/stream/channel/gone") == asked + 1; }));
    QVERIFY(spinUntil([&] { return player()->hasError() && !player()->isRetrying(); }, 30000));

    QVERIFY(m_client.driver()->click("playerErrorNext")); // on to the next channel, in place
    QVERIFY(waitForPlayback());
    QCOMPARE(player()->channelRef(), QString("c2"));
    press(Qt::Key_PageUp);
    QVERIFY(spinUntil([&] { return player()->hasError(); }, 30000));
    QVERIFY(m_client.driver()->click("playerErrorBack"));
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return !fullScreen(); }));
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestPlayerKeys>(argc, argv);
}

#include "tst_player_keys.moc"
