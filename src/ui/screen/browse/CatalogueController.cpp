#include "ui/screen/browse/CatalogueController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/LocalFavorites.h"
#include "ui/shell/ServiceContainer.h"

#include <algorithm>
#include <utility>

namespace solvane {

CatalogueController::CatalogueController(ServiceContainer* container, Setup setup, QObject* parent)
    : ProfileScreenController(container, parent), m_setup(std::move(setup)),
      m_categories(new CategoryChoice(m_setup.allLabel, this)),
      m_search(new DebouncedSearch(m_setup.searchDebounce, this)) {
    if (!m_setup.favoriteType.isEmpty()) {
        m_favorites = new FavoriteSet(m_setup.favoriteType, this);
    }
    connect(m_search, &DebouncedSearch::queryChanged, this, [this] {
        emit filterChanged();
        runDetached(this, loadFirstPage(), m_setup.loadingRecords);
    });
    // The same words again: a refresh, which keeps the rows while it runs.
    connect(m_search, &DebouncedSearch::resubmitted, this,
            [this] { runDetached(this, reloadRecords(), m_setup.refreshing); });
    connect(m_categories, &CategoryChoice::selectionChanged, this, &CatalogueController::filterChanged);
}

CatalogueController::~CatalogueController() = default;

ContentRepository* CatalogueController::content() const {
    return container()->contentRepositoryProvider();
}

void CatalogueController::resetForProfile() {
    if (!m_profile && m_setup.keepRowsWithoutProfile) {
        // The prompt covers the rows; the same profile coming back finds them again.
        m_keptRows = false;
        return;
    }
    m_keptRows = m_profile && m_setup.keepRowsWithoutProfile && m_records && m_records->loaded() &&
                 m_boundProfile == *m_profile;
    if (m_keptRows) {
        return;
    }
    m_boundProfile = m_profile.value_or(QString());
    // The old profile's rows, marks and categories go at once: none may stay tappable.
    if (m_setup.keepFiltersAcrossProfiles) {
        m_categories->setCategories({});
        m_confirmCategory = m_categories->selected().has_value();
    } else {
        m_categories->reset();
        m_search->reset();
    }
    if (m_favorites) {
        m_favorites->clear();
    }
    forgetProfileData();
    if (m_resetRecords) {
        m_resetRecords();
    }
}

void CatalogueController::loadForProfile() {
    if (!m_profile && m_setup.keepRowsWithoutProfile) {
        return;
    }
    if (!m_setup.keepFiltersAcrossProfiles) {
        emit filterChanged();
    }
    if (m_keptRows || !m_profile) {
        return;
    }
    const QString current = *m_profile;
    runDetached(this, loadCategories(current), m_setup.loadingCategories);
    if (m_favorites) {
        runDetached(this, loadFavorites(current), "Loading favourites");
    }
    loadProfileData(current);
    runDetached(this, loadFirstPage(), m_setup.loadingRecords);
}

QCoro::Task<> CatalogueController::loadCategories(QString uuid) {
    QPointer<CatalogueController> self(this);
    m_categories->setLoading(true);
    // Read before waiting: the controller may be gone when the answer comes.
    const char* const what = m_setup.loadingCategories;
    std::optional<QList<CategoryModel>> loaded;
    try {
        loaded = co_await container()->contentRepositoryProvider()->categories(uuid, m_setup.categoryKind);
    } catch (...) {
        // The previous categories stay; the rows say what went wrong.
        reportUnhandled(what, std::current_exception());
    }
    if (!self || !isProfile(uuid)) {
        co_return;
    }
    if (loaded) {
        m_categories->setCategories(std::move(*loaded));
        const std::optional<QString> chosen = m_categories->selected();
        if (std::exchange(m_confirmCategory, false) && chosen) {
            const QList<CategoryModel>& known = m_categories->categories();
            const bool has = std::any_of(known.begin(), known.end(), [&chosen](const CategoryModel& c) {
                return c.externalId == *chosen;
            });
            if (!has) {
                selectCategory(std::nullopt);
            }
        }
    }
    m_categories->setLoading(false);
}

QCoro::Task<> CatalogueController::loadFavorites(QString uuid) {
    if (!m_favorites) {
        co_return;
    }
    QPointer<CatalogueController> self(this);
    AppDatabase* database = container()->databaseProvider();
    const QString type = m_setup.favoriteType;
    // Both are asked at once: this device's copy shows at once (and offline), the service's
    // list (other devices' marks) replaces it when it comes.
    QCoro::Task<QList<QJsonObject>> remote = container()->contentRepositoryProvider()->favorites(uuid);
    QCoro::Task<QSet<QString>> local = localFavoriteRefs(database, uuid, type);
    const QSet<QString> own = co_await std::move(local);
    // A mark being written meanwhile is newer than either list.
    if (self && isProfile(uuid) && m_favorites->writesUnderWay() == 0) {
        m_favorites->replaceRefs(own);
    }
    std::optional<QList<QJsonObject>> records;
    try {
        records = co_await std::move(remote);
    } catch (...) {
        // The hearts stay as this device knows them; a tap still stores the change.
        reportUnhandled("Loading favourites", std::current_exception());
    }
    if (!self || !records || !isProfile(uuid)) {
        co_return;
    }
    // The service has not seen this device's queued marks yet.
    const QList<std::pair<QString, bool>> pending = co_await pendingFavoriteChanges(database, uuid, type);
    if (!self || !isProfile(uuid) || m_favorites->writesUnderWay() > 0) {
        co_return;
    }
    FavoriteSet fromService(type);
    fromService.replaceFrom(*records);
    QSet<QString> refs = fromService.refs();
    for (const auto& [ref, set] : pending) {
        if (set) {
            refs.insert(ref);
        } else {
            refs.remove(ref);
        }
    }
    m_favorites->replaceRefs(std::move(refs));
}

QCoro::Task<> CatalogueController::loadFirstPage() {
    if (!m_profile || !m_pointRecords) {
        co_return;
    }
    CatalogFilter filter;
    filter.category = m_categories->selected();
    filter.search = m_search->query();
    if (m_setup.clearOnNewQuery) {
        m_resetRecords();
    }
    m_pointRecords(*m_profile, filter);
    co_await m_reloadRecords();
}

QCoro::Task<> CatalogueController::reloadRecords() {
    if (!m_reloadRecords) {
        co_return;
    }
    co_await m_reloadRecords();
}

void CatalogueController::selectCategory(const std::optional<QString>& id) {
    if (m_categories->select(id)) {
        runDetached(this, loadFirstPage(), m_setup.loadingRecords);
    }
}

void CatalogueController::selectCategoryRow(int row) {
    if (row <= 0 || row > m_categories->categoryCount()) {
        selectCategory(std::nullopt);
    } else {
        selectCategory(m_categories->categories().at(row - 1).externalId);
    }
}

QCoro::Task<> CatalogueController::reloadExtras(QString uuid) {
    co_await loadCategories(std::move(uuid));
}

QCoro::Task<> CatalogueController::reloadAll() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto extras = reloadExtras(uuid);
    auto favorites = loadFavorites(uuid);
    auto rows = reloadRecords();
    co_await extras;
    co_await favorites;
    co_await rows;
}

void CatalogueController::refreshAll() {
    runDetached(
        this,
        [](QPointer<CatalogueController> self) -> QCoro::Task<> {
            co_await self->reloadAll();
            if (self) {
                emit self->refreshFinished();
            }
        }(this),
        m_setup.refreshing);
}

QCoro::Task<> CatalogueController::flipFavorite(QString ref, std::optional<QString> image, QString title) {
    if (!m_profile || !m_favorites) {
        co_return;
    }
    const QString uuid = *m_profile;
    const QString type = m_setup.favoriteType;
    SyncEngine* sync = container()->syncEngineProvider();
    // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<QCoro::Task<>()> add = [sync, uuid, type, ref, image, title] {
        return sync->addFavorite(uuid, type, ref, image, title);
    };
    std::function<QCoro::Task<>()> remove = [sync, uuid, type, ref] {
        return sync->removeFavorite(uuid, type, ref);
    };
    QCoro::Task<> toggle = m_favorites->toggle(ref, std::move(add), std::move(remove));
    co_await std::move(toggle);
}

} // namespace solvane
