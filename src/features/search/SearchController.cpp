#include "features/search/SearchController.h"

#include "lib/core/models/PlayerArgs.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSearch, "solvane.search")

namespace solvane {

namespace {
template <typename T> QList<T> firstHits(QList<T> items) {
    if (items.size() > SearchController::maxHits) {
        items.resize(SearchController::maxHits);
    }
    return items;
}
} // namespace

SearchController::SearchController(QObject* parent) : SearchController(ServiceContainer::current(), parent) {}

SearchController::SearchController(ServiceContainer* container, QObject* parent)
    : ProfileScreenController(container, parent),
      m_search(new DebouncedSearch(container->options().timings.searchDebounce, this)),
      m_channels(new RecordListModel<ChannelModel>(this)), m_movies(new RecordListModel<MovieModel>(this)),
      m_series(new RecordListModel<SeriesModel>(this)) {
    // Typing settles after the debounce; Enter runs the query again even when unchanged.
    connect(m_search, &DebouncedSearch::queryChanged, this,
            [this] { runDetached(this, runSearch(m_search->query()), "Searching"); });
    connect(m_search, &DebouncedSearch::resubmitted, this,
            [this] { runDetached(this, runSearch(m_search->query()), "Searching again"); });
}

SearchController::~SearchController() = default;

SearchController::State SearchController::state() const {
    if (!m_profile) {
        return NoProfile;
    }
    if (!m_searched) {
        return Intro;
    }
    if (m_loading) {
        return Loading;
    }
    if (!m_errorText.isEmpty()) {
        return Error;
    }
    if (m_channels->isEmpty() && m_movies->isEmpty() && m_series->isEmpty()) {
        return NoResults;
    }
    return Results;
}

QString SearchController::noResultsMessage() const {
    return QCoreApplication::translate("SearchController", "Nothing matched \"%1\". Try a different keyword.")
        .arg(m_appliedQuery);
}

std::optional<qint64> SearchController::catalogueIdOf(const SeriesModel& series) {
    if (series.id) {
        return series.id;
    }
    bool ok = false;
    const qint64 id = series.externalId.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

int SearchController::columnsFor(qreal width, qreal maxTileWidth) {
    if (maxTileWidth <= 0 || width <= 0) {
        return 1;
    }
    // n tiles and n - 1 gaps fill the width, each tile no wider than the maximum.
    return std::max(1, int(std::ceil((width + tileSpacing) / (maxTileWidth + tileSpacing))));
}

void SearchController::resetForProfile() {
    // Another profile's hits must not stay tappable, nor a search made for it land.
    ++m_generation;
    m_search->reset();
    resetResults();
}

void SearchController::resetResults() {
    m_appliedQuery.clear();
    m_loading = false;
    m_searched = false;
    m_errorText.clear();
    m_channels->replace({});
    m_movies->replace({});
    m_series->replace({});
    m_channelsTotal = 0;
    m_moviesTotal = 0;
    m_seriesTotal = 0;
}

QCoro::Task<> SearchController::runSearch(QString query) {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    const int generation = ++m_generation;
    if (query.isEmpty()) {
        resetResults();
        emit stateChanged();
        co_return;
    }
    m_appliedQuery = query;
    m_loading = true;
    m_searched = true;
    m_errorText.clear();
    emit stateChanged();

    QPointer<SearchController> self(this);
    ContentRepository* repository = container()->contentRepositoryProvider();
    CatalogFilter filter;
    filter.search = query;
    // All three at once; their answers are read in this order, so the first failure met
    // is the one shown.
    auto channelsRequest = repository->channels(uuid, 1, filter);
    auto moviesRequest = repository->movies(uuid, 1, filter);
    auto seriesRequest = repository->series(uuid, 1, filter);
    std::optional<Page<ChannelModel>> channels;
    std::optional<Page<MovieModel>> movies;
    std::optional<Page<SeriesModel>> series;
    std::exception_ptr failure;
    try {
        channels = co_await std::move(channelsRequest);
        movies = co_await std::move(moviesRequest);
        series = co_await std::move(seriesRequest);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation || !isProfile(uuid)) {
        co_return;
    }
    m_loading = false;
    if (failure) {
        // The hits of the kinds that did answer are not shown alone.
        m_errorText = solvane::errorText(lcSearch(), "Searching", failure);
    } else {
        m_channelsTotal = totalOf(*channels);
        m_moviesTotal = totalOf(*movies);
        m_seriesTotal = totalOf(*series);
        m_channels->replace(firstHits(std::move(channels->items)));
        m_movies->replace(firstHits(std::move(movies->items)));
        m_series->replace(firstHits(std::move(series->items)));
    }
    emit stateChanged();
}

QString SearchController::countText(int shown, int total) {
    if (total < 0) {
        return QCoreApplication::translate("SearchController", "%L1+").arg(shown);
    }
    if (total > shown) {
        return QCoreApplication::translate("SearchController", "%L1 of %L2").arg(shown).arg(total);
    }
    return QStringLiteral("%L1").arg(shown);
}

void SearchController::seeAll(const QString& tab) {
    if (!m_profile || m_appliedQuery.isEmpty()) {
        return;
    }
    QVariantMap extra;
    extra.insert(QStringLiteral("tab"), tab);
    extra.insert(QStringLiteral("search"), m_appliedQuery);
    router()->go(QStringLiteral("/home"), extra);
}

void SearchController::retry() {
    runDetached(this, runSearch(m_appliedQuery), "Searching again");
}

void SearchController::openChannel(int row) {
    if (!m_profile || !m_channels->contains(row)) {
        return;
    }
    const ChannelModel& channel = m_channels->at(row);
    PlayerArgs args;
    args.title = channel.name;
    args.profileUuid = *m_profile;
    args.itemType = ItemType::Channel;
    args.itemRef = channel.externalId;
    args.poster = channel.logo;
    openPlayer(args);
}

void SearchController::openMovie(int row) {
    if (!m_profile || !m_movies->contains(row)) {
        return;
    }
    const MovieModel& movie = m_movies->at(row);
    PlayerArgs args;
    args.title = movie.title;
    args.profileUuid = *m_profile;
    args.itemType = ItemType::Movie;
    args.itemRef = movie.externalId;
    args.poster = movie.poster;
    // A search hit starts from the beginning; continue watching is where resuming lives.
    args.startAt = std::chrono::seconds(0);
    openPlayer(args);
}

void SearchController::openSeries(int row) {
    if (!m_profile || !m_series->contains(row)) {
        return;
    }
    const SeriesModel& series = m_series->at(row);
    auto* request = new DialogRequest(QStringLiteral("seriesDetail"));
    request->setDetail(QStringLiteral("profileUuid"), *m_profile);
    // Without a catalogue id the sheet says the details are unavailable.
    if (const std::optional<qint64> id = catalogueIdOf(series)) {
        request->setDetail(QStringLiteral("seriesId"), *id);
    }
    request->setDetail(QStringLiteral("externalId"), series.externalId);
    request->setDetail(QStringLiteral("title"), series.title);
    request->setDetail(QStringLiteral("poster"), series.poster.value_or(QString()));
    if (series.year) {
        request->setDetail(QStringLiteral("year"), *series.year);
    }
    present(request);
}

} // namespace solvane
