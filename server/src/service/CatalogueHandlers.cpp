#include "service/CatalogueHandlers.h"

#include "catchup/CatchupAddress.h"
#include "importers/CatalogueWriter.h"
#include "importers/xtream/Xtream.h"
#include "service/CatalogueSearch.h"
#include "service/StreamHeaders.h"
#include "store/CatalogueStore.h"
#include "store/Db.h"
#include "store/SyncStore.h"
#include "util/Json.h"
#include "util/JsonWriter.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QMutex>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace solvane::server {

namespace {

QString kindName(int kind) {
    return categoryKindName(kind);
}

QString likePattern(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('%'), QLatin1String("\\%"));
    q.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + q + QLatin1Char('%');
}

} // namespace

namespace {

// Ids of the items that match a search, in catalogue order, per profile import.
// Paging through a search then costs one lookup per item instead of a full
// index query per page.
class SearchCache {
public:
    using Ids = std::shared_ptr<const std::vector<qint64>>;

    Ids find(const QString& key) {
        QMutexLocker lock(&m_mutex);
        return m_entries.value(key);
    }
    void insert(const QString& key, Ids ids) {
        QMutexLocker lock(&m_mutex);
        // Crude but bounded (about 16 MB of ids); entries are cheap to rebuild.
        if (m_entries.size() >= 512 || m_totalIds + ids->size() > 2'000'000) {
            m_entries.clear();
            m_totalIds = 0;
        }
        m_totalIds += ids->size();
        m_entries.insert(key, std::move(ids));
    }

private:
    QMutex m_mutex;
    QHash<QString, Ids> m_entries;
    size_t m_totalIds = 0;
};

SearchCache& searchCache() {
    static SearchCache cache;
    return cache;
}

// Series views as last answered, per series, import and panel fetch: a view of a
// copy within its cache time is served from here. Bounded by an estimate of its
// size; entries of older imports or fetches simply stop being asked for.
class SeriesViewCache {
public:
    std::optional<QJsonObject> find(const QString& key) {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd()) {
            return std::nullopt;
        }
        return it->view;
    }
    void insert(const QString& key, const QJsonObject& view, qint64 episodes) {
        const qint64 cost = 1 + episodes;
        QMutexLocker lock(&m_mutex);
        if (cost > kMaxEpisodes / 4) {
            return;
        }
        if (m_entries.contains(key)) {
            return;
        }
        if (m_cost + cost > kMaxEpisodes || m_entries.size() >= 4096) {
            m_entries.clear();
            m_cost = 0;
        }
        m_entries.insert(key, Entry{view, cost});
        m_cost += cost;
    }

private:
    // Some 400 bytes an episode: about 40 MB at most.
    static constexpr qint64 kMaxEpisodes = 100000;
    struct Entry {
        QJsonObject view;
        qint64 cost = 0;
    };
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_cost = 0;
};

SeriesViewCache& seriesViews() {
    static SeriesViewCache cache;
    return cache;
}

QString seriesViewKey(const QString& dbPath, qint64 seriesId, qint64 generation, qint64 fetchedAt) {
    return dbPath + QStringLiteral("|%1|%2|%3").arg(seriesId).arg(generation).arg(fetchedAt);
}

void writeItem(JsonWriter& w, const ItemView& item, int kind) {
    w.beginObject();
    w.key("id").number(item.id());
    w.key("external_id").string(item.externalId());
    if (kind == KindLive) {
        w.key("name").string(item.name());
        w.key("logo").stringOrNull(item.image());
        w.key("epg_channel_id").stringOrNull(item.epgId());
        w.key("category_id").stringOrNull(item.categoryId());
        const QByteArrayView extra = item.extra();
        const bool archive = extra.contains("catchup") || extra.contains("tv_archive");
        w.key("catchup_days")
            .number(archive
                        ? catchup::storedArchiveDays(QJsonDocument::fromJson(extra.toByteArray()).object())
                        : 0);
        w.endObject();
        return;
    }
    w.key("title").string(item.name());
    w.key("name").string(item.name());
    w.key("year");
    if (const std::optional<qint64> year = item.year()) {
        w.number(*year);
    } else {
        w.null();
    }
    w.key("poster").stringOrNull(item.image());
    w.key("rating");
    if (const std::optional<double> rating = item.rating()) {
        w.number(*rating);
    } else {
        w.null();
    }
    w.key("category_id").stringOrNull(item.categoryId());
    if (const QByteArrayView extra = item.extra(); !extra.isEmpty()) {
        const QJsonObject e = QJsonDocument::fromJson(extra.toByteArray()).object();
        const char* keys[] = {"backdrop", kind == KindMovie ? "tmdb_id" : "plot"};
        for (const char* k : keys) {
            const QJsonValue v = e.value(QLatin1String(k));
            if (v.isString()) {
                w.key(k).string(v.toString());
            } else if (v.isDouble()) {
                bool ok = false;
                const qint64 n = json::integer(v, 0, &ok); // huge numbers: dropped, not undefined behaviour
                if (ok) {
                    w.key(k).number(n);
                }
            }
        }
    }
    w.endObject();
}

} // namespace

