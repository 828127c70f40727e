#include "ui/screen/browse/PagedListModel.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcBrowse, "solvane.browse")

namespace solvane {

PagedListModel::PagedListModel(QObject* parent) : QAbstractListModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &PagedListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &PagedListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PagedListModel::countChanged);
    Translations::onChange(this, [this] {
        if (m_failed) {
            emit stateChanged();
        }
    });
}

QString PagedListModel::errorText() const {
    if (!m_failed) {
        return QString();
    }
    return readableText(m_failure);
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && hasSource() && m_loaded && !m_loading && !m_loadingMore &&
           m_page < m_lastPage;
}

void PagedListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) {
        startNextPage();
    }
}

void PagedListModel::retry() {
    if (!m_loaded || hasError()) {
        if (hasSource() && !m_loading) {
            startFirstPage();
        }
    } else if (m_moreFailed) {
        fetchMore();
    }
}

int PagedListModel::beginFirstPage() {
    ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_moreFailed = false;
    m_failed = false;
    m_failure = nullptr;
    emit stateChanged();
    return m_generation;
}

int PagedListModel::beginNextPage() {
    m_loadingMore = true;
    m_moreFailed = false;
    emit stateChanged();
    return m_generation;
}

int PagedListModel::total() const {
    if (m_total >= 0) {
        return std::max(m_total, count());
    }
    return atEnd() ? count() : -1;
}

void PagedListModel::firstPageArrived(int lastPage, int total) {
    m_page = 1;
    m_lastPage = lastPage;
    m_total = total;
    m_loading = false;
    m_loaded = true;
    emit stateChanged();
}

void PagedListModel::firstPageFailed(const std::exception_ptr& failure) {
    m_loading = false;
    m_failed = true;
    m_failure = failure;
    qCWarning(lcBrowse).noquote() << "Loading a list failed:" << debugText(failure);
    if (!m_loaded) {
        // Rows of another query must not stay, nor be paged on from.
        m_page = 1;
        m_lastPage = 1;
        m_total = -1;
        clearRows();
    }
    emit stateChanged();
}

void PagedListModel::nextPageArrived(int page, int lastPage, int total) {
    m_page = page;
    m_lastPage = lastPage;
    if (total >= 0) {
        m_total = total;
    }
    m_loadingMore = false;
    emit stateChanged();
}

void PagedListModel::nextPageFailed() {
    m_loadingMore = false;
    m_moreFailed = true;
    emit stateChanged();
}

void PagedListModel::restart(bool keepRows) {
    ++m_generation;
    m_loading = false;
    m_loadingMore = false;
    m_moreFailed = false;
    m_loaded = false;
    m_page = 1;
    m_lastPage = 1;
    m_total = -1;
    m_failed = false;
    m_failure = nullptr;
    if (!keepRows) {
        clearRows();
    }
    emit stateChanged();
}

} // namespace solvane
