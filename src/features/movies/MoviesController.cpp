#include "features/movies/MoviesController.h"

#include "features/movies/MovieSheet.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ResumePoints.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString movieType = itemTypeName(ItemType::Movie);

CatalogueController::Setup moviesSetup(ServiceContainer* container) {
    CatalogueController::Setup setup;
    setup.categoryKind = movieType;
    // The chips show their own "All", which follows a change of language.
    setup.allLabel = QCoreApplication::translate("MoviesController", "All");
    setup.searchDebounce = container->options().timings.searchDebounce;
    setup.favoriteType = movieType;
    // The prompt covers the grid while no profile is active; the search and category stay
    // for the next profile.
    setup.keepRowsWithoutProfile = true;
    setup.keepFiltersAcrossProfiles = true;
    setup.loadingRecords = "Loading movies";
    setup.loadingCategories = "Loading movie categories";
    setup.refreshing = "Refreshing movies";
    return setup;
}
} // namespace

MoviesController::MoviesController(QObject* parent) : MoviesController(ServiceContainer::current(), parent) {}

MoviesController::MoviesController(ServiceContainer* container, QObject* parent)
    : CatalogueController(container, moviesSetup(container), parent),
      m_movies(new RecordListModel<MovieModel>(this)) {
    bindRecords(m_movies, &ContentRepository::movies);
    // A sheet left open across a profile change, or with no profile, plays nothing.
    connect(this, &CatalogueController::profileChanged, this, [this] {
        if (m_sheet) {
            m_sheet->reject();
        }
    });
    // A movie watched from here (or from any screen) offers its new point at once.
    connect(container->syncEngineProvider(), &SyncEngine::positionStored, this,
            [this](const QString& uuid, const QString& type, const QString& ref, qint64 position,
                   double percent) {
                if (type == movieType && isProfile(uuid) && !ref.isEmpty()) {
                    m_resume.insert(ref, ResumePoint{position, percent}.resumeAt());
                }
            });
}

MoviesController::~MoviesController() = default;

int MoviesController::columnsFor(qreal width) {
    return std::clamp(int(std::floor((width - 24 + 12) / 172.0)), 2, 8);
}

void MoviesController::forgetProfileData() {
    m_resume.clear();
}

void MoviesController::loadProfileData(const QString& uuid) {
    runDetached(this, loadResume(uuid), "Loading resume points");
}

QCoro::Task<> MoviesController::reloadExtras(QString uuid) {
    co_await loadResume(std::move(uuid));
}

QCoro::Task<> MoviesController::loadResume(QString uuid) {
    QPointer<MoviesController> self(this);
    // This device's points first, so the sheet is right offline and before the service answers.
    const QHash<QString, ResumePoint> own =
        co_await localResumePoints(container()->databaseProvider(), uuid, movieType);
    if (!self || m_profile != uuid) {
        co_return;
    }
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        m_resume.insert(it.key(), it->resumeAt());
    }
    const QHash<QString, ResumePoint> points = co_await resumePoints(
        container()->contentRepositoryProvider(), container()->databaseProvider(), uuid, movieType);
    if (!self || m_profile != uuid) {
        co_return;
    }
    QHash<QString, qint64> resume;
    for (auto it = points.constBegin(); it != points.constEnd(); ++it) {
        resume.insert(it.key(), it->resumeAt());
    }
    m_resume = std::move(resume);
}

QCoro::Task<> MoviesController::toggleFavoriteOf(MovieModel movie) {
    co_await flipFavorite(movie.externalId, movie.poster, movie.title);
}

void MoviesController::toggleFavorite(int row) {
    if (m_movies->contains(row)) {
        runDetached(this, toggleFavoriteOf(m_movies->at(row)), "Changing a favourite");
    }
}

QCoro::Task<> MoviesController::openMovieAt(int row) {
    if (!m_profile || !m_movies->contains(row)) {
        co_return;
    }
    QPointer<MoviesController> self(this);
    const MovieModel movie = m_movies->at(row);
    const QString uuid = *m_profile;
    if (m_sheet) {
        m_sheet->reject();
    }
    DialogRequest* request =
        movie_sheet::request(movie, resumeSeconds(movie.externalId), favorites()->contains(movie.externalId));
    m_sheet = request;
    MovieSheetState* state = movie_sheet::state(request);
    // The sheet's heart follows the stored mark, including a flip back after a failed write.
    connect(favorites(), &FavoriteSet::changed, state,
            [this, state, ref = movie.externalId](const QSet<QString>& refs) {
                if (refs.contains(ref)) {
                    state->setFavorite(favorites()->contains(ref));
                }
            });
    connect(request, &DialogRequest::actionTriggered, this, [this, movie](const QString& action) {
        if (action == QLatin1String(movie_sheet::favoriteAction)) {
            runDetached(this, toggleFavoriteOf(movie), "Changing a favourite");
        }
    });
    const bool play = co_await ask(request);
    // A sheet closed by a profile change plays nothing.
    if (!self || !play || m_profile != uuid) {
        co_return;
    }
    this->play(movie, uuid);
}

void MoviesController::openMovie(int row) {
    runDetached(this, openMovieAt(row), "Showing a movie");
}

void MoviesController::play(const MovieModel& movie, const QString& uuid) {
    PlayerArgs args;
    args.title = movie.title;
    args.profileUuid = uuid;
    args.itemType = ItemType::Movie;
    args.itemRef = movie.externalId;
    args.poster = movie.poster;
    args.startAt = std::chrono::seconds(resumeSeconds(movie.externalId));
    openPlayer(args);
}

} // namespace solvane
