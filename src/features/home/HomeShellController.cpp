#include "features/home/HomeShellController.h"

#include "features/notifications/NotificationValues.h"
#include "features/notifications/NotificationsController.h"
#include "lib/core/util/Async.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/FeatureRegistration.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <utility>

Q_LOGGING_CATEGORY(lcHome, "solvane.home")

namespace solvane {

HomeShellController::HomeShellController(QObject* parent)
    : HomeShellController(ServiceContainer::current(), parent) {}

HomeShellController::HomeShellController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_profiles(new ProfileSwitchModel(this)) {
    ObservableString* active = container->activeProfileProvider();
    m_profiles->setOpenUuid(active->value());
    connect(active, &ObservableString::valueChanged, this, [this, active] {
        m_profiles->setOpenUuid(active->value());
        emit profilesChanged();
    });
}

QCoro::Task<QList<IptvProfileModel>> HomeShellController::fetchProfiles() {
    QPointer<HomeShellController> self(this);
    const QList<IptvProfileModel> list = co_await container()->profilesRepositoryProvider()->list();
    if (self) {
        m_profiles->assign(list);
        emit profilesChanged();
    }
    co_return list;
}

void HomeShellController::reloadProfiles() {
    auto ask = [](HomeShellController* self) -> QCoro::Task<> {
        try {
            co_await self->fetchProfiles();
        } catch (const std::exception& error) {
            // The switcher keeps the list it has.
            qCInfo(lcHome) << "profiles for the switcher not read:" << error.what();
        }
    };
    runDetached(this, ask(this), "Listing the profiles");
}

void HomeShellController::switchProfile(const QString& uuid) {
    container()->activeProfileProvider()->setValue(uuid);
}

void HomeShellController::manageProfiles() {
    router()->push(QStringLiteral("/profiles"));
}

void HomeShellController::setCurrentTab(int index) {
    if (index < 0 || index >= int(FeatureRegistration::homeTabs().size()) || index == m_currentTab) {
        return;
    }
    m_currentTab = index;
    emit currentTabChanged();
}

void HomeShellController::showTab(const QString& key) {
    const QList<HomeTab> tabs = FeatureRegistration::homeTabs();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).key == key) {
            setCurrentTab(int(i));
            return;
        }
    }
}

void HomeShellController::openWith(const QVariant& extra) {
    const QVariantMap map = extra.toMap();
    const QString tab = map.value(QStringLiteral("tab")).toString();
    if (tab.isEmpty()) {
        return;
    }
    showTab(tab);
    m_searchTab = tab;
    m_searchWords = map.value(QStringLiteral("search")).toString().trimmed();
}

QString HomeShellController::takeSearch(const QString& key) {
    if (key.isEmpty() || key != m_searchTab) {
        return {};
    }
    m_searchTab.clear();
    return std::exchange(m_searchWords, QString());
}

QVariantList HomeShellController::tabs() const {
    QVariantList list;
    for (const HomeTab& tab : FeatureRegistration::homeTabs()) {
        // A view that is not in the resources shows the placeholder, as one not written yet.
        const bool present = tab.source.isEmpty() || QFile::exists(QLatin1Char(':') + tab.source.path());
        QVariantMap entry;
        entry.insert(QStringLiteral("key"), tab.key);
        entry.insert(QStringLiteral("icon"), tab.icon);
        entry.insert(QStringLiteral("source"), present ? tab.source : QUrl());
        list.append(entry);
    }
    return list;
}

void HomeShellController::start() {
    if (!m_started) {
        m_started = true;
        runDetached(this, selectDefaultProfile(), "Choosing the default profile");
        runDetached(this, refreshUnread(), "Counting unread notifications");
        // Back on the shell (from the notifications screen, most often): count again.
        const int depth = router()->depth();
        connect(router(), &Router::stackChanged, this, [this, depth] {
            if (router()->depth() == depth && router()->screen() == QLatin1String("HomeShell")) {
                runDetached(this, refreshUnread(), "Counting unread notifications");
            }
        });
        auto* timer = new QTimer(this);
        timer->setInterval(unreadRefreshMs);
        connect(timer, &QTimer::timeout, this,
                [this] { runDetached(this, refreshUnread(), "Counting unread notifications"); });
        timer->start();
    }
}

QString HomeShellController::unreadBadge() const {
    return notifications::badgeText(m_unreadCount);
}

QCoro::Task<> HomeShellController::refreshUnread() {
    QPointer<HomeShellController> self(this);
    int unread = 0;
    try {
        const QList<QJsonObject> items = co_await NotificationsController::fetch(container());
        if (self && container()) {
            container()->desktopNotifierProvider()->offerServiceNotifications(items);
        }
        for (const QJsonObject& item : items) {
            unread += notifications::isRead(item.value(QStringLiteral("read"))) ? 0 : 1;
        }
    } catch (const std::exception& error) {
        qCInfo(lcHome) << "unread notifications not counted:" << error.what();
        co_return;
    }
    if (self && unread != m_unreadCount) {
        m_unreadCount = unread;
        emit unreadCountChanged();
    }
}

void HomeShellController::openSearch() {
    router()->push(QStringLiteral("/search"));
}
void HomeShellController::openLocalMedia() {
    router()->push(QStringLiteral("/local"));
}
void HomeShellController::openNotifications() {
    router()->push(QStringLiteral("/notifications"));
}
void HomeShellController::openSettings() {
    router()->push(QStringLiteral("/settings"));
}

QCoro::Task<> HomeShellController::selectDefaultProfile() {
    QPointer<HomeShellController> self(this);
    ObservableString* active = container()->activeProfileProvider();
    if (active->isSet()) {
        reloadProfiles(); // the switcher's names
        co_return;
    }
    QList<IptvProfileModel> profiles;
    try {
        profiles = co_await fetchProfiles();
    } catch (const std::exception& error) {
        // The tabs show their "no profile" views until one is chosen on the profiles screen.
        qCInfo(lcHome) << "no default profile:" << error.what();
        co_return;
    }
    // Someone may have opened a profile meanwhile: only an empty choice is filled.
    if (!self || profiles.isEmpty() || active->isSet()) {
        co_return;
    }
    const IptvProfileModel* chosen = &profiles.first();
    for (const IptvProfileModel& profile : profiles) {
        if (profile.isDefault) {
            chosen = &profile;
            break;
        }
    }
    active->setValue(chosen->uuid);
}

} // namespace solvane
