#include "ui/screen/browse/CategoryChoice.h"

namespace solvane {

CategoryChoice::CategoryChoice(QString allLabel, QObject* parent)
    : QAbstractListModel(parent), m_allLabel(std::move(allLabel)) {}

int CategoryChoice::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_categories.size()) + 1;
}

QVariant CategoryChoice::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() > m_categories.size()) {
        return {};
    }
    const bool all = index.row() == 0;
    switch (role) {
    case IdRole:
        return all ? QString() : m_categories.at(index.row() - 1).externalId;
    case NameRole:
    case Qt::DisplayRole:
        return all ? m_allLabel : m_categories.at(index.row() - 1).name;
    case IsAllRole:
        return all;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryChoice::roleNames() const {
    return {{IdRole, "categoryId"}, {NameRole, "name"}, {IsAllRole, "isAll"}};
}

int CategoryChoice::selectedRow() const {
    if (!m_selected) {
        return 0;
    }
    for (int i = 0; i < m_categories.size(); ++i) {
        if (m_categories.at(i).externalId == *m_selected) {
            return i + 1;
        }
    }
    return 0;
}

void CategoryChoice::setCategories(QList<CategoryModel> categories) {
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
    emit selectionChanged();
}

void CategoryChoice::setLoading(bool loading) {
    if (loading != m_loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

bool CategoryChoice::select(const std::optional<QString>& id) {
    if (id == m_selected) {
        return false;
    }
    m_selected = id;
    emit selectionChanged();
    return true;
}

bool CategoryChoice::selectRow(int row) {
    if (row <= 0 || row > m_categories.size()) {
        return select(std::nullopt);
    }
    return select(m_categories.at(row - 1).externalId);
}

void CategoryChoice::reset() {
    m_selected.reset();
    setLoading(false);
    setCategories({});
}

} // namespace solvane
