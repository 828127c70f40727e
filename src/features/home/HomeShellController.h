#pragma once

#include "features/home/ProfileSwitchModel.h"
#include "ui/screen/ScreenController.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The main screen: four catalogue tabs kept alive together, the ways to search, local
// media, notifications and settings, and the choice of the default IPTV profile when none
// is active yet.
class HomeShellController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY unreadCountChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profilesChanged)
    Q_PROPERTY(QAbstractItemModel* profiles READ profiles CONSTANT)
public:
    // How often the bell asks again while the shell is shown.
    static constexpr int unreadRefreshMs = 60 * 1000;

    // 720 logical pixels and wider: side rail; narrower: top bar and bottom bar.
    static constexpr qreal wideFrom = 720;

    explicit HomeShellController(QObject* parent = nullptr);
    explicit HomeShellController(ServiceContainer* container, QObject* parent = nullptr);

    Q_INVOKABLE static bool isWide(qreal width) { return width >= wideFrom; }

    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int index);
    // Shows the tab registered under `key`; an unknown key changes nothing.
    Q_INVOKABLE void showTab(const QString& key);
    // What the shell was opened for: {tab, search} shows that tab and keeps the words for it
    // (a search's "See all"). Anything else changes nothing.
    Q_INVOKABLE void openWith(const QVariant& extra);
    // The words the tab `key` is to search for, once; empty when there are none.
    Q_INVOKABLE QString takeSearch(const QString& key);

    // The tabs the features registered, in order: {key, icon, source}; `source` is empty
    // while that tab's screen does not exist yet (the view shows a placeholder).
    QVariantList tabs() const;

    // Runs once, after the shell's first frame.
    Q_INVOKABLE void start();

    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openLocalMedia();
    Q_INVOKABLE void openNotifications();
    Q_INVOKABLE void openSettings();

    // The bell: unread notifications, asked when the shell opens, when the user comes back
    // to it and every minute; a failed question keeps the last count.
    int unreadCount() const { return m_unreadCount; }
    QString unreadBadge() const;
    QCoro::Task<> refreshUnread();

    // Makes the service's default profile (or the first one) active when none is; the list
    // also fills the switcher.
    QCoro::Task<> selectDefaultProfile();

    // The switcher: the open profile's name (empty while none is known), the profiles, and
    // the way to open another. The list is asked again each time the switcher opens.
    QString profileName() const { return m_profiles->openName(); }
    ProfileSwitchModel* profiles() const { return m_profiles; }
    Q_INVOKABLE void reloadProfiles();
    Q_INVOKABLE void switchProfile(const QString& uuid);
    Q_INVOKABLE void manageProfiles();

signals:
    void currentTabChanged();
    void unreadCountChanged();
    void profilesChanged();

protected:
    // The badge writes its count in the display language's digits.
    void retranslate() override { emit unreadCountChanged(); }

private:
    QCoro::Task<QList<IptvProfileModel>> fetchProfiles();

    ProfileSwitchModel* m_profiles;
    int m_unreadCount = 0;
    int m_currentTab = 0;
    bool m_started = false;
    QString m_searchTab;
    QString m_searchWords;
};

} // namespace solvane
