#pragma once

#include "services/ContentRepository.h"
#include "shared/screen/ScreenController.h"
#include "shared/screen/browse/CategoryChoice.h"
#include "shared/screen/browse/DebouncedSearch.h"
#include "shared/screen/browse/RecordListModel.h"

#include <QPointer>
#include <QQmlParserStatus>

#include <optional>

namespace solvane {

class ObservableString;

// The series tab: the active profile's series as a poster grid, page by page, under a
// search and a category strip. A series the service knows by its catalogue id opens its
// detail screen; one it does not yet know opens a sheet saying its seasons come with the
// library's full sync. Every new query starts from an empty grid (its loading view shows).
class SeriesController : public ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(solvane::PagedListModel* series READ series CONSTANT)
    Q_PROPERTY(solvane::CategoryChoice* categories READ categories CONSTANT)
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY filterChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY filterChanged)
public:
    explicit SeriesController(QObject* parent = nullptr);
    explicit SeriesController(ServiceContainer* container, QObject* parent = nullptr);
    ~SeriesController() override;

    // One column per 170 of width, 2 to 8.
    Q_INVOKABLE static int columnsFor(qreal width);

    bool hasProfile() const { return m_profile.has_value(); }
    QString profile() const { return m_profile.value_or(QString()); }
    RecordListModel<SeriesModel>* series() const { return m_series; }
    CategoryChoice* categories() const { return m_categories; }
    DebouncedSearch* search() const { return m_search; }
    QString emptyTitle() const;
    QString emptyMessage() const;

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void selectCategoryRow(int row);
    // Pull to refresh: the first page again, from an empty grid.
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void openSeries(int row);
    Q_INVOKABLE void manageProfiles();

    void applyProfile(const std::optional<QString>& uuid);
    QCoro::Task<> loadCategories(QString uuid);
    QCoro::Task<> reload();
    QCoro::Task<> openSeriesAt(int row);
    void selectCategory(const std::optional<QString>& id);

signals:
    void profileChanged();
    void filterChanged();
    void refreshFinished();

private:
    QPointer<ObservableString> m_activeProfile;
    CategoryChoice* m_categories;
    DebouncedSearch* m_search;
    RecordListModel<SeriesModel>* m_series;
    std::optional<QString> m_profile;
    // The profile whose series the model holds (kept while no profile is active).
    QString m_boundProfile;
    bool m_initialised = false;
    bool m_started = false;
};

} // namespace solvane
