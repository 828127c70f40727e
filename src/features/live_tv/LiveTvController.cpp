#include "LiveTvController.h"

#include "ObservableValue.h"
#include "Router.h"
#include "ServiceContainer.h"
#include "core/sync/SyncEngine.h"
#include "core/util/Async.h"
#include "services/ContentRepository.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString channelType = QStringLiteral("channel");
const QString liveKind = QStringLiteral("live");
} // namespace

LiveTvController::LiveTvController(QObject* parent) : LiveTvController(ServiceContainer::current(), parent) {}

LiveTvController::LiveTvController(ServiceContainer* container, QObject* parent)
    : QObject(parent), m_container(container),
      m_categories(new CategoryChoice(QStringLiteral("All Channels"), this)),
      m_search(new DebouncedSearch(container ? container->options().timings.searchDebounce
                                             : std::chrono::milliseconds(350),
                                   this)),
      m_favorites(new FavoriteSet(channelType, this)),
      m_channels(this, [this] { emit pagingChanged(); }) {
    m_channels.model()->setFavoritePredicate([this](const QString& ref) { return m_favorites->contains(ref); });
    connect(m_favorites, &FavoriteSet::changed, this,
            [this](const QSet<QString>& refs) { m_channels.model()->favoritesChanged(refs); });
    connect(m_search, &DebouncedSearch::queryChanged, this,
            [this] { runDetached(_loadFirstPage(), "Loading channels"); });
    if (m_container) {
        m_activeProfile = m_container->activeProfileProvider();
        connect(m_activeProfile, &ObservableString::valueChanged, this, [this](const QString& value) {
            if (m_started) {
                _onProfileChanged(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
            }
        });
    }
}

LiveTvController::~LiveTvController() = default;

int LiveTvController::columnsFor(qreal width) {
    return std::clamp(int(std::floor(width / 440.0)), 1, 4);
}

QString LiveTvController::emptyMessage() const {
    const QString query = m_search->query();
    if (!query.isEmpty()) {
        return QStringLiteral("No channels match \"%1\".").arg(query);
    }
    return QStringLiteral("This category has no channels yet.");
}

void LiveTvController::componentComplete() {
    // After the first frame, as a tab that appears.
    QTimer::singleShot(0, this, &LiveTvController::start);
}

void LiveTvController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const QString value = m_activeProfile ? m_activeProfile->value() : QString();
    _onProfileChanged(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void LiveTvController::_onProfileChanged(const std::optional<QString>& uuid) {
    if (m_initialised && uuid == m_profile) {
        return;
    }
    m_initialised = true;
    m_profile = uuid;
    m_categories->reset();
    m_favorites->clear();
    m_search->reset();
    m_channels.reset();
    emit profileChanged();
    if (m_profile) {
        runDetached(_loadCategories(*m_profile), "Loading live categories");
        runDetached(_loadFavorites(*m_profile), "Loading favourites");
        runDetached(_loadFirstPage(), "Loading channels");
    }
}

std::function<bool()> LiveTvController::stillFor(const QString& uuid) const {
    return [this, uuid] { return m_profile == uuid; };
}

CatalogFilter LiveTvController::filter() const {
    CatalogFilter f;
    f.category = m_categories->selected();
    f.search = m_search->query();
    return f;
}

PagedList<ChannelModel>::Fetch LiveTvController::fetchFor(const QString& uuid) const {
    ContentRepository* repository = m_container->contentRepositoryProvider();
    const CatalogFilter f = filter();
    return [repository, uuid, f](int page) { return repository->channels(uuid, page, f); };
}

QCoro::Task<> LiveTvController::_loadCategories(QString uuid) {
    QPointer<LiveTvController> self(this);
    m_categories->setLoading(true);
    std::optional<QList<CategoryModel>> loaded;
    try {
        loaded = co_await m_container->contentRepositoryProvider()->categories(uuid, liveKind);
    } catch (...) {
        // The previous categories stay; no message.
    }
    if (!self || m_profile != uuid) {
        co_return;
    }
    if (loaded) {
        m_categories->setCategories(std::move(*loaded));
    }
    m_categories->setLoading(false);
}

QCoro::Task<> LiveTvController::_loadFavorites(QString uuid) {
    QPointer<LiveTvController> self(this);
    std::optional<QList<QJsonObject>> records;
    try {
        records = co_await m_container->contentRepositoryProvider()->favorites(uuid);
    } catch (...) {
    }
    if (self && records && m_profile == uuid) {
        m_favorites->replaceFrom(*records);
    }
}

QCoro::Task<> LiveTvController::_loadFirstPage() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto fetch = fetchFor(uuid);
    auto still = stillFor(uuid);
    QCoro::Task<> load = m_channels.loadFirstPage(std::move(fetch), std::move(still));
    co_await std::move(load);
}

QCoro::Task<> LiveTvController::_loadMore() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto fetch = fetchFor(uuid);
    auto still = stillFor(uuid);
    QCoro::Task<> load = m_channels.loadMore(std::move(fetch), std::move(still));
    co_await std::move(load);
}

