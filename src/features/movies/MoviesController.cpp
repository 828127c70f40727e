#include "features/movies/MoviesController.h"

#include "app/ObservableValue.h"
#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/sync/SyncEngine.h"
#include "core/util/Async.h"
#include "features/movies/MovieSheet.h"
#include "shared/screen/DialogRequest.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString movieType = QStringLiteral("movie");
} // namespace

MoviesController::MoviesController(QObject* parent) : MoviesController(ServiceContainer::current(), parent) {}

MoviesController::MoviesController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_categories(new CategoryChoice(QStringLiteral("All"), this)),
      m_search(new DebouncedSearch(container->options().timings.searchDebounce, this)),
      m_favorites(new FavoriteSet(movieType, this)), m_movies(new RecordListModel<MovieModel>(this)) {
    m_movies->setFavoritePredicate([this](const QString& ref) { return m_favorites->contains(ref); });
    connect(m_favorites, &FavoriteSet::changed, this,
            [this](const QSet<QString>& refs) { m_movies->favoritesChanged(refs); });
    connect(m_search, &DebouncedSearch::queryChanged, this,
            [this] { runDetached(this, loadFirstPage(), "Loading movies"); });
    m_activeProfile = container->activeProfileProvider();
    connect(m_activeProfile, &ObservableString::valueChanged, this, [this](const QString& value) {
        if (m_started) {
            applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        }
    });
}

MoviesController::~MoviesController() = default;

int MoviesController::columnsFor(qreal width) {
    return std::clamp(int(std::floor((width - 24 + 12) / 172.0)), 2, 8);
}

void MoviesController::componentComplete() {
    QTimer::singleShot(0, this, &MoviesController::start);
}

void MoviesController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const QString value = m_activeProfile ? m_activeProfile->value() : QString();
    applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void MoviesController::applyProfile(const std::optional<QString>& uuid) {
    if (!uuid) {
        // The prompt covers the grid; the same profile coming back finds its movies again.
        if (m_profile || !m_initialised) {
            m_initialised = true;
            m_profile.reset();
            if (m_sheet) {
                m_sheet->reject();
            }
            emit profileChanged();
        }
        return;
    }
    if (m_initialised && uuid == m_profile) {
        return;
    }
    const bool sameData = m_movies->loaded() && m_boundProfile == *uuid;
    m_initialised = true;
    m_profile = uuid;
    emit profileChanged();
    if (sameData) {
        return;
    }
    m_boundProfile = *uuid;
    // The old profile's movies, hearts and resume points go at once: none may stay tappable.
    // The search and the chosen category stay for the new profile.
    if (m_sheet) {
        m_sheet->reject();
    }
    m_categories->setCategories({});
    m_favorites->clear();
    m_resume.clear();
    m_movies->reset();
    runDetached(this, loadCategories(*m_profile), "Loading movie categories");
    runDetached(this, loadFavorites(*m_profile), "Loading favourites");
    runDetached(this, loadResume(*m_profile), "Loading resume points");
    runDetached(this, loadFirstPage(), "Loading movies");
}

void MoviesController::updateSource() {
    const QString uuid = *m_profile;
    ContentRepository* repository = container()->contentRepositoryProvider();
    CatalogFilter filter;
    filter.category = m_categories->selected();
    filter.search = m_search->query();
    m_movies->setSource(
        [repository, uuid, filter](int page) { return repository->movies(uuid, page, filter); },
        [self = QPointer<MoviesController>(this), uuid] { return self && self->m_profile == uuid; });
}

QCoro::Task<> MoviesController::loadCategories(QString uuid) {
    QPointer<MoviesController> self(this);
    m_categories->setLoading(true);
    std::optional<QList<CategoryModel>> loaded;
    try {
        loaded = co_await container()->contentRepositoryProvider()->categories(uuid, movieType);
    } catch (...) {
        // The previous categories stay; the strip then shows "All" alone.
        reportUnhandled("Loading movie categories", std::current_exception());
    }
    if (!self || m_profile != uuid) {
        co_return;
    }
    if (loaded) {
        m_categories->setCategories(std::move(*loaded));
    }
    m_categories->setLoading(false);
}