void CatalogueHandlers::addRoutes(Router& r) {
    r.add("GET", QStringLiteral("/profiles/:uuid/categories"),
          bindHandler(this, &CatalogueHandlers::categories));
    r.add("GET", QStringLiteral("/profiles/:uuid/channels"),
          [this](Request& req) { return page(req, KindLive); });
    r.add("GET", QStringLiteral("/profiles/:uuid/movies"),
          [this](Request& req) { return page(req, KindMovie); });
    r.add("GET", QStringLiteral("/profiles/:uuid/series"),
          [this](Request& req) { return page(req, KindSeries); });
    r.add("GET", QStringLiteral("/profiles/:uuid/stream/:kind/:ref"),
          bindHandler(this, &CatalogueHandlers::resolveStream));
    r.add("GET", QStringLiteral("/profiles/:uuid/favorites"),
          bindHandler(this, &CatalogueHandlers::favorites));
    r.add("GET", QStringLiteral("/profiles/:uuid/continue-watching"),
          bindHandler(this, &CatalogueHandlers::continueWatching));
    r.add("GET", QStringLiteral("/profiles/:uuid/recently-played"),
          bindHandler(this, &CatalogueHandlers::recentlyPlayed));
    // Waits on the panel for episodes: runs on the slow pool.
    r.add("GET", QStringLiteral("/series/:id"), bindHandler(this, &CatalogueHandlers::seriesDetail), true,
          true);
}

