#pragma once

#include "services/ContentRepository.h"
#include "shared/screen/ScreenController.h"
#include "shared/screen/browse/CategoryChoice.h"
#include "shared/screen/browse/DebouncedSearch.h"
#include "shared/screen/browse/FavoriteSet.h"
#include "shared/screen/browse/RecordListModel.h"

#include <QHash>
#include <QPointer>
#include <QQmlParserStatus>

#include <optional>

namespace solvane {

class DialogRequest;
class ObservableString;

// The movies tab: the active profile's movies as a poster grid, page by page, narrowed by a
// category and a search, with favourite hearts, resume points and a details sheet that plays
// or resumes a movie. Paging state lives on the movie model itself (`movies.loading`...).
class MoviesController : public ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(solvane::PagedListModel* movies READ movies CONSTANT)
    Q_PROPERTY(solvane::CategoryChoice* categories READ categories CONSTANT)
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
public:
    explicit MoviesController(QObject* parent = nullptr);
    explicit MoviesController(ServiceContainer* container, QObject* parent = nullptr);
    ~MoviesController() override;

    // Poster columns for a grid `width` wide: 172 per column after a 12 inset on each side, 2 to 8.
    Q_INVOKABLE static int columnsFor(qreal width);

    bool hasProfile() const { return m_profile.has_value(); }
    QString profile() const { return m_profile.value_or(QString()); }
    RecordListModel<MovieModel>* movies() const { return m_movies; }
    CategoryChoice* categories() const { return m_categories; }
    DebouncedSearch* search() const { return m_search; }
    FavoriteSet* favorites() const { return m_favorites; }
    // Whole seconds to resume a movie from; 0 when there is no resume point.
    qint64 resumeSeconds(const QString& externalId) const { return m_resume.value(externalId, 0); }

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void selectCategoryRow(int row);
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void toggleFavorite(int row);
    // The details sheet of the movie at `row`.
    Q_INVOKABLE void openMovie(int row);
    Q_INVOKABLE void manageProfiles();

    // The steps behind the invokables, awaitable for tests.
    void applyProfile(const std::optional<QString>& uuid);
    QCoro::Task<> loadCategories(QString uuid);
    QCoro::Task<> loadFavorites(QString uuid);
    QCoro::Task<> loadResume(QString uuid);
    QCoro::Task<> loadFirstPage();
    QCoro::Task<> reloadAll();
    QCoro::Task<> toggleFavoriteOf(MovieModel movie);
    QCoro::Task<> openMovieAt(int row);
    void play(const MovieModel& movie, const QString& uuid);
    void selectCategory(const std::optional<QString>& id);

signals:
    void profileChanged();
    void refreshFinished();

private:
    void updateSource();

    QPointer<ObservableString> m_activeProfile;
    CategoryChoice* m_categories;
    DebouncedSearch* m_search;
    FavoriteSet* m_favorites;
    RecordListModel<MovieModel>* m_movies;
    QHash<QString, qint64> m_resume;
    QPointer<DialogRequest> m_sheet;
    std::optional<QString> m_profile;
    // The profile whose movies the model holds (kept while no profile is active).
    QString m_boundProfile;
    bool m_initialised = false;
    bool m_started = false;
};

} // namespace solvane
