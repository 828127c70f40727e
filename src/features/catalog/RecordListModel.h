#pragma once

#include "core/models/CatalogModels.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <functional>

namespace solvane {

// How a record shows in QML: its role names and values. Specialised per record type.
template <typename T>
struct RecordRoles;

template <>
struct RecordRoles<ChannelModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const ChannelModel& record, int role);
    static QString key(const ChannelModel& record) { return record.externalId; }
};

template <>
struct RecordRoles<MovieModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const MovieModel& record, int role);
    static QString key(const MovieModel& record) { return record.externalId; }
};

template <>
struct RecordRoles<SeriesModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const SeriesModel& record, int role);
    static QString key(const SeriesModel& record) { return record.externalId; }
};

// Roles every record list has, after the record's own.
enum RecordListRole { FavoriteRole = Qt::UserRole + 100, IndexRole };

// A list of catalogue records for a virtualised view. Pages are appended with
// beginInsertRows, so loading page 200 costs what page 1 did; only a new first page
// resets the list.
template <typename T>
class RecordListModel : public QAbstractListModel {
public:
    explicit RecordListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_items.size()) {
            return {};
        }
        const T& record = m_items.at(index.row());
        if (role == FavoriteRole) {
            return m_isFavorite ? m_isFavorite(RecordRoles<T>::key(record)) : false;
        }
        if (role == IndexRole) {
            return index.row();
        }
        return RecordRoles<T>::value(record, role);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names = RecordRoles<T>::names();
        names.insert(FavoriteRole, "favorite");
        names.insert(IndexRole, "recordIndex");
        return names;
    }

    const QList<T>& items() const { return m_items; }
    const T& at(int row) const { return m_items.at(row); }
    bool isEmpty() const { return m_items.isEmpty(); }

    void replace(QList<T> items) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

    void append(const QList<T>& items) {
        if (items.isEmpty()) {
            return;
        }
        beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
        m_items.append(items);
        endInsertRows();
    }

    void clear() { replace({}); }

    // The favourite mark of each row comes from this predicate; call favoritesChanged()
    // when its answers change.
    void setFavoritePredicate(std::function<bool(const QString&)> isFavorite) { m_isFavorite = std::move(isFavorite); }

    // Only the rows whose key changed are told, so a heart flips without touching the rest.
    void favoritesChanged(const QSet<QString>& keys) {
        for (int row = 0; row < m_items.size(); ++row) {
            if (keys.contains(RecordRoles<T>::key(m_items.at(row)))) {
                const QModelIndex i = index(row);
                emit dataChanged(i, i, {FavoriteRole});
            }
        }
    }

private:
    QList<T> m_items;
    std::function<bool(const QString&)> m_isFavorite;
};

} // namespace solvane
