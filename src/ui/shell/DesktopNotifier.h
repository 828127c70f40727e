#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace solvane {

class AppDatabase;
class ProfilesRepository;
class Router;

// News for a user who is not looking at the window, on the desktop's notification service
// (org.freedesktop.Notifications): a notification from the service that was not there before,
// and an import that finished or failed. Nothing is shown while the window is active, or when
// the user turned them off (a setting of this device, on unless turned off). Clicking one
// brings the window to the front on the page it is about.
class DesktopNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's own, through the settings screen")
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
public:
    static constexpr const char* settingKey = "desktop_notifications";

    DesktopNotifier(AppDatabase* database, Router* router, QObject* parent = nullptr);

    // Follows the imports of every list of profiles the repository reads.
    void follow(ProfilesRepository* profiles);
    // Tests say whether the window is active; otherwise the application's state tells.
    void setWindowActive(std::function<bool()> active) { m_windowActive = std::move(active); }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    // Reads the stored choice; the property follows.
    void load();

    // The account's notifications as the service lists them: those not in the first list
    // seen, nor shown already, go to the desktop.
    void offerServiceNotifications(const QList<QJsonObject>& items);
    // A list of profiles: a profile that was importing and no longer is, finished or failed.
    void offerProfiles(const QList<IptvProfileModel>& profiles);

    // The desktop's notification: `route` is where a click leads. Returns whether it was sent.
    bool show(const QString& summary, const QString& body, const QString& route);

signals:
    void enabledChanged();
    // A notification was clicked: the window came to the front and went to `route`.
    void activated(const QString& route);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    QCoro::Task<> read();
    bool windowActive() const;
    bool serverTakesMarkup();

    AppDatabase* m_database;
    QPointer<Router> m_router;
    std::function<bool()> m_windowActive;
    bool m_enabled = true;
    bool m_changed = false; // set before the stored value came: that one is stale
    bool m_listening = false;
    std::optional<bool> m_markup;
    std::optional<QSet<qint64>> m_seenNotifications; // none: no list seen yet
    QHash<QString, QString> m_importStates;          // by profile
    QHash<uint, QString> m_routes;                   // by notification id
};

} // namespace solvane
