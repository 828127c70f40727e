#include "features/profiles/ProfileListModel.h"

#include "lib/core/localization/Translations.h"
#include "lib/services/GuideStatus.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <climits>

namespace solvane {

ProfileListModel::ProfileListModel(QObject* parent) : QAbstractListModel(parent) {
    Translations::refreshRowsOnChange(this);
}

int ProfileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ProfileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) {
        return {};
    }
    const IptvProfileModel& p = m_items.at(index.row());
    switch (role) {
    case UuidRole:
        return p.uuid;
    case NameRole:
        return p.name;
    case TypeLabelRole:
        return typeLabel(p.type);
    case ActiveRole:
        return p.isActive();
    case StatusLabelRole:
        return p.isActive() ? tr("Active") : tr("Disabled");
    case IsDefaultRole:
        return p.isDefault;
    case ChannelCountRole:
        return countText(p.channelCount);
    case MovieCountRole:
        return countText(p.movieCount);
    case SeriesCountRole:
        return countText(p.seriesCount);
    case LastSyncRole:
        return lastSyncText(p.lastSyncAt);
    case ImportTextRole:
        return importText(p);
    case IsOpenRole:
        return !m_openUuid.isEmpty() && p.uuid == m_openUuid;
    case GuideTextRole:
        return GuideStatus::summary(p);
    case GuideMissingRole:
        return GuideStatus::wantsAddress(p) && !GuideStatus::summary(p).isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileListModel::roleNames() const {
    return {
        {UuidRole, "uuid"},
        {NameRole, "name"},
        {TypeLabelRole, "typeLabel"},
        {ActiveRole, "active"},
        {StatusLabelRole, "statusLabel"},
        {IsDefaultRole, "isDefault"},
        {ChannelCountRole, "channelCount"},
        {MovieCountRole, "movieCount"},
        {SeriesCountRole, "seriesCount"},
        {LastSyncRole, "lastSync"},
        {ImportTextRole, "importText"},
        {IsOpenRole, "isOpen"},
        {GuideTextRole, "guideText"},
        {GuideMissingRole, "guideMissing"},
    };
}

std::optional<IptvProfileModel> ProfileListModel::find(const QString& uuid) const {
    for (const IptvProfileModel& p : m_items) {
        if (p.uuid == uuid) {
            return p;
        }
    }
    return std::nullopt;
}

QString ProfileListModel::importText(const IptvProfileModel& profile) {
    if (profile.importState == QLatin1String("queued")) {
        return tr("Waiting to import…");
    }
    if (profile.importState == QLatin1String("running")) {
        if (profile.importEntries && *profile.importEntries > 0) {
            return tr("Importing… %Ln entries so far", "",
                      int(qMin<qint64>(*profile.importEntries, INT_MAX)));
        }
        return tr("Importing…");
    }
    if (profile.importState == QLatin1String("failed")) {
        // The service's own sentence, shown as it came.
        return profile.importMessage.isEmpty() ? tr("The import failed.")
                                               : tr("The import failed: %1").arg(profile.importMessage);
    }
    return {};
}

void ProfileListModel::setOpenUuid(const QString& uuid) {
    if (uuid != m_openUuid) {
        m_openUuid = uuid;
        if (!m_items.isEmpty()) {
            emit dataChanged(index(0), index(int(m_items.size()) - 1), {IsOpenRole});
        }
    }
}

bool ProfileListModel::anyImporting() const {
    return std::any_of(m_items.cbegin(), m_items.cend(),
                       [](const IptvProfileModel& p) { return p.isImporting(); });
}

void ProfileListModel::assign(const QList<IptvProfileModel>& items) {
    QSet<QString> incoming;
    for (const IptvProfileModel& p : items) {
        incoming.insert(p.uuid);
    }
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (!incoming.contains(m_items.at(row).uuid)) {
            beginRemoveRows({}, row, row);
            m_items.removeAt(row);
            endRemoveRows();
        }
    }
    // What stays must keep its order; a reordered list is simply replaced.
    int kept = 0;
    for (const IptvProfileModel& p : items) {
        if (kept < m_items.size() && m_items.at(kept).uuid == p.uuid) {
            ++kept;
        }
    }
    if (kept != m_items.size()) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    for (int row = 0; row < items.size(); ++row) {
        if (row < m_items.size() && m_items.at(row).uuid == items.at(row).uuid) {
            m_items[row] = items.at(row);
            emit dataChanged(index(row), index(row));
        } else {
            beginInsertRows({}, row, row);
            m_items.insert(row, items.at(row));
            endInsertRows();
        }
    }
}

QString ProfileListModel::typeLabel(const QString& type) {
    if (type == QLatin1String("xtream")) {
        return QStringLiteral("Xtream Codes");
    }
    if (type == QLatin1String("m3u_url")) {
        return tr("M3U URL");
    }
    if (type == QLatin1String("m3u_file")) {
        return tr("M3U File");
    }
    return type;
}

QString ProfileListModel::lastSyncText(const std::optional<QDateTime>& lastSyncAt) {
    if (!lastSyncAt || !lastSyncAt->isValid()) {
        return tr("Last sync: Never");
    }
    //: How the time of the last sync is written: a QLocale date-time pattern.
    const QString pattern = tr("MMM d, yyyy h:mm AP");
    return tr("Last sync: %1").arg(Translations::locale().toString(lastSyncAt->toLocalTime(), pattern));
}

QString ProfileListModel::countText(qint64 count) {
    return Translations::locale().toString(count);
}

} // namespace solvane
