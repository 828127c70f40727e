// The player on the session bus as the desktop's media widgets and keys see it, asked from a
// connection of its own as another program would: a channel of a list of three answers
// PlaybackStatus, Metadata, PlayPause, Next and Previous and announces its changes; a file
// gives its length and seeks to a position; the volume is set from outside; the name goes
// when the player closes. Runs on a private session bus (dbus-run-session).

#include "FakeService.h"
#include "PlayerTestKit.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/player/PlayerController.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
const QString service = QStringLiteral("org.mpris.MediaPlayer2.solvane");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerIface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString rootIface = QStringLiteral("org.mpris.MediaPlayer2");
} // namespace

// Collects the PropertiesChanged signals the player sends.
class ChangeLog : public QObject {
    Q_OBJECT
public:
    QStringList names;
public slots:
    void changed(const QString& interface, const QVariantMap& values, const QStringList&) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << interface + "." + it.key();
        }
    }
};

class TestMpris : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void channelFromTheDesktop();
    void fileFromTheDesktop();

private:
    bool waitForPage(const QString& location) { return m_client.waitForPage(location); }
    bool waitForPlayback() {
        return spinUntil([&] { return player() && player()->isStarted() && !player()->isBuffering(); },
                         30000) &&
               !player()->hasError();
    }
    PlayerController* player() const {
        auto* stack = m_client.window()->findChild<QQuickItem*>("pageStack");
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->findChild<PlayerController*>() : nullptr;
    }
    bool registered() { return m_probe.interface()->isServiceRegistered(service).value(); }
    // Asked without blocking: the answer comes from this same process's event loop.
    QDBusMessage ask(const QDBusMessage& message) {
        QDBusPendingCall call = m_probe.asyncCall(message, 20000);
        if (!spinUntil([&] { return call.isFinished(); }, 30000)) {
            return {};
        }
        return call.reply();
    }
    QVariant property(const QString& interface, const QString& name) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << interface << name;
        const QDBusMessage reply = ask(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QVariantMap metadata() {
        const QVariant v = property(playerIface, "Metadata");
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    }
    bool call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, playerIface, method);
        m.setArguments(args);
        return ask(m).type() == QDBusMessage::ReplyMessage;
    }
    bool setProperty(const QString& interface, const QString& name, const QVariant& value) {
        QDBusMessage set =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Set");
        set << interface << name << QVariant::fromValue(QDBusVariant(value));
        return ask(set).type() == QDBusMessage::ReplyMessage;
    }

    QTemporaryDir m_dir;
    QString m_clip;
    FakeService m_fake;
    UiClient m_client;
    QDBusConnection m_probe{QString()};
    ChangeLog m_changes;
};

void TestMpris::initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        QSKIP("no session bus (the test runs under dbus-run-session)");
    }
    m_probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("media-widget"));
    QVERIFY(m_probe.isConnected());
    QVERIFY(m_probe.connect(QString(), path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                            &m_changes, SLOT(changed(QString, QVariantMap, QStringList))));
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath("clip.ts");
    const QByteArray bytes = makeChannelClip(m_clip);
    QVERIFY(!bytes.isEmpty());

    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray()));
    serveChannels(m_fake, bytes);
    UiClient::Open how;
    how.language.clear();
    QVERIFY(m_client.open(m_dir, m_fake, how));
    QVERIFY(waitForPage("/home"));
    QVERIFY(!registered()); // only a player screen is a media player
}

void TestMpris::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

