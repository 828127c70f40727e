#pragma once

#include "RecordListModel.h"
#include "core/util/Async.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace solvane {

// Page-by-page loading of one catalogue list, shared by every browsing screen.
//
// Overlapping first-page loads (fast typing, category changes, pull to refresh) are settled
// by a generation counter: only the answer of the latest first-page load, and of next-page
// loads started after it, is applied. An answer is also dropped when its owner is gone or
// `stillCurrent` says the request no longer matters (another profile is active).
template <typename T>
class PagedList {
public:
    using Fetch = std::function<QCoro::Task<Page<T>>(int page)>;

    // `changed` is called after every change of the state below.
    PagedList(QObject* owner, std::function<void()> changed)
        : m_owner(owner), m_changed(std::move(changed)), m_model(new RecordListModel<T>(owner)) {}

    RecordListModel<T>* model() const { return m_model; }
    int page() const { return m_page; }
    int lastPage() const { return m_lastPage; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    int generation() const { return m_generation; }
    const std::optional<QString>& error() const { return m_error; }
    bool canLoadMore() const { return !m_loading && !m_loadingMore && m_page < m_lastPage; }

    // Back to an empty list (a new profile). The generation keeps counting so that answers
    // of loads started before are dropped.
    void reset() {
        ++m_generation;
        m_model->clear();
        m_page = 1;
        m_lastPage = 1;
        m_loading = false;
        m_loadingMore = false;
        m_error.reset();
        m_changed();
    }

    QCoro::Task<> loadFirstPage(Fetch fetch, std::function<bool()> stillCurrent) {
        const int generation = ++m_generation;
        m_loading = true;
        m_loadingMore = false;
        m_error.reset();
        m_changed();
        QPointer<QObject> owner(m_owner);
        std::optional<Page<T>> result;
        std::exception_ptr failure;
        try {
            result = co_await fetch(1);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner || !stillCurrent() || generation != m_generation) {
            co_return;
        }
        if (result) {
            m_model->replace(std::move(result->items));
            m_lastPage = result->lastPage;
            m_page = 1;
        } else {
            // The channels already shown stay; the view decides whether to show the error.
            m_error = errorText(failure);
        }
        m_loading = false;
        m_changed();
    }

    QCoro::Task<> loadMore(Fetch fetch, std::function<bool()> stillCurrent) {
        if (!canLoadMore()) {
            co_return;
        }
        const int generation = m_generation;
        const int next = m_page + 1;
        m_loadingMore = true;
        m_changed();
        QPointer<QObject> owner(m_owner);
        std::optional<Page<T>> result;
        try {
            result = co_await fetch(next);
        } catch (...) {
            // A later scroll tries the same page again.
        }
        if (!owner || !stillCurrent() || generation != m_generation) {
            co_return;
        }
        if (result) {
            m_model->append(result->items);
            m_lastPage = result->lastPage;
            m_page = next;
        }
        m_loadingMore = false;
        m_changed();
    }

private:
    QObject* m_owner;
    std::function<void()> m_changed;
    RecordListModel<T>* m_model;
    int m_page = 1;
    int m_lastPage = 1;
    bool m_loading = false;
    bool m_loadingMore = false;
    int m_generation = 0;
    std::optional<QString> m_error;
};

} // namespace solvane