QCoro::Task<> MoviesController::loadFavorites(QString uuid) {
    QPointer<MoviesController> self(this);
    std::optional<QList<QJsonObject>> records;
    try {
        records = co_await container()->contentRepositoryProvider()->favorites(uuid);
    } catch (...) {
        reportUnhandled("Loading favourites", std::current_exception());
    }
    if (self && records && m_profile == uuid) {
        m_favorites->replaceFrom(*records);
    }
}

QCoro::Task<> MoviesController::loadResume(QString uuid) {
    QPointer<MoviesController> self(this);
    std::optional<QList<ContinueWatchingModel>> entries;
    try {
        entries = co_await container()->contentRepositoryProvider()->continueWatching(uuid);
    } catch (...) {
        // Without resume points every movie plays from the start.
        reportUnhandled("Loading resume points", std::current_exception());
    }
    if (!self || !entries || m_profile != uuid) {
        co_return;
    }
    QHash<QString, qint64> resume;
    for (const ContinueWatchingModel& entry : *entries) {
        if (entry.itemType == movieType && !entry.itemRef.isEmpty()) {
            resume.insert(entry.itemRef, entry.positionSeconds);
        }
    }
    m_resume = std::move(resume);
}

QCoro::Task<> MoviesController::loadFirstPage() {
    if (!m_profile) {
        co_return;
    }
    updateSource();
    co_await m_movies->load();
}

void MoviesController::selectCategory(const std::optional<QString>& id) {
    if (m_categories->select(id)) {
        runDetached(this, loadFirstPage(), "Loading movies");
    }
}

void MoviesController::selectCategoryRow(int row) {
    if (row <= 0 || row > m_categories->categoryCount()) {
        selectCategory(std::nullopt);
    } else {
        selectCategory(m_categories->categories().at(row - 1).externalId);
    }
}

QCoro::Task<> MoviesController::reloadAll() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto favorites = loadFavorites(uuid);
    auto resume = loadResume(uuid);
    // The same query again: its rows stay if the refresh fails.
    auto movies = m_movies->load();
    co_await favorites;
    co_await resume;
    co_await movies;
}

void MoviesController::refreshAll() {
    runDetached(
        this,
        [](QPointer<MoviesController> self) -> QCoro::Task<> {
            co_await self->reloadAll();
            if (self) {
                emit self->refreshFinished();
            }
        }(this),
        "Refreshing movies");
}

QCoro::Task<> MoviesController::toggleFavoriteOf(MovieModel movie) {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    SyncEngine* sync = container()->syncEngineProvider();
    std::function<QCoro::Task<>()> add = [sync, uuid, movie] {
        return sync->addFavorite(uuid, movieType, movie.externalId, movie.poster, movie.title);
    };
    std::function<QCoro::Task<>()> remove = [sync, uuid, movie] {
        return sync->removeFavorite(uuid, movieType, movie.externalId);
    };
    QCoro::Task<> toggle = m_favorites->toggle(movie.externalId, std::move(add), std::move(remove));
    co_await std::move(toggle);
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
        movie_sheet::request(movie, resumeSeconds(movie.externalId), m_favorites->contains(movie.externalId));
    m_sheet = request;
    MovieSheetState* state = movie_sheet::state(request);
    // The sheet's heart follows the stored mark, including a flip back after a failed write.
    connect(m_favorites, &FavoriteSet::changed, state,
            [this, state, ref = movie.externalId](const QSet<QString>& refs) {
                if (refs.contains(ref)) {
                    state->setFavorite(m_favorites->contains(ref));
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
    QVariantMap args;
    args.insert(QStringLiteral("title"), movie.title);
    args.insert(QStringLiteral("profileUuid"), uuid);
    args.insert(QStringLiteral("itemType"), movieType);
    args.insert(QStringLiteral("itemRef"), movie.externalId);
    if (movie.poster) {
        args.insert(QStringLiteral("poster"), *movie.poster);
    }
    args.insert(QStringLiteral("startAt"), resumeSeconds(movie.externalId));
    router()->push(QStringLiteral("/player"), args);
}

void MoviesController::manageProfiles() {
    router()->push(QStringLiteral("/profiles"));
}

} // namespace solvane