void TestMpris::channelFromTheDesktop() {
    ScreenController::openPlayer(m_client.container()->routerProvider(), channelArgs(1));
    QVERIFY(waitForPage("/player"));
    QVERIFY(waitForPlayback());
    QVERIFY(spinUntil([&] { return registered(); }));

    QCOMPARE(property(rootIface, "Identity").toString(), QString("Solvane"));
    QCOMPARE(property(rootIface, "DesktopEntry").toString(), QString("org.solvane.Solvane"));
    QCOMPARE(property(playerIface, "PlaybackStatus").toString(), QString("Playing"));
    QVariantMap meta = metadata();
    QCOMPARE(meta.value("xesam:title").toString(), QString("Two"));
    QVERIFY(meta.contains("mpris:trackid"));
    QVERIFY(!meta.contains("mpris:length")); // a channel has no length
    QCOMPARE(property(playerIface, "CanSeek").toBool(), false);
    QCOMPARE(property(playerIface, "CanGoNext").toBool(), true);

    m_changes.names.clear();
    QVERIFY(call("PlayPause"));
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));
    QCOMPARE(property(playerIface, "PlaybackStatus").toString(), QString("Paused"));
    QVERIFY(spinUntil([&] { return m_changes.names.contains(playerIface + ".PlaybackStatus"); }));
    QVERIFY(call("Play"));
    QVERIFY(spinUntil([&] { return player()->isPlaying(); }));

    QVERIFY(call("Next")); // the next channel of the list, in place
    QVERIFY(spinUntil([&] { return player()->channelRef() == QLatin1String("c2"); }));
    QCOMPARE(metadata().value("xesam:title").toString(), QString("Three"));
    QVERIFY(spinUntil([&] { return m_changes.names.contains(playerIface + ".Metadata"); }));
    QVERIFY(metadata().value("mpris:trackid") != meta.value("mpris:trackid"));
    QVERIFY(call("Previous"));
    QVERIFY(spinUntil([&] { return player()->channelRef() == QLatin1String("c1"); }));
    QVERIFY(waitForPlayback());

    QVERIFY(call("Stop")); // leaves the player, and the name goes with it
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return !registered(); }));
}

void TestMpris::fileFromTheDesktop() {
    PlayerArgs file;
    file.title = QStringLiteral("clip.ts");
    file.streamUrl = m_clip;
    file.itemType = ItemType::Movie;
    ScreenController::openPlayer(m_client.container()->routerProvider(), file);
    QVERIFY(waitForPage("/player"));
    QVERIFY(waitForPlayback());
    QVERIFY(spinUntil([&] { return player()->duration() > 0 && registered(); }));

    const QVariantMap meta = metadata();
    QCOMPARE(meta.value("xesam:title").toString(), QString("clip.ts"));
    QVERIFY(qAbs(meta.value("mpris:length").toLongLong() - 30'000'000LL) <= 1'000'000LL);
    QCOMPARE(property(playerIface, "CanSeek").toBool(), true);

    QVERIFY(call("Pause"));
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));
    const QVariant track = meta.value("mpris:trackid");
    const QDBusObjectPath trackPath = track.value<QDBusObjectPath>();
    QVERIFY(!trackPath.path().isEmpty());
    QVERIFY(call("SetPosition", {QVariant::fromValue(trackPath), qlonglong(20'000'000)}));
    QVERIFY(spinUntil([&] { return player()->position() >= 19 && player()->position() <= 21; }));
    QVERIFY(property(playerIface, "Position").toLongLong() >= 19'000'000LL);
    // A position meant for another track is not this one's.
    QVERIFY(call("SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/solvane/Solvane/track/999")),
                                 qlonglong(2'000'000)}));
    QVERIFY(call("Seek", {qlonglong(-10'000'000)}));
    QVERIFY(spinUntil([&] { return player()->position() >= 9 && player()->position() <= 11; }));

    QVERIFY(setProperty(playerIface, "Volume", 0.4));
    QVERIFY(spinUntil([&] { return player()->volume() == 40; }));
    QVERIFY(qAbs(property(playerIface, "Volume").toDouble() - 0.4) < 0.01);

    QVERIFY(m_client.driver()->click("playerBack"));
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return !registered(); }));
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestMpris>(argc, argv);
}

#include "tst_mpris.moc"
