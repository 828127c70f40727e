// The desktop's notifications against a stand-in notification service on a private session
// bus: only news, only while the window is not active and the user wants them, the service's
// texts escaped where the desktop reads markup, and a click that brings the window to the page.

#include "TestHelpers.h"

#include "lib/core/database/AppDatabase.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/Router.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
const QString name = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

struct Shown {
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};
} // namespace

// What a desktop's notification service answers, on a connection of its own.
class FakeNotifications : public QObject {
    Q_OBJECT
public:
    QList<Shown> shown;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"),
                             QStringLiteral("body-markup")};
};

class FakeNotificationsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationsAdaptor(FakeNotifications* fake) : QDBusAbstractAdaptor(fake), m_fake(fake) {}
public slots:
    QStringList GetCapabilities() { return m_fake->capabilities; }
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        m_fake->shown.push_back({summary, body, actions, hints});
        return uint(m_fake->shown.size());
    }
    void CloseNotification(uint) {}
    QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

private:
    FakeNotifications* m_fake;
};

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void serviceNewsOnlyWhileAway();
    void importsThatEnded();
    void turnedOffStaysOff();
    void clickBringsTheWindowToThePage();

private:
    QJsonObject item(qint64 id, const QString& title, const QString& body, bool read = false) const {
        return QJsonObject{{"id", id}, {"title", title}, {"body", body}, {"read", read}};
    }
    static IptvProfileModel profile(const QString& uuid, const QString& state, qint64 channels = 0,
                                    const QString& message = {}) {
        IptvProfileModel p;
        p.uuid = uuid;
        p.name = QStringLiteral("Home ") + uuid;
        p.importState = state;
        p.channelCount = channels;
        p.importMessage = message;
        return p;
    }

    QDBusConnection m_desktop{QString()};
    FakeNotifications m_fake;
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<DesktopNotifier> m_notifier;
    bool m_active = false;
};

void TestDesktopNotifier::initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        QSKIP("no session bus (the test runs under dbus-run-session)");
    }
    m_desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    new FakeNotificationsAdaptor(&m_fake);
    QVERIFY(m_desktop.registerObject(path, &m_fake, QDBusConnection::ExportAdaptors));
    QVERIFY(m_desktop.registerService(name));
}

void TestDesktopNotifier::init() {
    m_fake.shown.clear();
    m_active = false;
    m_db = std::make_unique<AppDatabase>(
        m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction())));
    m_router = std::make_unique<Router>();
    m_notifier = std::make_unique<DesktopNotifier>(m_db.get(), m_router.get());
    m_notifier->setWindowActive([this] { return m_active; });
}

void TestDesktopNotifier::cleanup() {
    m_notifier.reset();
    m_router.reset();
    m_db.reset();
}

void TestDesktopNotifier::serviceNewsOnlyWhileAway() {
    // What the account had when the program started is not news.
    m_notifier->offerServiceNotifications({item(1, "Old", "seen before")});
    m_active = true;
    m_notifier->offerServiceNotifications({item(1, "Old", "seen before"), item(2, "While you look", "")});
    m_active = false;
    m_notifier->offerServiceNotifications({item(1, "Old", "seen before"), item(2, "While you look", ""),
                                           item(3, "Read on the phone", "", true),
                                           item(4, "Maintenance <b>tonight</b>", "From 2 & 3 <i>am</i>")});
    QVERIFY(spinUntil([&] { return m_fake.shown.size() == 1; }));
    // Each shows once, whatever the later lists hold.
    m_notifier->offerServiceNotifications({item(4, "Maintenance <b>tonight</b>", "From 2 & 3 <i>am</i>")});
    const Shown& s = m_fake.shown.first();
    QCOMPARE(s.summary, QString("Maintenance <b>tonight</b>")); // the summary is never markup
    QCOMPARE(s.body, QString("From 2 &amp; 3 &lt;i&gt;am&lt;/i&gt;"));
    QVERIFY(s.actions.contains("default"));
    QCOMPARE(s.hints.value("desktop-entry").toString(), QString("org.solvane.Solvane"));
    // Nothing more came of the repeated list: the next one shown is the next one sent.
    QVERIFY(m_notifier->show("Sentinel", "", "/home"));
    QVERIFY(spinUntil([&] { return m_fake.shown.size() >= 2; }));
    QCOMPARE(m_fake.shown.size(), 2);
    QCOMPARE(m_fake.shown[1].summary, QString("Sentinel"));
}

void TestDesktopNotifier::importsThatEnded() {
    m_notifier->offerProfiles({profile("a", "running"), profile("b", "queued"), profile("c", "done", 5)});
    m_notifier->offerProfiles({profile("a", "done", 2059), profile("b", "running"), profile("c", "done", 5)});
    m_notifier->offerProfiles({profile("a", "done", 2059), profile("b", "failed", 0, "the playlist is empty"),
                               profile("c", "done", 5)});
    QVERIFY(spinUntil([&] { return m_fake.shown.size() == 2; }));
    QCOMPARE(m_fake.shown[0].summary, QString("Import finished"));
    QVERIFY2(m_fake.shown[0].body.contains("Home a") && m_fake.shown[0].body.contains("2,059"),
             qPrintable(m_fake.shown[0].body));
    QCOMPARE(m_fake.shown[1].summary, QString("Import failed"));
    QVERIFY(m_fake.shown[1].body.contains("the playlist is empty"));
}

void TestDesktopNotifier::turnedOffStaysOff() {
    m_notifier->setEnabled(false);
    m_notifier->offerProfiles({profile("a", "running")});
    m_notifier->offerProfiles({profile("a", "done", 1)});
    QVERIFY(!m_notifier->show("Hello", "there", "/home"));
    // The next start reads the choice.
    DesktopNotifier next(m_db.get(), m_router.get());
    QSignalSpy changed(&next, &DesktopNotifier::enabledChanged);
    next.load();
    QVERIFY(spinUntil([&] { return !next.isEnabled(); }));
    QCOMPARE(m_fake.shown.size(), 0);
}

void TestDesktopNotifier::clickBringsTheWindowToThePage() {
    QSignalSpy activated(m_notifier.get(), &DesktopNotifier::activated);
    QVERIFY(m_notifier->show("New", "notification", "/notifications"));
    QVERIFY(spinUntil([&] { return m_fake.shown.size() == 1; }));
    // Another program's click, or another action, is no click on this one.
    QDBusMessage other = QDBusMessage::createSignal(path, name, "ActionInvoked");
    other << uint(99) << QString("default");
    m_desktop.send(other);
    QDBusMessage click = QDBusMessage::createSignal(path, name, "ActionInvoked");
    click << uint(1) << QString("default");
    // The reply with its id may still be on its way: the click counts once it has come.
    QVERIFY(spinUntil([&] {
        if (activated.isEmpty()) {
            m_desktop.send(click);
            QTest::qWait(10);
        }
        return !activated.isEmpty();
    }));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toString(), QString("/notifications"));
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
