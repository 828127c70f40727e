#include "features/home/HomeTabController.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/models/Json.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/IconTheme.h"

#include <QCoreApplication>

#include <algorithm>
#include <initializer_list>

namespace solvane {

namespace {

enum HomeRoles { TypeRole = Qt::UserRole + 1, RefRole, TitleRole, PosterRole, IconRole, ProgressRole };

// The first of `keys` whose value is present, not null and not empty in its text form.
std::optional<QString> firstText(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const std::optional<QString> value = json::optionalText(json.value(QLatin1String(key)));
        if (value && !value->isEmpty()) {
            return value;
        }
    }
    return std::nullopt;
}

QVariant textOrEmpty(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant(QString());
}

// The rows never page: only the first page of a list belongs on this tab.
template <typename T> QCoro::Task<Page<T>> firstPageOnly(QCoro::Task<Page<T>> request) {
    Page<T> page = co_await std::move(request);
    page.lastPage = 1;
    co_return page;
}

template <typename T> QCoro::Task<Page<T>> wholeList(QCoro::Task<QList<T>> request) {
    Page<T> page;
    page.items = co_await std::move(request);
    co_return page;
}

QCoro::Task<Page<MediaRef>> mediaRefs(QCoro::Task<QList<QJsonObject>> request) {
    const QList<QJsonObject> records = co_await std::move(request);
    Page<MediaRef> page;
    page.items.reserve(records.size());
    for (const QJsonObject& record : records) {
        page.items.append(MediaRef::fromJson(record));
    }
    co_return page;
}

} // namespace

MediaRef MediaRef::fromJson(const QJsonObject& json) {
    MediaRef ref;
    ref.type = firstText(json, {"item_type", "type", "kind"}).value_or(QStringLiteral("movie"));
    ref.ref = firstText(json, {"item_ref", "ref", "external_id", "id"}).value_or(QString());
    ref.title = firstText(json, {"title", "name"}).value_or(QString());
    ref.poster = firstText(json, {"poster", "logo", "backdrop"});
    return ref;
}

QString MediaRef::shownTitle() const {
    return title.isEmpty() ? QCoreApplication::translate("HomeTabController", "Untitled") : title;
}

QHash<int, QByteArray> RecordRoles<MediaRef>::names() {
    return {{TypeRole, "itemType"},
            {RefRole, "itemRef"},
            {TitleRole, "title"},
            {PosterRole, "poster"},
            {IconRole, "icon"}};
}

