#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace solvane {

// The paging state every browsed list shares, spoken through Qt's own protocol: a view
// asks canFetchMore()/fetchMore() when it reaches the last row, so a screen needs no scroll
// code of its own and a first page shorter than the viewport still pulls the next one.
//
// Rules that hold for every list:
//  - A new query (category, search, profile) keeps the rows on screen until its first page
//    answers; no next page is asked before that first page has arrived, and a first page
//    that fails clears the rows of the old query, so the error is shown instead of them.
//  - A refresh of the same query that fails keeps its rows.
//  - A failed next page is kept as `moreFailed`; retry() asks for it again.
// RecordListModel<T> holds the records and runs the loads; this base holds their state.
class PagedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by screen controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool atEnd READ atEnd NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool moreFailed READ moreFailed NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY stateChanged)
public:
    explicit PagedListModel(QObject* parent = nullptr);

    int count() const { return rowCount(); }
    // A first page of the current query is on its way.
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    // A first page of the current query has arrived.
    bool loaded() const { return m_loaded; }
    // Every page of the current query is in.
    bool atEnd() const { return m_loaded && m_page >= m_lastPage; }
    bool hasError() const { return m_failed; }
    // The failure of the first page; "Unknown error" (in the display language) for one
    // that came without words.
    QString errorText() const;
    bool moreFailed() const { return m_moreFailed; }
    // How many rows the whole list holds: what the service said, else the rows in once every
    // page is; -1 while that is not known.
    int total() const;
    int page() const { return m_page; }
    int lastPage() const { return m_lastPage; }

    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The error view's and the footer's "Retry": the first page again when it failed,
    // otherwise the next page that failed.
    Q_INVOKABLE void retry();

signals:
    void countChanged();
    void stateChanged();

protected:
    // Starts loading the first page of the current query, or the next page.
    virtual void startFirstPage() = 0;
    virtual void startNextPage() = 0;
    virtual bool hasSource() const = 0;

    // Bookkeeping for RecordListModel: each returns the generation of the load it opens,
    // or says whether an answer of `generation` still counts.
    int beginFirstPage();
    int beginNextPage();
    bool isCurrent(int generation) const { return generation == m_generation; }
    void firstPageArrived(int lastPage, int total = -1);
    // Keeps the rows only when they are of this query (a refresh).
    // Its words in the display language; its code and debug form go to the log.
    void firstPageFailed(const std::exception_ptr& failure);
    void nextPageArrived(int page, int lastPage, int total = -1);
    void nextPageFailed();
    // A new query (keepRows) or a new owner (not): answers of earlier loads are dropped.
    void restart(bool keepRows);
    virtual void clearRows() = 0;

private:
    int m_generation = 0;
    int m_page = 1;
    int m_lastPage = 1;
    int m_total = -1;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_loaded = false;
    bool m_moreFailed = false;
    bool m_failed = false;
    // Kept rather than its words, so that they follow a change of language.
    std::exception_ptr m_failure;
};

} // namespace solvane
