#pragma once

#include "ui/screen/browse/CatalogueController.h"

namespace solvane {

// The series tab: the active profile's series as a poster grid, page by page, under a
// search and a category strip. A series the service knows by its catalogue id opens its
// detail screen; one it does not yet know opens a sheet saying its seasons come with the
// library's full sync. Every new query starts from an empty grid (its loading view shows).
class SeriesController : public solvane::CatalogueController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::PagedListModel* series READ series CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyTextChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyTextChanged)
public:
    explicit SeriesController(QObject* parent = nullptr);
    explicit SeriesController(ServiceContainer* container, QObject* parent = nullptr);
    ~SeriesController() override;

    // One column per 170 of width, 2 to 8.
    Q_INVOKABLE static int columnsFor(qreal width);

    RecordListModel<SeriesModel>* series() const { return m_series; }
    QString emptyTitle() const;
    // With no search and no category: the profile has no series, or (while its import is
    // queued or running) they come once it finishes.
    QString emptyMessage() const;
    // Whether the profile's import is still queued or running, asked when its unfiltered list
    // comes back empty.
    bool profileSyncing() const { return m_syncing; }
    QCoro::Task<> checkSyncing();

    Q_INVOKABLE void openSeries(int row);

    // The first page of the current query, from an empty grid.
    QCoro::Task<> reload() { return loadFirstPage(); }
    // Pull to refresh: the first page again, from an empty grid.
    QCoro::Task<> reloadAll() override { return loadFirstPage(); }
    QCoro::Task<> openSeriesAt(int row);

signals:
    // The empty view's texts: after a change of filter or of language.
    void emptyTextChanged();

protected:
    void retranslate() override { emit emptyTextChanged(); }

private:
    RecordListModel<SeriesModel>* m_series;
    bool m_syncing = false;
};

} // namespace solvane