Response CatalogueHandlers::page(Request& req, ItemKind kind) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    int pageNo = 1;
    if (req.hasQuery(QStringLiteral("page"))) {
        bool okPage = false;
        pageNo = req.queryValue(QStringLiteral("page")).trimmed().toInt(&okPage);
        if (!okPage || pageNo < 1) {
            throw errors::validation(QStringLiteral("\"page\" must be a whole number from 1."),
                                     {{QStringLiteral("page"), QStringLiteral("invalid")}});
        }
    }
    const int size = m_ctx.config.pageSize;
    const qint64 offset = qint64(pageNo - 1) * size;
    const bool hasCategory = req.hasQuery(QStringLiteral("category"));
    const QString category = req.queryValue(QStringLiteral("category"));
    // Counted in characters (code points), not UTF-16 units: a cut never splits
    // a surrogate pair, and the trigram index needs three characters.
    QString search = req.queryValue(QStringLiteral("search")).trimmed();
    const QList<uint> searchChars = search.toUcs4();
    if (searchChars.size() > 200) {
        search = QString::fromUcs4(reinterpret_cast<const char32_t*>(searchChars.constData()), 200);
    }
    const qsizetype searchLength = qMin<qsizetype>(searchChars.size(), 200);

    CatalogueStore catalogue(db);
    JsonWriter w(size * 260 + 256);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    qint64 total = 0;
    qint64 categoryRow = 0;
    bool emptyCategory = false;
    if (hasCategory) {
        if (const auto c = catalogue.category(p.id, kindName(kind), category)) {
            categoryRow = c->id;
            total = c->count;
        } else {
            emptyCategory = true;
        }
    }

    if (emptyCategory) {
        total = 0;
    } else if (search.isEmpty()) {
        // Positions are dense, so every page is a range lookup however deep it is.
        if (hasCategory) {
            for (ItemCursor c = catalogue.pageOfCategory(categoryRow, offset, offset + size); c.next();) {
                writeItem(w, c.item(), kind);
            }
        } else {
            total = p.counts[kind];
            for (ItemCursor c = catalogue.pageOfKind(p.id, kind, offset, offset + size); c.next();) {
                writeItem(w, c.item(), kind);
            }
        }
    } else {
        const QByteArray needle = foldForSearch(search);
        const QString key =
            m_ctx.dbPath() +
            QStringLiteral("|%1|%2|%3|%4|").arg(p.id).arg(p.generation).arg(kind).arg(categoryRow) +
            QString::fromUtf8(needle);
        SearchCache::Ids ids = searchCache().find(key);
        if (!ids && m_ctx.config.searchIndexMb > 0) {
            // One pass over the names in memory, in catalogue order.
            const auto index =
                CatalogueSearch::instance().index(db, m_ctx.dbPath(), p.id, p.generation, kind);
            ids = std::make_shared<const std::vector<qint64>>(index->find(needle, categoryRow));
            searchCache().insert(key, ids);
        }
        if (!ids) {
            // FTS5 needs three characters; PostgreSQL answers the LIKE below
            // (case-insensitive there too) from its pg_trgm index.
            const bool trigram = !db.isPostgres() && db.hasTrigramSearch() && searchLength >= 3;
            std::vector<qint64> found;
            if (trigram) {
                QString phrase = search;
                phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
                found = catalogue.searchFts(p.id, kind, categoryRow,
                                            QLatin1Char('"') + phrase + QLatin1Char('"'));
            } else {
                found = catalogue.searchLike(p.id, kind, categoryRow, likePattern(search));
            }
            ids = std::make_shared<const std::vector<qint64>>(std::move(found));
            searchCache().insert(key, ids);
        }
        total = qint64(ids->size());
        for (qint64 i = offset; i < qMin<qint64>(total, offset + size); ++i) {
            for (ItemCursor c = catalogue.item((*ids)[size_t(i)]); c.next();) {
                writeItem(w, c.item(), kind);
            }
        }
    }
    const qint64 last = qMax<qint64>(1, (total + size - 1) / size);
    w.endArray().key("meta").beginObject().key("pagination").beginObject();
    w.key("current_page").number(qint64(pageNo)).key("last_page").number(last);
    w.key("per_page").number(qint64(size)).key("total").number(total);
    w.endObject().endObject().endObject();
    Response r;
    r.body = w.take();
    return r;
}

Response CatalogueHandlers::categories(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    QString kind = req.queryValue(QStringLiteral("kind")).trimmed().toLower();
    if (kind.isEmpty()) {
        kind = QStringLiteral("live");
    }
    if (kind == QLatin1String("vod") || kind == QLatin1String("movies")) {
        kind = QStringLiteral("movie");
    }
    if (kind != QLatin1String("live") && kind != QLatin1String("movie") && kind != QLatin1String("series")) {
        throw errors::validation(QStringLiteral("\"kind\" must be live, movie or series."),
                                 {{QStringLiteral("kind"), QStringLiteral("invalid")}});
    }
    QJsonArray out;
    for (const CategoryRow& c : CatalogueStore(db).categories(p.id, kind)) {
        out.append(QJsonObject{{QStringLiteral("id"), c.externalId},
                               {QStringLiteral("external_id"), c.externalId},
                               {QStringLiteral("name"), c.name},
                               {QStringLiteral("kind"), kind},
                               {QStringLiteral("count"), c.count}});
    }
    return ok(out);
}

Response CatalogueHandlers::resolveStream(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    const QString kindText = req.params.value(1).toLower();
    const QString ref = req.params.value(2);
    ItemKind kind = KindLive;
    if (kindText == QLatin1String("channel") || kindText == QLatin1String("live")) {
        kind = KindLive;
    } else if (kindText == QLatin1String("movie") || kindText == QLatin1String("vod")) {
        kind = KindMovie;
    } else if (kindText == QLatin1String("episode")) {
        kind = KindEpisode;
    } else {
        throw errors::notFound(QStringLiteral("Nothing playable of this kind."));
    }
    const std::optional<CatalogueStore::Stream> stream = CatalogueStore(db).stream(p.id, kind, ref);
    if (!stream) {
        throw errors::notFound(QStringLiteral("This item is not in the profile's catalogue."));
    }
    QString url = stream->url;
    const QString& extra = stream->extra;
    if (p.type == QLatin1String("xtream")) {
        const ProfileSource source = ProfileStore(db).source(p.id);
        XtreamSource src{source.serverUrl, source.username, QString()};
        QByteArray password;
        if (!m_ctx.secrets.open(source.sealedPassword, &password)) {
            throw ApiError(409, QStringLiteral("PROFILE_BROKEN"),
                           QStringLiteral("The stored password cannot be read; add the profile again."));
        }
        src.password = QString::fromUtf8(password);
        url = xtreamStreamBase(src, kind) + url;
    }
    QJsonObject out{{QStringLiteral("url"), url},
                    {QStringLiteral("item_type"), kindText},
                    {QStringLiteral("item_ref"), ref}};
    const QJsonObject headers = streamHeaders(
        db, p.id, extra.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(extra.toUtf8()).object());
    if (!headers.isEmpty()) {
        out.insert(QStringLiteral("headers"), headers);
    }
    return ok(out);
}

