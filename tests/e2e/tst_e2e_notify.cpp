// The operator's notify command against a real solvane-server and the real client: a note
// posted to this device's account shows on the bell at the next count, the notifications
// screen lists it, opening it marks it read on the service; a note posted to every account
// reaches this one too.

#include "E2eKit.h"

#include "lib/core/database/SecureStore.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class EndToEndNotify : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start({m_dir.filePath("server")}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
    }

    void notifyReachesTheBell() {
        WindowDriver* d = m_client.driver();
        // The welcome screen shows once the device is registered; skip to the shell.
        QVERIFY(m_client.at("/welcome"));
        QVERIFY(d->waitForStillStack());
        QVERIFY(d->click("skipButton"));
        QVERIFY(m_client.at("/home"));
        QVERIFY(d->waitForStillStack());
        const std::optional<QString> device =
            await(m_client.container()->secureStoreProvider()->deviceUuid());
        QVERIFY(device && !device->isEmpty());
        QVERIFY(!d->find("railNotificationsBadge"));

        // To this account only.
        QCOMPARE(notify({"--account", *device, "--title", "Maintenance tonight", "--body",
                         "The service rests from 02:00 to 03:00 UTC.", "--type", "warning"}),
                 0);
        comeBackToShell();
        QVERIFY2(d->waitFor("railNotificationsBadge"), "the bell did not count the new notification");
        QCOMPARE(d->textOf("railNotificationsBadge"), QStringLiteral("1"));
        m_client.shoot("e2e-home-bell");

        QVERIFY(d->click("railNotifications"));
        QVERIFY(m_client.at("/notifications"));
        QVERIFY(d->waitForStillStack());
        QQuickItem* card = d->waitFor("notificationCard");
        QVERIFY(card);
        QCOMPARE(card->property("title").toString(), QStringLiteral("Maintenance tonight"));
        QVERIFY(d->find("unreadDot"));
        m_client.shoot("e2e-notifications");
        // The pictures switch styles and languages, and the list may have been reloaded
        // meanwhile: the card is looked up again.
        card = d->waitFor("notificationCard");
        QVERIFY(card);
        QVERIFY(d->click(card));
        QVERIFY(d->waitFor("notificationSheet"));
        QVERIFY(spinUntil([&] { return !d->find("unreadDot"); }));
        QTest::keyClick(m_client.window(), Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return !d->find("notificationSheet"); }));

        // The service kept it read: the bell counts none on the way back, and a new visit
        // lists it without the dot.
        m_client.router()->back();
        QVERIFY(m_client.at("/home"));
        QVERIFY(d->waitForStillStack());
        QVERIFY(spinUntil([&] { return !d->find("railNotificationsBadge"); }));
        m_client.router()->push("/notifications");
        QVERIFY(d->waitFor("notificationCard"));
        QVERIFY(!d->find("unreadDot"));
        m_client.router()->back();
        QVERIFY(m_client.at("/home"));

        // To everyone.
        QCOMPARE(notify({"--title", "Version 1.2 is out", "--type", "update"}), 0);
        comeBackToShell();
        QVERIFY2(d->waitFor("railNotificationsBadge"), "a notification to all did not reach this account");
        QCOMPARE(d->textOf("railNotificationsBadge"), QStringLiteral("1"));

        // An account nobody has is refused and posts nothing.
        QCOMPARE(notify({"--account", "00000000-0000-0000-0000-000000000000", "--title", "Lost"}), 1);
    }

private:
    // The operator's command on the service's data, as the operator runs it.
    int notify(const QStringList& arguments) {
        QProcess command;
        command.setProcessChannelMode(QProcess::ForwardedChannels);
        command.start(QStringLiteral(SOLVANE_SERVER_BINARY),
                      QStringList{"--data-dir", m_dir.filePath("server"), "notify"} + arguments);
        if (!command.waitForFinished(30000)) {
            command.kill();
            return -1;
        }
        return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    }

    // A visit to settings and back: the shell counts again when the user returns to it.
    void comeBackToShell() {
        m_client.router()->push("/settings");
        QVERIFY(m_client.at("/settings"));
        QVERIFY(m_client.driver()->waitForStillStack());
        m_client.router()->back();
        QVERIFY(m_client.at("/home"));
        QVERIFY(m_client.driver()->waitForStillStack());
    }

    QTemporaryDir m_dir;
    e2e::Server m_server;
    e2e::Client m_client;
};

int main(int argc, char* argv[]) {
    return runWindowTest<EndToEndNotify>(argc, argv);
}

#include "tst_e2e_notify.moc"
