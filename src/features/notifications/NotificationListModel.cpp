#include "features/notifications/NotificationListModel.h"

#include "features/notifications/NotificationValues.h"
#include "lib/core/localization/Translations.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace solvane {

using namespace notifications;

NotificationListModel::NotificationListModel(QObject* parent) : QAbstractListModel(parent) {
    Translations::refreshRowsOnChange(this);
}

int NotificationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !contains(index.row())) {
        return {};
    }
    const QJsonObject& item = m_items.at(index.row());
    switch (role) {
    case TitleRole: {
        const QString title = item.value(QStringLiteral("title")).toVariant().toString();
        return title.isEmpty() ? QCoreApplication::translate("NotificationListModel", "Notification") : title;
    }
    case BodyRole:
        return item.value(QStringLiteral("body")).toVariant().toString();
    case ReadRole:
        return isRead(item.value(QStringLiteral("read")));
    case RelativeTimeRole:
        return relativeTime(parseDate(item.value(QStringLiteral("created_at"))),
                            QDateTime::currentDateTime());
    case AbsoluteTimeRole:
        return absoluteTime(parseDate(item.value(QStringLiteral("created_at"))));
    case IconRole:
        return typeLook(item.value(QStringLiteral("type")).toVariant().toString()).icon;
    case ColorRole:
        return typeLook(item.value(QStringLiteral("type")).toVariant().toString()).color;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const {
    return {{TitleRole, "title"},
            {BodyRole, "body"},
            {ReadRole, "read"},
            {RelativeTimeRole, "relativeTime"},
            {AbsoluteTimeRole, "absoluteTime"},
            {IconRole, "typeIcon"},
            {ColorRole, "typeColor"}};
}

void NotificationListModel::assign(QList<QJsonObject> items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void NotificationListModel::setRead(int row, bool read) {
    if (!contains(row)) {
        return;
    }
    m_items[row].insert(QStringLiteral("read"), read);
    emit dataChanged(index(row), index(row), {ReadRole});
}

int NotificationListModel::unreadCount() const {
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const QJsonObject& item) {
        return !isRead(item.value(QStringLiteral("read")));
    }));
}

QList<QJsonObject> NotificationListModel::fromReply(const QJsonValue& data) {
    QList<QJsonObject> items;
    for (const QJsonValue& element : data.toArray()) {
        if (element.isObject()) {
            items.append(element.toObject());
        }
    }
    const auto when = [](const QJsonObject& item) {
        const std::optional<QDateTime> date = parseDate(item.value(QStringLiteral("created_at")));
        return date ? date->toMSecsSinceEpoch() : qint64(0);
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const QJsonObject& a, const QJsonObject& b) { return when(a) > when(b); });
    return items;
}

} // namespace solvane