void LiveTvController::onScroll(qreal position, qreal maxExtent) {
    if (position >= maxExtent - loadMoreMargin) {
        runDetached(_loadMore(), "Loading more channels");
    }
}

void LiveTvController::_onCategorySelected(const std::optional<QString>& id) {
    if (m_categories->select(id)) {
        runDetached(_loadFirstPage(), "Loading channels");
    }
}

void LiveTvController::selectCategoryRow(int row) {
    if (row <= 0 || row > m_categories->categoryCount()) {
        _onCategorySelected(std::nullopt);
    } else {
        _onCategorySelected(m_categories->categories().at(row - 1).externalId);
    }
}

void LiveTvController::retry() { runDetached(_loadFirstPage(), "Loading channels"); }

QCoro::Task<> LiveTvController::_refreshAll() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto categories = _loadCategories(uuid);
    auto favorites = _loadFavorites(uuid);
    auto channels = _loadFirstPage();
    co_await categories;
    co_await favorites;
    co_await channels;
}

void LiveTvController::refreshAll() {
    QPointer<LiveTvController> self(this);
    runDetached([](QPointer<LiveTvController> self) -> QCoro::Task<> {
        co_await self->_refreshAll();
        if (self) {
            emit self->refreshFinished();
        }
    }(self), "Refreshing live TV");
}

QCoro::Task<> LiveTvController::_toggleFavorite(int row) {
    if (!m_profile || row < 0 || row >= m_channels.model()->rowCount()) {
        co_return;
    }
    const ChannelModel channel = m_channels.model()->at(row);
    const QString uuid = *m_profile;
    SyncEngine* sync = m_container->syncEngineProvider();
    // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
    std::function<QCoro::Task<>()> add = [sync, uuid, channel] {
        return sync->addFavorite(uuid, channelType, channel.externalId, channel.logo, channel.name);
    };
    std::function<QCoro::Task<>()> remove = [sync, uuid, channel] {
        return sync->removeFavorite(uuid, channelType, channel.externalId);
    };
    QCoro::Task<> toggle = m_favorites->toggle(channel.externalId, std::move(add), std::move(remove));
    co_await std::move(toggle);
}

void LiveTvController::toggleFavorite(int row) { runDetached(_toggleFavorite(row), "Changing a favourite"); }

void LiveTvController::play(int row) {
    if (!m_profile || row < 0 || row >= m_channels.model()->rowCount()) {
        return;
    }
    const ChannelModel& channel = m_channels.model()->at(row);
    QVariantMap args;
    args.insert(QStringLiteral("title"), channel.name);
    args.insert(QStringLiteral("profileUuid"), *m_profile);
    args.insert(QStringLiteral("itemType"), channelType);
    args.insert(QStringLiteral("itemRef"), channel.externalId);
    if (channel.logo) {
        args.insert(QStringLiteral("poster"), *channel.logo);
    }
    args.insert(QStringLiteral("startAt"), 0);
    m_container->routerProvider()->push(QStringLiteral("/player"), args);
}

void LiveTvController::manageProfiles() { m_container->routerProvider()->push(QStringLiteral("/profiles")); }

} // namespace solvane
