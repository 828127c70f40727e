#pragma once

#include "features/notifications/NotificationListModel.h"
#include "ui/screen/ScreenController.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The account's notifications: fetched when the screen opens (and on pull or retry), read
// one by one when opened or all at once. Read flags live only in the fetched objects; the
// service's values replace them at every fetch.
class NotificationsController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel* items READ items CONSTANT)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit NotificationsController(QObject* parent = nullptr);
    explicit NotificationsController(ServiceContainer* container, QObject* parent = nullptr);

    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    NotificationListModel* items() const { return m_model; }
    int unreadCount() const { return m_model->unreadCount(); }
    QString badgeText() const;
    bool refreshing() const { return m_refreshing; }

    // The first load (called by the view once shown) and the error view's retry.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    // Pull to refresh: the list stays when it fails.
    Q_INVOKABLE void refresh();
    // Marks the notification read (without waiting) and shows it whole in a sheet.
    Q_INVOKABLE void open(int row);
    // The sheet of a notification as it is now: title, body, absoluteTime, typeIcon, typeColor.
    DialogRequest* detailSheet(int row) const;
    Q_INVOKABLE void markAllRead();

    // The steps, awaitable for tests.
    QCoro::Task<> load();
    QCoro::Task<> reload();
    QCoro::Task<> markRead(int row);
    QCoro::Task<> markAll();

    // The service's list: fetched, objects only, newest first.
    static QCoro::Task<QList<QJsonObject>> fetch(ServiceContainer* container);

signals:
    void statusChanged();
    void unreadCountChanged();
    void refreshingChanged();

private:
    QCoro::Task<> send(qint64 id);
    int rowOf(const QJsonObject& item) const;

    NotificationListModel* m_model;
    Status m_status = Loading;
    QString m_errorText;
    bool m_started = false;
    bool m_refreshing = false;
};

} // namespace solvane