QVariant RecordRoles<MediaRef>::value(const MediaRef& record, int role) {
    switch (role) {
    case TypeRole:
        return record.type;
    case RefRole:
        return record.ref;
    case TitleRole:
        return record.shownTitle();
    case PosterRole:
        return textOrEmpty(record.poster);
    case IconRole:
        return HomeTabController::placeholderFor(record.type);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordRoles<ContinueWatchingModel>::names() {
    return {{TypeRole, "itemType"},
            {RefRole, "itemRef"},
            {TitleRole, "title"},
            {PosterRole, "poster"},
            {ProgressRole, "progress"}};
}

QVariant RecordRoles<ContinueWatchingModel>::value(const ContinueWatchingModel& record, int role) {
    switch (role) {
    case TypeRole:
        return record.itemType;
    case RefRole:
        return record.itemRef;
    case TitleRole:
        return record.title && !record.title->isEmpty() ? *record.title : HomeTabController::playingTitle();
    case PosterRole:
        return textOrEmpty(record.poster);
    case ProgressRole:
        return HomeTabController::progressOf(record);
    default:
        return {};
    }
}

HomeTabController::HomeTabController(QObject* parent)
    : HomeTabController(ServiceContainer::current(), parent) {}

HomeTabController::HomeTabController(ServiceContainer* container, QObject* parent)
    : ProfileScreenController(container, parent),
      m_continue(new RecordListModel<ContinueWatchingModel>(this)),
      m_recent(new RecordListModel<MediaRef>(this)), m_favorites(new RecordListModel<MediaRef>(this)),
      m_live(new RecordListModel<ChannelModel>(this)), m_movies(new RecordListModel<MovieModel>(this)),
      m_series(new RecordListModel<SeriesModel>(this)) {
    for (PagedListModel* row : rows()) {
        connect(row, &PagedListModel::stateChanged, this, &HomeTabController::updateView);
        connect(row, &PagedListModel::countChanged, this, &HomeTabController::updateView);
    }
    // Cards without a title of their own show one in the display language.
    Translations::refreshRowsOnChange(m_continue);
    Translations::refreshRowsOnChange(m_recent);
    Translations::refreshRowsOnChange(m_favorites);
    connect(container->syncEngineProvider(), &SyncEngine::flushFinished, this,
            [this](bool pushed, bool) { onFlushFinished(pushed); });
    // A heart set on another tab shows in the favourites row on return.
    connect(container->syncEngineProvider(), &SyncEngine::favoriteStored, this, [this](const QString& uuid) {
        if (isProfile(uuid)) {
            m_favoritesStale = true;
        }
    });
}

HomeTabController::~HomeTabController() = default;

QList<PagedListModel*> HomeTabController::rows() const {
    return {m_continue, m_recent, m_favorites, m_live, m_movies, m_series};
}

double HomeTabController::progressOf(const ContinueWatchingModel& entry) {
    double progress = 0.0;
    if (entry.progressPercent > 0) {
        progress = entry.progressPercent / 100.0;
    } else if (entry.durationSeconds >= 1) {
        progress = double(entry.positionSeconds) / double(entry.durationSeconds);
    }
    return std::clamp(progress, 0.0, 1.0);
}

QString HomeTabController::playingTitle() {
    return QCoreApplication::translate("HomeTabController", "Playing");
}

QString HomeTabController::placeholderFor(const QString& type) {
    switch (itemTypeFromName(type).value_or(ItemType::Movie)) {
    case ItemType::Channel:
        return SV_ICON("tv");
    case ItemType::Series:
    case ItemType::Episode:
        return SV_ICON("view-list-details");
    case ItemType::Movie:
        break;
    }
    return SV_ICON("emblem-videos-symbolic");
}

void HomeTabController::resetForProfile() {
    m_playedStale = false;
    m_favoritesStale = false;
    // The old profile's cards go at once: none of them may stay tappable.
    m_continue->reset();
    m_recent->reset();
    m_favorites->reset();
    m_live->reset();
    m_movies->reset();
    m_series->reset();
    m_firstLoad = m_profile.has_value();
}

void HomeTabController::loadForProfile() {
    if (m_profile) {
        pointRowsAt(*m_profile);
        runDetached(this, reloadAll(), "Loading the home rows");
    }
    updateView();
}

void HomeTabController::pointRowsAt(const QString& uuid) {
    ContentRepository* repository = container()->contentRepositoryProvider();
    const auto stillCurrent = stillFor(uuid);
    m_continue->setSource([repository, uuid](int) { return wholeList(repository->continueWatching(uuid)); },
                          stillCurrent);
    m_recent->setSource([repository, uuid](int) { return mediaRefs(repository->recentlyPlayed(uuid)); },
                        stillCurrent);
    m_favorites->setSource([repository, uuid](int) { return mediaRefs(repository->favorites(uuid)); },
                           stillCurrent);
    m_live->setSource([repository, uuid](int) { return firstPageOnly(repository->channels(uuid, 1)); },
                      stillCurrent);
    m_movies->setSource([repository, uuid](int) { return firstPageOnly(repository->movies(uuid, 1)); },
                        stillCurrent);
    m_series->setSource([repository, uuid](int) { return firstPageOnly(repository->series(uuid, 1)); },
                        stillCurrent);
}

QCoro::Task<> HomeTabController::reloadAll() {
    if (!m_profile) {
        co_return;
    }
    // All six at once; each row shows its own outcome, so failures are not collected here.
    auto continueWatching = m_continue->load();
    auto recent = m_recent->load();
    auto favorites = m_favorites->load();
    auto live = m_live->load();
    auto movies = m_movies->load();
    auto series = m_series->load();
    co_await continueWatching;
    co_await recent;
    co_await favorites;
    co_await live;
    co_await movies;
    co_await series;
}

QCoro::Task<> HomeTabController::reloadPlayed() {
    if (!m_profile) {
        co_return;
    }
    const bool played = m_playedStale;
    const bool favorites = m_favoritesStale;
    auto continueWatching = played ? m_continue->load() : QCoro::Task<>();
    auto recent = played ? m_recent->load() : QCoro::Task<>();
    auto favoriteRow = favorites ? m_favorites->load() : QCoro::Task<>();
    if (played) {
        co_await continueWatching;
        co_await recent;
    }
    if (favorites) {
        co_await favoriteRow;
    }
}

void HomeTabController::refresh() {
    runDetached(
        this,
        [](QPointer<HomeTabController> self) -> QCoro::Task<> {
            co_await self->reloadAll();
            if (self) {
                emit self->refreshFinished();
            }
        }(this),
        "Refreshing the home rows");
}

void HomeTabController::setShown(bool shown) {
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    emit shownChanged();
    if (!started() || !m_profile) {
        return;
    }
    if (!shown) {
        // Whatever is played meanwhile (the player, another tab) should show on return.
        m_playedStale = true;
        return;
    }
    if (m_playedStale || m_favoritesStale) {
        // What the service knows now; the player's last position report (or a new heart) is
        // usually still on its way, so the next sync push that finishes reloads once more.
        runDetached(this, reloadPlayed(), "Reloading continue watching");
    }
}

void HomeTabController::onFlushFinished(bool pushed) {
    if (!pushed || !m_shown || !(m_playedStale || m_favoritesStale) || !m_profile) {
        return;
    }
    auto reload = reloadPlayed(); // reads which rows are stale before they are cleared
    m_playedStale = false;
    m_favoritesStale = false;
    runDetached(this, std::move(reload), "Reloading continue watching");
}

void HomeTabController::updateView() {
    View next = NoProfile;
    bool anyLoading = false;
    QString firstError;
    if (m_profile) {
        bool anyItems = false;
        for (const PagedListModel* row : rows()) {
            anyItems = anyItems || row->count() > 0;
            anyLoading = anyLoading || row->loading() || (!row->loaded() && !row->hasError());
            if (firstError.isEmpty() && row->hasError() && row->count() == 0) {
                firstError = row->errorText();
            }
        }
        if (!anyLoading) {
            m_firstLoad = false;
        }
        if (anyItems) {
            next = Rows;
        } else if (anyLoading) {
            // A new profile shows skeletons; a refresh of an empty or failed tab keeps its view
            // instead of flashing an empty page.
            next = m_firstLoad || (m_view != Empty && m_view != Error) ? Rows : m_view;
        } else if (!firstError.isEmpty()) {
            // Some rows could not be asked: the library may not be empty at all.
            next = Error;
        } else {
            next = Empty;
        }
    }
    if (anyLoading != m_busy) {
        m_busy = anyLoading;
        emit busyChanged();
    }
    const QString errorText = next == Error ? firstError : QString();
    if (next != m_view || errorText != m_errorText) {
        m_view = next;
        m_errorText = errorText;
        emit viewChanged();
    }
}

void HomeTabController::openItem(const QString& ref, QString type, const std::optional<QString>& poster,
                                 const QString& title, std::chrono::seconds startAt) {
    if (ref.isEmpty() || !m_profile) {
        return;
    }
    // A saved item of a type this program does not know plays as a movie.
    const ItemType itemType = itemTypeFromName(type).value_or(ItemType::Movie);
    if (itemType == ItemType::Series) {
        QVariantMap extra;
        extra.insert(QStringLiteral("profileUuid"), *m_profile);
        extra.insert(QStringLiteral("externalId"), ref);
        extra.insert(QStringLiteral("title"), title);
        extra.insert(QStringLiteral("poster"), poster.value_or(QString()));
        router()->pushView(QStringLiteral("SeriesDetailScreen"), extra);
        return;
    }
    PlayerArgs args;
    args.title = title.isEmpty() ? playingTitle() : title;
    args.profileUuid = *m_profile;
    args.itemType = itemType;
    args.itemRef = ref;
    if (poster && !poster->isEmpty()) {
        args.poster = *poster;
    }
    args.startAt = startAt;
    openPlayer(args);
}

void HomeTabController::openContinue(int row) {
    if (!m_continue->contains(row)) {
        return;
    }
    const ContinueWatchingModel entry = m_continue->at(row);
    openItem(entry.itemRef, entry.itemType, entry.poster, entry.title.value_or(QString()), entry.position());
}

void HomeTabController::openRecent(int row) {
    if (m_recent->contains(row)) {
        const MediaRef ref = m_recent->at(row);
        openItem(ref.ref, ref.type, ref.poster, ref.shownTitle());
    }
}

void HomeTabController::openFavorite(int row) {
    if (m_favorites->contains(row)) {
        const MediaRef ref = m_favorites->at(row);
        openItem(ref.ref, ref.type, ref.poster, ref.shownTitle());
    }
}

void HomeTabController::openChannel(int row) {
    if (m_live->contains(row)) {
        const ChannelModel channel = m_live->at(row);
        openItem(channel.externalId, itemTypeName(ItemType::Channel), channel.logo, channel.name);
    }
}

void HomeTabController::openMovie(int row) {
    if (m_movies->contains(row)) {
        const MovieModel movie = m_movies->at(row);
        openItem(movie.externalId, itemTypeName(ItemType::Movie), movie.poster, movie.title);
    }
}

void HomeTabController::openSeries(int row) {
    if (!m_series->contains(row) || !m_profile) {
        return;
    }
    const SeriesModel& series = m_series->at(row);
    QVariantMap extra;
    extra.insert(QStringLiteral("profileUuid"), *m_profile);
    // Without a catalogue id the detail says it has nothing more to show; its heart still works.
    if (series.id) {
        extra.insert(QStringLiteral("seriesId"), *series.id);
    }
    if (!series.externalId.isEmpty()) {
        extra.insert(QStringLiteral("externalId"), series.externalId);
    }
    if (series.year) {
        extra.insert(QStringLiteral("year"), *series.year);
    }
    extra.insert(QStringLiteral("title"), series.title);
    extra.insert(QStringLiteral("poster"), series.poster.value_or(QString()));
    router()->pushView(QStringLiteral("SeriesDetailScreen"), extra);
}

QString HomeTabController::tabKeyFor(const QString& kind) {
    if (kind == QLatin1String("live")) {
        return QStringLiteral("live_tv");
    }
    if (kind == QLatin1String("movie")) {
        return QStringLiteral("movies");
    }
    if (kind == QLatin1String("series")) {
        return QStringLiteral("series");
    }
    return {};
}

void HomeTabController::seeAll(const QString& kind) {
    // The whole list is its own tab, with its categories and search.
    const QString key = tabKeyFor(kind);
    if (!key.isEmpty()) {
        emit tabRequested(key);
    }
}

} // namespace solvane
