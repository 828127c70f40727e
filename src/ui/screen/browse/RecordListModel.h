#pragma once

#include "lib/core/models/CatalogModels.h"
#include "lib/core/util/Async.h"
#include "ui/screen/browse/PagedListModel.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace solvane {

// How a record shows in QML: its role names and values. Specialised per record type.
template <typename T> struct RecordRoles;

template <> struct RecordRoles<ChannelModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const ChannelModel& record, int role);
    static QString key(const ChannelModel& record) { return record.externalId; }
};

template <> struct RecordRoles<MovieModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const MovieModel& record, int role);
    static QString key(const MovieModel& record) { return record.externalId; }
};

template <> struct RecordRoles<SeriesModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const SeriesModel& record, int role);
    static QString key(const SeriesModel& record) { return record.externalId; }
};

// Roles every record list has, after the record's own; a screen's annotation roles start at
// FirstAnnotationRole.
enum RecordListRole {
    FavoriteRole = Qt::UserRole + 100,
    IndexRole,
    FirstAnnotationRole = Qt::UserRole + 200
};

// A browsed list of catalogue records, loaded page by page from a source the screen sets.
// Pages are appended with beginInsertRows, so page 200 costs what page 1 did; only a first
// page replaces the rows.
//
// Overlapping loads (fast typing, category changes, pull to refresh) are settled by a
// generation counter: only the answer of the latest first page, and of next pages asked
// after it, is applied. An answer is also dropped when `stillCurrent` says it no longer
// matters (another profile is active).
template <typename T> class RecordListModel : public PagedListModel {
public:
    using Fetch = std::function<QCoro::Task<Page<T>>(int page)>;

    explicit RecordListModel(QObject* parent = nullptr) : PagedListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }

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
        if (m_annotationNames.contains(role)) {
            return m_annotation ? m_annotation(RecordRoles<T>::key(record), role) : QVariant();
        }
        return RecordRoles<T>::value(record, role);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names = RecordRoles<T>::names();
        names.insert(FavoriteRole, "favorite");
        names.insert(IndexRole, "recordIndex");
        names.insert(m_annotationNames);
        return names;
    }

    const QList<T>& items() const { return m_items; }
    const T& at(int row) const { return m_items.at(row); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(int row) const { return row >= 0 && row < m_items.size(); }

    // A new query: the rows stay on screen until its first page answers (call load()).
    void setSource(Fetch fetch, std::function<bool()> stillCurrent = {}) {
        m_fetch = std::move(fetch);
        m_stillCurrent = std::move(stillCurrent);
        m_newQuery = true;
        restart(true);
    }

    // Nothing to show and nothing to load (no profile, or a new one before its first query).
    void reset() {
        m_fetch = {};
        m_stillCurrent = {};
        restart(false);
    }

    // Loads the first page of the current query: a new query's, or the same one's again
    // (a refresh, which keeps its rows when it fails). Awaitable for tests.
    QCoro::Task<> load() {
        if (!m_fetch) {
            co_return;
        }
        const int generation = beginFirstPage();
        const bool newQuery = m_newQuery;
        QPointer<PagedListModel> self(this);
        Fetch fetch = m_fetch;
        std::optional<Page<T>> result;
        std::exception_ptr failure;
        try {
            result = co_await fetch(1);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !isCurrent(generation) || !stillCurrent()) {
            co_return;
        }
        if (result) {
            // The state first: a view that makes the last row's delegate while the rows go in
            // asks canFetchMore() right then.
            firstPageArrived(result->lastPage, result->total);
            if (newQuery) {
                // Another query's rows: a new list, seen from its top.
                m_newQuery = false;
                replace(std::move(result->items));
            } else {
                update(std::move(result->items));
            }
        } else {
            firstPageFailed(failure);
        }
    }

    // The next page, when there is one to ask for. Awaitable for tests; views call fetchMore().
    QCoro::Task<> loadMore() {
        if (!canFetchMore()) {
            co_return;
        }
        const int generation = beginNextPage();
        const int next = page() + 1;
        QPointer<PagedListModel> self(this);
        Fetch fetch = m_fetch;
        std::optional<Page<T>> result;
        std::exception_ptr failure;
        try {
            result = co_await fetch(next);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !isCurrent(generation) || !stillCurrent()) {
            co_return;
        }
        if (result) {
            nextPageArrived(next, result->lastPage, result->total);
            append(result->items);
        } else {
            reportUnhandled("Loading the next page", failure);
            nextPageFailed();
        }
    }

    // The favourite mark of each row comes from this predicate; call favoritesChanged()
    // when its answers change.
    void setFavoritePredicate(std::function<bool(const QString&)> isFavorite) {
        m_isFavorite = std::move(isFavorite);
    }

    // Only the rows whose key changed are told, so a heart flips without touching the rest.
    void favoritesChanged(const QSet<QString>& keys) {
        for (int row = 0; row < m_items.size(); ++row) {
            if (keys.contains(RecordRoles<T>::key(m_items.at(row)))) {
                const QModelIndex i = index(row);
                emit dataChanged(i, i, {FavoriteRole});
            }
        }
    }

    // For lists filled by hand (and benchmarks): the rows without any paging.
    void replace(QList<T> items) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

    // A first page again (a refresh, a row reloaded after playing): rows that keep their key
    // keep their delegates, so a card tapped while its row reloads still answers and nothing
    // flickers. Rows whose key is gone are removed, new ones inserted where they belong, and
    // every row is told its values may have changed. Lists that reorder or repeat keys are
    // replaced whole.
    void update(QList<T> items) {
        const auto keyOf = [](const T& record) { return RecordRoles<T>::key(record); };
        QHash<QString, qsizetype> wanted;
        wanted.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (wanted.contains(keyOf(items.at(i)))) {
                return replace(std::move(items));
            }
            wanted.insert(keyOf(items.at(i)), i);
        }
        qsizetype previous = -1;
        for (const T& record : std::as_const(m_items)) {
            const auto it = wanted.constFind(keyOf(record));
            if (it == wanted.cend()) {
                continue;
            }
            if (*it <= previous) {
                return replace(std::move(items));
            }
            previous = *it;
        }
        // Gone rows, in runs, from the end so the row numbers ahead stay valid.
        for (qsizetype row = m_items.size() - 1; row >= 0;) {
            if (wanted.contains(keyOf(m_items.at(row)))) {
                --row;
                continue;
            }
            qsizetype first = row;
            while (first > 0 && !wanted.contains(keyOf(m_items.at(first - 1)))) {
                --first;
            }
            beginRemoveRows({}, int(first), int(row));
            m_items.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
        // What is left is in the new order: insert the runs of new rows between kept ones.
        for (qsizetype i = 0; i < items.size();) {
            const bool kept = i < m_items.size();
            if (kept && keyOf(m_items.at(i)) == keyOf(items.at(i))) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < items.size() && !(kept && keyOf(m_items.at(i)) == keyOf(items.at(end)))) {
                ++end;
            }
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k) {
                m_items.insert(k, items.at(k));
            }
            endInsertRows();
            i = end;
        }
        m_items = std::move(items);
        if (!m_items.isEmpty()) {
            emit dataChanged(index(0), index(int(m_items.size() - 1)));
        }
    }

    // What a screen keeps beside the records and shows in their rows (a channel's programme
    // now), looked up by the record's key under roles of its own (from FirstAnnotationRole).
    // Set before a view reads the role names.
    using Annotation = std::function<QVariant(const QString& key, int role)>;
    void setAnnotation(QHash<int, QByteArray> names, Annotation value) {
        m_annotationNames = std::move(names);
        m_annotation = std::move(value);
    }
    // Only the rows whose key is named are told.
    void annotationsChanged(const QSet<QString>& keys, const QList<int>& roles) {
        for (int row = 0; row < m_items.size(); ++row) {
            if (keys.contains(RecordRoles<T>::key(m_items.at(row)))) {
                const QModelIndex i = index(row);
                emit dataChanged(i, i, roles);
            }
        }
    }
    // Every row at once (a clock tick moving every progress bar).
    void allAnnotationsChanged(const QList<int>& roles) {
        if (!m_items.isEmpty()) {
            emit dataChanged(index(0), index(int(m_items.size() - 1)), roles);
        }
    }

    void append(const QList<T>& items) {
        if (items.isEmpty()) {
            return;
        }
        beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
        m_items.append(items);
        endInsertRows();
    }

protected:
    void startFirstPage() override { runDetached(this, load(), "Loading a list"); }
    void startNextPage() override { runDetached(this, loadMore(), "Loading the next page"); }
    bool hasSource() const override { return bool(m_fetch); }
    void clearRows() override {
        if (!m_items.isEmpty()) {
            replace({});
        }
    }

private:
    bool stillCurrent() const { return !m_stillCurrent || m_stillCurrent(); }

    QList<T> m_items;
    Fetch m_fetch;
    std::function<bool()> m_stillCurrent;
    std::function<bool(const QString&)> m_isFavorite;
    QHash<int, QByteArray> m_annotationNames;
    Annotation m_annotation;
    bool m_newQuery = false; // the next first page belongs to another query than the rows shown
};

} // namespace solvane
