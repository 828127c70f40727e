#include "features/home/ProfileSwitchModel.h"

namespace solvane {

ProfileSwitchModel::ProfileSwitchModel(QObject* parent) : QAbstractListModel(parent) {}

int ProfileSwitchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ProfileSwitchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) {
        return {};
    }
    const IptvProfileModel& p = m_items.at(index.row());
    switch (role) {
    case UuidRole:
        return p.uuid;
    case NameRole:
        return p.name;
    case IsOpenRole:
        return p.uuid == m_openUuid;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileSwitchModel::roleNames() const {
    return {{UuidRole, "uuid"}, {NameRole, "name"}, {IsOpenRole, "isOpen"}};
}

void ProfileSwitchModel::assign(const QList<IptvProfileModel>& profiles) {
    // A handful of rows, replaced whole: the menu is built when it opens.
    beginResetModel();
    m_items = profiles;
    endResetModel();
}

void ProfileSwitchModel::setOpenUuid(const QString& uuid) {
    if (uuid != m_openUuid) {
        m_openUuid = uuid;
        if (!m_items.isEmpty()) {
            emit dataChanged(index(0), index(int(m_items.size()) - 1), {IsOpenRole});
        }
    }
}

QString ProfileSwitchModel::openName() const {
    for (const IptvProfileModel& p : m_items) {
        if (p.uuid == m_openUuid) {
            return p.name;
        }
    }
    return {};
}

} // namespace solvane
