#include "features/notifications/NotificationsController.h"

#include "features/notifications/NotificationValues.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"
#include "lib/core/util/Async.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotifications, "solvane.notifications")

namespace solvane {

using namespace notifications;

NotificationsController::NotificationsController(QObject* parent)
    : NotificationsController(ServiceContainer::current(), parent) {}

NotificationsController::NotificationsController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_model(new NotificationListModel(this)) {
    // Also after a change of language, when the rows are redrawn: the badge's digits follow.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &NotificationsController::unreadCountChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &NotificationsController::unreadCountChanged);
}

QString NotificationsController::badgeText() const {
    return notifications::badgeText(unreadCount());
}

void NotificationsController::start() {
    if (!m_started) {
        m_started = true;
        retry();
    }
}

void NotificationsController::retry() {
    runDetached(this, load(), "Loading notifications");
}
void NotificationsController::refresh() {
    runDetached(this, reload(), "Refreshing notifications");
}
void NotificationsController::markAllRead() {
    runDetached(this, markAll(), "Marking all notifications read");
}

QCoro::Task<QList<QJsonObject>> NotificationsController::fetch(ServiceContainer* container) {
    const QJsonValue data = co_await container->apiClientProvider()->get(Endpoints::notifications);
    co_return NotificationListModel::fromReply(data);
}

QCoro::Task<> NotificationsController::load() {
    QPointer<NotificationsController> self(this);
    m_status = Loading;
    m_errorText.clear();
    emit statusChanged();
    std::exception_ptr failure;
    QList<QJsonObject> items;
    try {
        items = co_await fetch(container());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_status = Error;
        m_errorText = solvane::errorText(lcNotifications(), "Loading notifications", failure);
    } else {
        m_model->assign(std::move(items));
        m_status = Ready;
    }
    emit statusChanged();
}

QCoro::Task<> NotificationsController::reload() {
    QPointer<NotificationsController> self(this);
    m_refreshing = true;
    emit refreshingChanged();
    std::exception_ptr failure;
    QList<QJsonObject> items;
    try {
        items = co_await fetch(container());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_refreshing = false;
    emit refreshingChanged();
    if (failure) {
        showMessage(QCoreApplication::translate("NotificationsController", "Could not refresh: %1")
                        .arg(solvane::errorText(lcNotifications(), "Refreshing notifications", failure)));
        co_return;
    }
    m_model->assign(std::move(items));
    m_status = Ready;
    m_errorText.clear();
    emit statusChanged();
}

int NotificationsController::rowOf(const QJsonObject& item) const {
    // Rows move when a refresh lands in between; the object itself is what was marked.
    const QList<QJsonObject>& items = m_model->items();
    for (int row = 0; row < items.size(); ++row) {
        if (items[row].value(QStringLiteral("id")) == item.value(QStringLiteral("id")) &&
            items[row].value(QStringLiteral("created_at")) == item.value(QStringLiteral("created_at"))) {
            return row;
        }
    }
    return -1;
}

QCoro::Task<> NotificationsController::send(qint64 id) {
    co_await container()->apiClientProvider()->post(Endpoints::notificationRead(id));
}

QCoro::Task<> NotificationsController::markRead(int row) {
    if (!m_model->contains(row)) {
        co_return;
    }
    const QJsonObject item = m_model->at(row);
    const std::optional<qint64> id = idOf(item.value(QStringLiteral("id")));
    if (!id || isRead(item.value(QStringLiteral("read")))) {
        co_return;
    }
    QPointer<NotificationsController> self(this);
    m_model->setRead(row, true);
    try {
        co_await send(*id);
    } catch (...) {
        if (self) {
            m_model->setRead(rowOf(item), false);
            showMessage(QCoreApplication::translate("NotificationsController", "Could not mark as read: %1")
                            .arg(solvane::errorText(lcNotifications(), "Marking a notification read",
                                                    std::current_exception())));
        }
    }
}

QCoro::Task<> NotificationsController::markAll() {
    QPointer<NotificationsController> self(this);
    // Only those the service can be told about: one without an id would show read here
    // and come back unread at the next visit.
    QList<std::pair<QJsonObject, qint64>> pending;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QJsonObject& item = m_model->at(row);
        const std::optional<qint64> id = idOf(item.value(QStringLiteral("id")));
        if (id && !isRead(item.value(QStringLiteral("read")))) {
            pending.append({item, *id});
            m_model->setRead(row, true);
        }
    }
    int failed = 0;
    std::exception_ptr lastFailure;
    for (const auto& [item, id] : pending) {
        try {
            co_await send(id);
        } catch (...) {
            lastFailure = std::current_exception();
            ++failed;
            if (self) {
                m_model->setRead(rowOf(item), false);
            }
        }
        if (!self) {
            co_return;
        }
    }
    if (failed == 1) {
        showMessage(
            QCoreApplication::translate("NotificationsController", "Could not mark as read: %1")
                .arg(solvane::errorText(lcNotifications(), "Marking a notification read", lastFailure)));
    } else if (failed > 1) {
        showMessage(
            QCoreApplication::translate("NotificationsController",
                                        "Could not mark %n notifications as read: %1", "", failed)
                .arg(solvane::errorText(lcNotifications(), "Marking notifications read", lastFailure)));
    }
}

DialogRequest* NotificationsController::detailSheet(int row) const {
    const QModelIndex index = m_model->index(row);
    auto* request = new DialogRequest(QStringLiteral("notification"));
    request->setTitle(index.data(NotificationListModel::TitleRole).toString())
        ->setText(index.data(NotificationListModel::BodyRole).toString())
        ->setDetail(QStringLiteral("absoluteTime"), index.data(NotificationListModel::AbsoluteTimeRole))
        ->setDetail(QStringLiteral("typeIcon"), index.data(NotificationListModel::IconRole))
        ->setDetail(QStringLiteral("typeColor"), index.data(NotificationListModel::ColorRole));
    return request;
}

void NotificationsController::open(int row) {
    if (!m_model->contains(row)) {
        return;
    }
    DialogRequest* sheet = detailSheet(row);
    runDetached(this, markRead(row), "Marking a notification read");
    present(sheet);
}

} // namespace solvane
