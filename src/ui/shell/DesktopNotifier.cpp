#include "ui/shell/DesktopNotifier.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/NotificationFields.h"
#include "lib/core/util/Async.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/shell/Router.h"
#include "ui/shell/WindowFront.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QJsonValue>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesktopNotes, "solvane.shell.notifications")

namespace solvane {

namespace {
const QString notifyService = QStringLiteral("org.freedesktop.Notifications");
const QString notifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notifyInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int bodyLimit = 500; // the desktop shows a few lines; the rest is in the window
} // namespace

DesktopNotifier::DesktopNotifier(AppDatabase* database, Router* router, QObject* parent)
    : QObject(parent), m_database(database), m_router(router) {}

void DesktopNotifier::follow(ProfilesRepository* profiles) {
    connect(profiles, &ProfilesRepository::listed, this, &DesktopNotifier::offerProfiles);
}

void DesktopNotifier::load() {
    if (m_database) {
        runDetached(this, read(), "Reading the desktop notifications setting");
    }
}

QCoro::Task<> DesktopNotifier::read() {
    QPointer<DesktopNotifier> self(this);
    const auto stored = co_await m_database->getSetting(QString::fromLatin1(settingKey));
    if (!self || m_changed) {
        co_return;
    }
    const bool on = stored.value_or(QString()) != QLatin1String("0");
    if (on != m_enabled) {
        m_enabled = on;
        emit enabledChanged();
    }
}

void DesktopNotifier::setEnabled(bool on) {
    m_changed = true;
    if (on == m_enabled) {
        return;
    }
    m_enabled = on;
    emit enabledChanged();
    if (m_database) {
        runDetached(this,
                    m_database->setSetting(QString::fromLatin1(settingKey),
                                           on ? QStringLiteral("1") : QStringLiteral("0")),
                    "Saving the desktop notifications setting");
    }
}

bool DesktopNotifier::windowActive() const {
    if (m_windowActive) {
        return m_windowActive();
    }
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopNotifier::offerServiceNotifications(const QList<QJsonObject>& items) {
    const bool first = !m_seenNotifications.has_value();
    if (first) {
        m_seenNotifications.emplace();
    }
    for (const QJsonObject& item : items) {
        const std::optional<qint64> id = notifications::idOf(item.value(QStringLiteral("id")));
        if (!id || m_seenNotifications->contains(*id)) {
            continue;
        }
        m_seenNotifications->insert(*id);
        // What was there at start-up is not news; nor is what the user read elsewhere.
        if (first || notifications::isRead(item.value(QStringLiteral("read")))) {
            continue;
        }
        QString title = item.value(QStringLiteral("title")).toVariant().toString();
        if (title.isEmpty()) {
            title = tr("New notification");
        }
        show(title, item.value(QStringLiteral("body")).toVariant().toString(),
             QStringLiteral("/notifications"));
    }
}

void DesktopNotifier::offerProfiles(const QList<IptvProfileModel>& profiles) {
    for (const IptvProfileModel& p : profiles) {
        const QString before = m_importStates.value(p.uuid);
        m_importStates.insert(p.uuid, p.importState);
        const bool wasImporting = before == QLatin1String("queued") || before == QLatin1String("running");
        if (!wasImporting || p.isImporting()) {
            continue;
        }
        if (p.importState == QLatin1String("failed")) {
            show(tr("Import failed"),
                 p.importMessage.isEmpty() ? tr("%1 could not be imported.").arg(p.name)
                                           : tr("%1 could not be imported: %2").arg(p.name, p.importMessage),
                 QStringLiteral("/profiles"));
        } else {
            show(tr("Import finished"),
                 tr("%1 is ready: %Ln channels", nullptr, int(p.channelCount)).arg(p.name),
                 QStringLiteral("/home"));
        }
    }
}

bool DesktopNotifier::serverTakesMarkup() {
    if (!m_markup) {
        // Asked once, without waiting; until the answer comes, text is escaped as for a
        // server that reads markup, which is what the common ones do.
        m_markup = true;
        QDBusMessage ask = QDBusMessage::createMethodCall(notifyService, notifyPath, notifyInterface,
                                                          QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<QStringList> reply = *w;
            if (!reply.isError()) {
                m_markup = reply.value().contains(QStringLiteral("body-markup"));
            }
            w->deleteLater();
        });
    }
    return *m_markup;
}

bool DesktopNotifier::show(const QString& summary, const QString& body, const QString& route) {
    if (!m_enabled || windowActive()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    if (!m_listening) {
        m_listening = true;
        bus.connect(notifyService, notifyPath, notifyInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
        bus.connect(notifyService, notifyPath, notifyInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onClosed(uint, uint)));
    }
    // The service's texts are data: where the desktop reads markup, they are escaped.
    QString text = body.left(bodyLimit);
    if (serverTakesMarkup()) {
        text = text.toHtmlEscaped();
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.solvane.Solvane"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    QDBusMessage notify =
        QDBusMessage::createMethodCall(notifyService, notifyPath, notifyInterface, QStringLiteral("Notify"));
    notify << QStringLiteral("Solvane") << uint(0) << QStringLiteral("org.solvane.Solvane")
           << summary.left(200) << text << QStringList{QStringLiteral("default"), tr("Open")} << hints
           << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, 10000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, route](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCInfo(lcDesktopNotes) << "the desktop showed no notification:" << reply.error().message();
        } else {
            m_routes.insert(reply.value(), route);
        }
        w->deleteLater();
    });
    return true;
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    const auto it = m_routes.constFind(id);
    if (it == m_routes.constEnd() || action != QLatin1String("default")) {
        return;
    }
    const QString route = *it;
    m_routes.remove(id);
    bringToFront(mainWindow());
    if (m_router && m_router->location() != route) {
        if (route == QLatin1String("/home")) {
            m_router->go(route);
        } else {
            m_router->push(route);
        }
    }
    emit activated(route);
}

void DesktopNotifier::onClosed(uint id, uint) {
    m_routes.remove(id);
}

} // namespace solvane
