#include "features/live_tv/LiveTvController.h"

#include "app/ObservableValue.h"
#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/sync/SyncEngine.h"
#include "core/util/Async.h"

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
    : ScreenController(container, parent),
      m_categories(new CategoryChoice(QStringLiteral("All Channels"), this)),
      m_search(new DebouncedSearch(container->options().timings.searchDebounce, this)),
      m_favorites(new FavoriteSet(channelType, this)), m_channels(new RecordListModel<ChannelModel>(this)) {
    m_channels->setFavoritePredicate([this](const QString& ref) { return m_favorites->contains(ref); });
    connect(m_favorites, &FavoriteSet::changed, this,
            [this](const QSet<QString>& refs) { m_channels->favoritesChanged(refs); });
    connect(m_search, &DebouncedSearch::queryChanged, this, [this] {
        emit emptyMessageChanged();
        runDetached(this, loadFirstPage(), "Loading channels");
    });
    m_activeProfile = container->activeProfileProvider();
    connect(m_activeProfile, &ObservableString::valueChanged, this, [this](const QString& value) {
        if (m_started) {
            applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        }
    });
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
    applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void LiveTvController::applyProfile(const std::optional<QString>& uuid) {
    if (m_initialised && uuid == m_profile) {
        return;
    }
    m_initialised = true;
    m_profile = uuid;
    m_categories->reset();
    m_favorites->clear();
    m_search->reset();
    // The old profile's channels go at once: none of them may stay tappable.
    m_channels->reset();
    emit profileChanged();
    emit emptyMessageChanged();
    if (m_profile) {
        runDetached(this, loadCategories(*m_profile), "Loading live categories");
        runDetached(this, loadFavorites(*m_profile), "Loading favourites");
        runDetached(this, loadFirstPage(), "Loading channels");
    }
}

void LiveTvController::updateSource() {
    const QString uuid = *m_profile;
    ContentRepository* repository = container()->contentRepositoryProvider();
    CatalogFilter filter;
    filter.category = m_categories->selected();
    filter.search = m_search->query();
    m_channels->setSource(
        [repository, uuid, filter](int page) { return repository->channels(uuid, page, filter); },
        [self = QPointer<LiveTvController>(this), uuid] { return self && self->m_profile == uuid; });
}

QCoro::Task<> LiveTvController::loadCategories(QString uuid) {
    QPointer<LiveTvController> self(this);
    m_categories->setLoading(true);
    std::optional<QList<CategoryModel>> loaded;
    try {
        loaded = co_await container()->contentRepositoryProvider()->categories(uuid, liveKind);
    } catch (...) {
        // The previous categories stay; the list of channels says what went wrong.
        reportUnhandled("Loading live categories", std::current_exception());
    }
    if (!self || m_profile != uuid) {
        co_return;
    }
    if (loaded) {
        m_categories->setCategories(std::move(*loaded));
    }
    m_categories->setLoading(false);
}

QCoro::Task<> LiveTvController::loadFavorites(QString uuid) {
    QPointer<LiveTvController> self(this);
    std::optional<QList<QJsonObject>> records;
    try {
        records = co_await container()->contentRepositoryProvider()->favorites(uuid);
    } catch (...) {
        // Hearts start empty; a tap still stores the change.
        reportUnhandled("Loading favourites", std::current_exception());
    }
    if (self && records && m_profile == uuid) {
        m_favorites->replaceFrom(*records);
    }
}

QCoro::Task<> LiveTvController::loadFirstPage() {
    if (!m_profile) {
        co_return;
    }
    updateSource();
    co_await m_channels->load();
}

void LiveTvController::selectCategory(const std::optional<QString>& id) {
    if (m_categories->select(id)) {
        runDetached(this, loadFirstPage(), "Loading channels");
    }
}

void LiveTvController::selectCategoryRow(int row) {
    if (row <= 0 || row > m_categories->categoryCount()) {
        selectCategory(std::nullopt);
    } else {
        selectCategory(m_categories->categories().at(row - 1).externalId);
    }
}

QCoro::Task<> LiveTvController::reloadAll() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    auto categories = loadCategories(uuid);
    auto favorites = loadFavorites(uuid);
    // The same query again: its rows stay if the refresh fails.
    auto channels = m_channels->load();
    co_await categories;
    co_await favorites;
    co_await channels;
}

void LiveTvController::refreshAll() {
    runDetached(
        this,
        [](QPointer<LiveTvController> self) -> QCoro::Task<> {
            co_await self->reloadAll();
            if (self) {
                emit self->refreshFinished();
            }
        }(this),
        "Refreshing live TV");
}

QCoro::Task<> LiveTvController::toggleFavoriteAt(int row) {
    if (!m_profile || !m_channels->contains(row)) {
        co_return;
    }
    const ChannelModel channel = m_channels->at(row);
    const QString uuid = *m_profile;
    SyncEngine* sync = container()->syncEngineProvider();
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

void LiveTvController::toggleFavorite(int row) {
    runDetached(this, toggleFavoriteAt(row), "Changing a favourite");
}

void LiveTvController::play(int row) {
    if (!m_profile || !m_channels->contains(row)) {
        return;
    }
    const ChannelModel& channel = m_channels->at(row);
    QVariantMap args;
    args.insert(QStringLiteral("title"), channel.name);
    args.insert(QStringLiteral("profileUuid"), *m_profile);
    args.insert(QStringLiteral("itemType"), channelType);
    args.insert(QStringLiteral("itemRef"), channel.externalId);
    if (channel.logo) {
        args.insert(QStringLiteral("poster"), *channel.logo);
    }
    args.insert(QStringLiteral("startAt"), 0);
    router()->push(QStringLiteral("/player"), args);
}

void LiveTvController::manageProfiles() {
    router()->push(QStringLiteral("/profiles"));
}

} // namespace solvane