Response CatalogueHandlers::seriesDetail(Request& req) {
    bool okId = false;
    const qint64 id = req.params.value(0).toLongLong(&okId);
    if (!okId) {
        throw errors::notFound(QStringLiteral("This series does not exist."));
    }
    Db db(m_ctx.dbPath());
    CatalogueStore catalogue(db);
    const std::optional<SeriesRow> series = catalogue.series(id, req.caller.accountId);
    if (!series) {
        throw errors::notFound(QStringLiteral("This series does not exist."));
    }
    const QString& ref = series->externalId;
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("external_id"), ref},
                    {QStringLiteral("title"), series->name},
                    {QStringLiteral("name"), series->name},
                    {QStringLiteral("year"), json::orNull(series->year)},
                    {QStringLiteral("poster"), json::orNull(series->image)},
                    {QStringLiteral("rating"), json::orNull(series->rating)},
                    {QStringLiteral("category_id"), json::orNull(series->categoryId)},
                    {QStringLiteral("profile_uuid"), series->profileUuid}};
    const QJsonObject extra = QJsonDocument::fromJson(series->extra.toUtf8()).object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        out.insert(it.key(), it.value());
    }
    const qint64 profileId = series->profileId;
    const bool xtream = series->profileType == QLatin1String("xtream");
    XtreamSource src{series->serverUrl, series->username, QString()};
    const QByteArray& sealed = series->sealedPassword;
    const qint64 generation = series->generation;

    QJsonArray seasons;
    bool stale = false;
    qint64 fetchedAt = 0;
    std::optional<QJsonObject> justStored;
    if (xtream) {
        // Episodes of panel series are fetched on first view and kept for a while;
        // they outlive re-imports of the profile (the series keeps its id), and a
        // panel that cannot be reached leaves the copy there is in service.
        const std::optional<qint64> fetched = catalogue.seriesFetchedAt(id);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const bool fresh = fetched && now - *fetched < m_ctx.config.seriesCacheSeconds;
        if (fresh) {
            // A view of a copy still in its cache time is the answer built last
            // time, not a new read of its episodes.
            if (const std::optional<QJsonObject> cached =
                    seriesViews().find(seriesViewKey(m_ctx.dbPath(), id, generation, *fetched))) {
                return ok(*cached);
            }
        }
        // An account waits on at most its share of the slow threads: beyond it,
        // the copy there is (or a 429 without one).
        bool turn = false;
        if (!fresh) {
            turn = m_ctx.imports->takeSlowTurn(req.caller.accountId);
            if (!turn && !fetched) {
                throw ApiError(
                    429, QStringLiteral("RATE_LIMITED"),
                    QStringLiteral("This account is already waiting on a source; try again when that "
                                   "answer has come."),
                    {{QStringLiteral("retry_after_seconds"), 5}});
            }
            stale = !turn;
        }
        if (turn) {
            QByteArray password;
            if (!m_ctx.secrets.open(sealed, &password)) {
                m_ctx.imports->giveSlowTurn(req.caller.accountId);
                throw ApiError(409, QStringLiteral("PROFILE_BROKEN"),
                               QStringLiteral("The stored password cannot be read; add the profile again."));
            }
            src.password = QString::fromUtf8(password);
            FetchPolicy policy = m_ctx.imports->fetchPolicy();
            // A panel answer, capped like every other one.
            policy.maxBytes = qMin(policy.maxBytes, m_ctx.config.maxPanelBytes);
            // With a copy to fall back on, a slow panel is not worth a long wait.
            policy.idleTimeoutMs = qMin(policy.idleTimeoutMs, fetched ? 5000 : 15000);
            policy.totalTimeoutMs = qMin(policy.totalTimeoutMs, fetched ? 10000 : 30000);
            QString error;
            QJsonObject answer;
            bool got = false;
            try {
                got = m_ctx.imports->runBlocking([&]() -> bool {
                    QDir().mkpath(m_ctx.config.dataDir + QStringLiteral("/tmp"));
                    Fetcher fetcher(policy);
                    XtreamClient client(fetcher, src);
                    return client.fetchSeriesInfo(ref, &answer, &error,
                                                  m_ctx.config.dataDir + QStringLiteral("/tmp"),
                                                  m_ctx.config.maxSeriesEpisodes);
                });
            } catch (...) {
                m_ctx.imports->giveSlowTurn(req.caller.accountId);
                throw;
            }
            m_ctx.imports->giveSlowTurn(req.caller.accountId);
            const XtreamSeriesInfo info =
                got ? parseXtreamSeriesInfo(answer, m_ctx.config.maxSeriesEpisodes) : XtreamSeriesInfo();
            answer = QJsonObject(); // the parsed rows are all that is needed from here on
            const bool hadEpisodes = catalogue.hasEpisodes(id);
            if (!got && !fetched) {
                throw ApiError(502, QStringLiteral("SOURCE_UNAVAILABLE"), error);
            }
            if (!got || (info.episodes.isEmpty() && hadEpisodes)) {
                // Keep serving the older copy while the panel is away (or answers an
                // empty list for a series that had episodes, as panels do under load).
                stale = true;
            } else {
                Transaction tx(db);
                // Episode positions are taken as max+1: one writer per profile at a time.
                db.lockProfile(profileId);
                // An import that ran meanwhile may have dropped the series.
                if (!catalogue.isSeries(id)) {
                    throw errors::notFound(QStringLiteral("This series does not exist."));
                }
                // Refresh the episodes in place: the ones still listed keep their rows,
                // the new ones are added, the ones the panel dropped go.
                QSet<QString> listed;
                int position = catalogue.nextEpisodePosition(profileId);
                for (const XtreamEpisode& e : info.episodes) {
                    listed.insert(e.id);
                    QJsonObject ex;
                    if (e.durationSeconds.isValid()) {
                        ex.insert(QStringLiteral("duration_seconds"), e.durationSeconds.toLongLong());
                    }
                    if (!e.plot.isEmpty()) {
                        ex.insert(QStringLiteral("plot"), e.plot);
                    }
                    catalogue.writeEpisode(
                        profileId, id, position++,
                        EpisodeWrite{e.id, e.title, e.image, e.id + QLatin1Char('.') + e.extension,
                                     ex.isEmpty() ? QString()
                                                  : QString::fromUtf8(
                                                        QJsonDocument(ex).toJson(QJsonDocument::Compact)),
                                     e.season, e.number});
                }
                for (const auto& [row, externalId] : catalogue.episodeRefs(id)) {
                    if (!listed.contains(externalId)) {
                        catalogue.removeItem(row);
                    }
                }
                QJsonObject stored{{QStringLiteral("seasons"), info.seasons}};
                for (const char* k :
                     {"plot", "genre", "cast", "director", "releaseDate", "episode_run_time"}) {
                    const QString t = json::text(info.info.value(QLatin1String(k))).trimmed();
                    if (!t.isEmpty()) {
                        stored.insert(QLatin1String(k), t);
                    }
                }
                catalogue.storeSeriesInfo(
                    id, now, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
                tx.commit();
                fetchedAt = now;
                justStored = stored;
            }
        }
        if (!fetchedAt) {
            fetchedAt = fetched.value_or(0);
        }
        // What was just written is not read back.
        const QJsonObject stored =
            justStored ? *justStored : QJsonDocument::fromJson(catalogue.seriesInfo(id).toUtf8()).object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key() != QLatin1String("seasons")) {
                out.insert(it.key(), it.value());
            }
        }
        seasons = stored.value(QLatin1String("seasons")).toArray();
    }

    // Each season's list is built in place and put into the answer once: linear
    // in the episodes, however many a season has. At most max_series_episodes.
    std::map<int, QJsonArray> bySeason;
    QMap<int, int> perSeason;
    qint64 episodeCount = 0;
    catalogue.episodes(id, m_ctx.config.maxSeriesEpisodes, [&](const EpisodeRow& e) {
        const int season = e.season.isNull() ? 1 : e.season.toInt();
        QString title = e.name;
        if (title.isEmpty()) {
            title =
                QStringLiteral("Episode %1").arg(e.episode.isNull() ? e.externalId : e.episode.toString());
        }
        QJsonObject ep{{QStringLiteral("id"), e.externalId},
                       {QStringLiteral("external_id"), e.externalId},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("season"), season},
                       {QStringLiteral("episode_num"), json::orNull(e.episode)}};
        if (!e.image.isEmpty()) {
            ep.insert(QStringLiteral("poster"), e.image);
        }
        if (!e.extra.isEmpty()) {
            const QJsonObject ex = QJsonDocument::fromJson(e.extra).object();
            for (auto it = ex.begin(); it != ex.end(); ++it) {
                if (it.key() == QLatin1String("duration_seconds") || it.key() == QLatin1String("plot")) {
                    ep.insert(it.key(), it.value());
                }
            }
        }
        bySeason[season].append(ep);
        perSeason[season]++;
        ++episodeCount;
    });
    QJsonObject episodes;
    for (auto& [season, list] : bySeason) {
        episodes.insert(QString::number(season), std::move(list));
    }
    bySeason.clear();
    if (seasons.isEmpty()) {
        for (auto it = perSeason.cbegin(); it != perSeason.cend(); ++it) {
            seasons.append(QJsonObject{
                {QStringLiteral("season_number"), it.key()},
                {QStringLiteral("name"),
                 it.key() == 0 ? QStringLiteral("Specials") : QStringLiteral("Season %1").arg(it.key())},
                {QStringLiteral("episode_count"), it.value()}});
        }
    }
    out.insert(QStringLiteral("seasons"), seasons);
    out.insert(QStringLiteral("episodes"), episodes);
    if (xtream) {
        // When the panel last answered, and whether this copy is older than the
        // cache time because the panel could not be reached.
        out.insert(QStringLiteral("episodes_updated_at"),
                   fetchedAt ? QJsonValue(isoFromSecs(fetchedAt)) : QJsonValue());
        out.insert(QStringLiteral("stale"), stale);
        if (!stale && fetchedAt) {
            seriesViews().insert(seriesViewKey(m_ctx.dbPath(), id, generation, fetchedAt), out, episodeCount);
        }
    }
    return ok(out);
}

