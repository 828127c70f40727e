#pragma once

#include "ui/screen/browse/CatalogueController.h"

#include <QHash>
#include <QPointer>

namespace solvane {

class DialogRequest;

// The movies tab: the active profile's movies as a poster grid, page by page, narrowed by a
// category and a search, with favourite hearts, resume points and a details sheet that plays
// or resumes a movie. Paging state lives on the movie model itself (`movies.loading`...).
class MoviesController : public solvane::CatalogueController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::PagedListModel* movies READ movies CONSTANT)
public:
    explicit MoviesController(QObject* parent = nullptr);
    explicit MoviesController(ServiceContainer* container, QObject* parent = nullptr);
    ~MoviesController() override;

    // Poster columns for a grid `width` wide: 172 per column after a 12 inset on each side, 2 to 8.
    Q_INVOKABLE static int columnsFor(qreal width);

    RecordListModel<MovieModel>* movies() const { return m_movies; }
    // Whole seconds to resume a movie from; 0 when there is no resume point.
    qint64 resumeSeconds(const QString& externalId) const { return m_resume.value(externalId, 0); }

    Q_INVOKABLE void toggleFavorite(int row);
    // The details sheet of the movie at `row`.
    Q_INVOKABLE void openMovie(int row);

    // The steps behind the invokables, awaitable for tests.
    QCoro::Task<> loadResume(QString uuid);
    QCoro::Task<> toggleFavoriteOf(MovieModel movie);
    QCoro::Task<> openMovieAt(int row);
    void play(const MovieModel& movie, const QString& uuid);

protected:
    void forgetProfileData() override;
    void loadProfileData(const QString& uuid) override;
    // A pull refreshes the resume points, not the categories.
    QCoro::Task<> reloadExtras(QString uuid) override;

private:
    RecordListModel<MovieModel>* m_movies;
    QHash<QString, qint64> m_resume;
    QPointer<DialogRequest> m_sheet;
};

} // namespace solvane