namespace {

std::optional<ItemKind> kindOfItemType(const QString& type) {
    if (type == QLatin1String("channel") || type == QLatin1String("live")) {
        return KindLive;
    }
    if (type == QLatin1String("movie")) {
        return KindMovie;
    }
    if (type == QLatin1String("series")) {
        return KindSeries;
    }
    if (type == QLatin1String("episode")) {
        return KindEpisode;
    }
    return std::nullopt;
}

// What a synced record lacks, from the profile's catalogue: its title and
// picture (an episode without a title is "<series> — <episode>", without a
// picture it takes the series'), the catalogue id of the series for /series/<id>
// ("series_id", on series and episodes), and whether the catalogue still holds
// the item after the latest import ("in_catalogue").
void addCatalogueFacts(Db& db, qint64 profileId, QJsonObject& o) {
    const std::optional<ItemKind> kind = kindOfItemType(o.value(QLatin1String("item_type")).toString());
    const std::optional<LinkedItem> item =
        kind ? CatalogueStore(db).linked(profileId, *kind, o.value(QLatin1String("item_ref")).toString())
             : std::nullopt;
    o.insert(QStringLiteral("in_catalogue"), item.has_value());
    if (!item) {
        return;
    }
    if (o.value(QLatin1String("title")).toString().isEmpty()) {
        QString title = item->name;
        if (kind == KindEpisode && !item->seriesName.isEmpty() && item->seriesName != item->name) {
            title = item->name.isEmpty() ? item->seriesName
                                         : item->seriesName + QStringLiteral(" — ") + item->name;
        }
        o.insert(QStringLiteral("title"), json::orNull(title));
    }
    if (o.value(QLatin1String("poster")).toString().isEmpty()) {
        o.insert(QStringLiteral("poster"),
                 json::orNull(item->image.isEmpty() ? item->seriesImage : item->image));
    }
    if (kind == KindSeries) {
        o.insert(QStringLiteral("series_id"), item->id);
    } else if (kind == KindEpisode && item->seriesId) {
        o.insert(QStringLiteral("series_id"), *item->seriesId);
    }
}

QJsonObject progressJson(const ProgressRecord& r) {
    return QJsonObject{{QStringLiteral("profile_uuid"), r.profileUuid},
                       {QStringLiteral("item_type"), r.itemType},
                       {QStringLiteral("item_ref"), r.itemRef},
                       {QStringLiteral("title"), json::orNull(r.title)},
                       {QStringLiteral("poster"), json::orNull(r.poster)},
                       {QStringLiteral("position_seconds"), r.position},
                       {QStringLiteral("duration_seconds"), r.duration},
                       {QStringLiteral("progress_percent"), r.percent},
                       {QStringLiteral("completed"), r.completed},
                       {QStringLiteral("series_ref"), json::orNull(r.seriesRef)},
                       {QStringLiteral("season"), json::orNull(r.season)},
                       {QStringLiteral("episode"), json::orNull(r.episode)},
                       {QStringLiteral("updated_at"), r.updatedAt}};
}

} // namespace

// Favourites, newest first, a page at a time (?page=, sync_page_size each; the
// pagination meta says how many there are).
Response CatalogueHandlers::favorites(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    int pageNo = 1;
    if (req.hasQuery(QStringLiteral("page"))) {
        bool okPage = false;
        pageNo = req.queryValue(QStringLiteral("page")).trimmed().toInt(&okPage);
        if (!okPage || pageNo < 1) {
            throw errors::validation(QStringLiteral("\"page\" must be a whole number from 1."),
                                     {{QStringLiteral("page"), QStringLiteral("invalid")}});
        }
    }
    const int size = m_ctx.config.syncPageSize;
    SyncStore sync(db);
    const qint64 total = sync.favoriteCount(req.caller.accountId, p.uuid);
    QList<QJsonObject> rows;
    for (const FavoriteRecord& f :
         sync.favoritesPage(req.caller.accountId, p.uuid, size, qint64(pageNo - 1) * size)) {
        rows.append(QJsonObject{{QStringLiteral("profile_uuid"), p.uuid},
                                {QStringLiteral("item_type"), f.itemType},
                                {QStringLiteral("item_ref"), f.itemRef},
                                {QStringLiteral("title"), json::orNull(f.title)},
                                {QStringLiteral("poster"), json::orNull(f.poster)},
                                {QStringLiteral("created_at"), f.createdAt},
                                {QStringLiteral("updated_at"), f.updatedAt}});
    }
    QJsonArray out;
    for (QJsonObject& o : rows) {
        addCatalogueFacts(db, p.id, o);
        out.append(o);
    }
    const qint64 last = qMax<qint64>(1, (total + size - 1) / size);
    return ok(out,
              QJsonObject{{QStringLiteral("pagination"), QJsonObject{{QStringLiteral("current_page"), pageNo},
                                                                     {QStringLiteral("last_page"), last},
                                                                     {QStringLiteral("per_page"), size},
                                                                     {QStringLiteral("total"), total}}}});
}

// Continue watching: movies and episodes started and not finished (under 95 %),
// newest first. The movies screen takes its resume positions from this list too,
// so it is long enough for that.
Response CatalogueHandlers::continueWatching(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    QList<QJsonObject> rows;
    for (const ProgressRecord& r : SyncStore(db).continueWatching(req.caller.accountId, p.uuid)) {
        rows.append(progressJson(r));
    }
    QJsonArray out;
    for (QJsonObject& o : rows) {
        addCatalogueFacts(db, p.id, o);
        out.append(o);
    }
    return ok(out);
}

// Recently played: everything the players reported, finished or not, newest first.
Response CatalogueHandlers::recentlyPlayed(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    QList<QJsonObject> rows;
    for (const ProgressRecord& r : SyncStore(db).recentlyPlayed(req.caller.accountId, p.uuid)) {
        QJsonObject o = progressJson(r);
        o.insert(QStringLiteral("last_played_at"), o.value(QLatin1String("updated_at")));
        rows.append(o);
    }
    QJsonArray out;
    for (QJsonObject& o : rows) {
        addCatalogueFacts(db, p.id, o);
        out.append(o);
    }
    return ok(out);
}

} // namespace solvane::server
