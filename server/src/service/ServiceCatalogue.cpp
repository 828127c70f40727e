#include "service/Service.h"

#include "catchup/CatchupAddress.h"
#include "importers/CatalogueWriter.h"
#include "importers/m3u/M3uHeaders.h"
#include "importers/xtream/Xtream.h"
#include "service/CatalogueSearch.h"
#include "service/StreamHeaders.h"
#include "store/Db.h"
#include "store/RawStatement.h"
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

// Columns: id, external_id, name, image, year, rating, category_id, epg_id, extra
#define SV_ITEM_COLUMNS                                                                                      \
    "i.id, i.external_id, i.name, i.image, i.year, i.rating, i.category_id, i.epg_id, i.extra"

void writeItem(JsonWriter& w, const RawStatement& q, int kind) {
    w.beginObject();
    w.key("id").number(q.int64(0));
    w.key("external_id").string(q.utf8(1));
    if (kind == KindLive) {
        w.key("name").string(q.utf8(2));
        w.key("logo").stringOrNull(q.utf8(3));
        w.key("epg_channel_id").stringOrNull(q.utf8(7));
        w.key("category_id").stringOrNull(q.utf8(6));
        const QByteArrayView extra = q.utf8(8);
        const bool archive = extra.contains("catchup") || extra.contains("tv_archive");
        w.key("catchup_days")
            .number(archive
                        ? catchup::storedArchiveDays(QJsonDocument::fromJson(extra.toByteArray()).object())
                        : 0);
        w.endObject();
        return;
    }
    w.key("title").string(q.utf8(2));
    w.key("name").string(q.utf8(2));
    w.key("year");
    if (q.isNull(4)) {
        w.null();
    } else {
        w.number(q.int64(4));
    }
    w.key("poster").stringOrNull(q.utf8(3));
    w.key("rating");
    if (q.isNull(5)) {
        w.null();
    } else {
        w.number(q.real(5));
    }
    w.key("category_id").stringOrNull(q.utf8(6));
    const QByteArrayView extra = q.utf8(8);
    if (!extra.isEmpty()) {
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

Response Service::page(Request& req, int kind) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    int pageNo = 1;
    if (req.hasQuery(QStringLiteral("page"))) {
        bool okPage = false;
        pageNo = req.queryValue(QStringLiteral("page")).trimmed().toInt(&okPage);
        if (!okPage || pageNo < 1) {
            throw errors::validation(QStringLiteral("\"page\" must be a whole number from 1."),
                                     {{QStringLiteral("page"), QStringLiteral("invalid")}});
        }
    }
    const int size = m_config.pageSize;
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

    JsonWriter w(size * 260 + 256);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    qint64 total = 0;
    qint64 categoryRow = 0;
    bool emptyCategory = false;
    if (hasCategory) {
        RawStatement& c =
            db.raw("SELECT id, item_count FROM categories WHERE profile_id=? AND kind=? AND external_id=?");
        const QString kindText = kindName(kind);
        c.integer(1, p.id);
        c.text(2, kindText, false);
        c.text(3, category, false);
        if (c.step()) {
            categoryRow = c.int64(0);
            total = c.int64(1);
        } else {
            emptyCategory = true;
        }
        c.reset();
    }

    if (emptyCategory) {
        total = 0;
    } else if (search.isEmpty()) {
        // Positions are dense, so every page is a range lookup however deep it is.
        RawStatement* q = nullptr;
        if (hasCategory) {
            q = &db.raw("SELECT " SV_ITEM_COLUMNS " FROM item_categories c JOIN items i ON i.id=c.item_id "
                        "WHERE c.category_id=? AND c.position>=? AND c.position<? ORDER BY c.position");
            q->integer(1, categoryRow);
        } else {
            total = p.counts[kind];
            q = &db.raw("SELECT " SV_ITEM_COLUMNS " FROM items i WHERE i.profile_id=?4 AND i.kind=?1 "
                        "AND i.position>=?2 AND i.position<?3 ORDER BY i.position");
            q->integer(1, kind);
            q->integer(4, p.id);
        }
        q->integer(2, offset);
        q->integer(3, offset + size);
        while (q->step()) {
            writeItem(w, *q, kind);
        }
        q->reset();
    } else {
        const QByteArray needle = foldForSearch(search);
        const QString key =
            dbPath() +
            QStringLiteral("|%1|%2|%3|%4|").arg(p.id).arg(p.generation).arg(kind).arg(categoryRow) +
            QString::fromUtf8(needle);
        SearchCache::Ids ids = searchCache().find(key);
        if (!ids && m_config.searchIndexMb > 0) {
            // One pass over the names in memory, in catalogue order.
            const auto index = CatalogueSearch::instance().index(db, dbPath(), p.id, p.generation, kind);
            ids = std::make_shared<const std::vector<qint64>>(index->find(needle, categoryRow));
            searchCache().insert(key, ids);
        }
        if (!ids) {
            // FTS5 needs three characters; PostgreSQL answers the LIKE below
            // (case-insensitive there too) from its pg_trgm index.
            const bool trigram = !db.isPostgres() && db.hasTrigramSearch() && searchLength >= 3;
            RawStatement* q = nullptr;
            QString pattern;
            if (trigram) {
                pattern = search;
                pattern.replace(QLatin1Char('"'), QLatin1String("\"\""));
                pattern = QLatin1Char('"') + pattern + QLatin1Char('"');
                q = hasCategory
                        ? &db.raw(
                              "SELECT i.id FROM items i WHERE i.id IN (SELECT rowid FROM items_fts WHERE "
                              "items_fts "
                              "MATCH ?1) AND i.profile_id=?2 AND i.kind=?3 AND i.id IN (SELECT item_id FROM "
                              "item_categories WHERE category_id=?4) ORDER BY i.position")
                        : &db.raw("SELECT i.id FROM items i WHERE i.id IN (SELECT rowid FROM items_fts WHERE "
                                  "items_fts "
                                  "MATCH ?1) AND i.profile_id=?2 AND i.kind=?3 ORDER BY i.position");
            } else {
                pattern = likePattern(search);
                q = hasCategory ? &db.raw("SELECT i.id FROM items i WHERE i.name LIKE ?1 ESCAPE '\\' AND "
                                          "i.profile_id=?2 AND "
                                          "i.kind=?3 AND i.id IN (SELECT item_id FROM item_categories WHERE "
                                          "category_id=?4) "
                                          "ORDER BY i.position")
                                : &db.raw("SELECT i.id FROM items i WHERE i.name LIKE ?1 ESCAPE '\\' AND "
                                          "i.profile_id=?2 AND "
                                          "i.kind=?3 ORDER BY i.position");
            }
            q->text(1, pattern, false);
            q->integer(2, p.id);
            q->integer(3, kind);
            if (hasCategory) {
                q->integer(4, categoryRow);
            }
            auto list = std::make_shared<std::vector<qint64>>();
            while (q->step()) {
                list->push_back(q->int64(0));
            }
            q->reset();
            ids = list;
            searchCache().insert(key, ids);
        }
        total = qint64(ids->size());
        RawStatement& one = db.raw("SELECT " SV_ITEM_COLUMNS " FROM items i WHERE i.id=?");
        for (qint64 i = offset; i < qMin<qint64>(total, offset + size); ++i) {
            one.integer(1, (*ids)[size_t(i)]);
            if (one.step()) {
                writeItem(w, one, kind);
            }
            one.reset();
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

Response Service::categories(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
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
    Query& q = db.run(QStringLiteral("SELECT external_id, name, item_count FROM categories "
                                     "WHERE profile_id=? AND kind=? ORDER BY position"),
                      {p.id, kind});
    QJsonArray out;
    while (q.next()) {
        const QString id = q.value(0).toString();
        out.append(QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("external_id"), id},
                               {QStringLiteral("name"), q.value(1).toString()},
                               {QStringLiteral("kind"), kind},
                               {QStringLiteral("count"), q.value(2).toInt()}});
    }
    q.finish();
    return ok(out);
}

Response Service::resolveStream(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    const QString kindText = req.params.value(1).toLower();
    const QString ref = req.params.value(2);
    int kind = -1;
    if (kindText == QLatin1String("channel") || kindText == QLatin1String("live")) {
        kind = KindLive;
    } else if (kindText == QLatin1String("movie") || kindText == QLatin1String("vod")) {
        kind = KindMovie;
    } else if (kindText == QLatin1String("episode")) {
        kind = KindEpisode;
    } else {
        throw errors::notFound(QStringLiteral("Nothing playable of this kind."));
    }
    Query& q =
        db.run(QStringLiteral("SELECT url, extra FROM items WHERE profile_id=? AND kind=? AND external_id=?"),
               {p.id, kind, ref});
    if (!q.next()) {
        q.finish();
        throw errors::notFound(QStringLiteral("This item is not in the profile's catalogue."));
    }
    QString url = q.value(0).toString();
    const QString extra = q.value(1).toString();
    q.finish();
    if (p.type == QLatin1String("xtream")) {
        Query& s = db.run(
            QStringLiteral("SELECT server_url, username, password_enc FROM profiles WHERE id=?"), {p.id});
        s.next();
        XtreamSource src{s.value(0).toString(), s.value(1).toString(), QString()};
        QByteArray password;
        const bool opened = m_secrets.open(s.value(2).toByteArray(), &password);
        s.finish();
        if (!opened) {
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

Response Service::seriesDetail(Request& req) {
    bool okId = false;
    const qint64 id = req.params.value(0).toLongLong(&okId);
    if (!okId) {
        throw errors::notFound(QStringLiteral("This series does not exist."));
    }
    Db db(dbPath());
    Query& q = db.run(
        QStringLiteral(
            "SELECT i.external_id, i.name, i.image, i.year, i.rating, i.category_id, i.extra, p.id, p.uuid, "
            "p.type, p.server_url, p.username, p.password_enc, p.import_generation FROM items i "
            "JOIN profiles p ON p.id=i.profile_id "
            "WHERE i.id=? AND i.kind=2 AND p.account_id=? AND p.status!='deleted'"),
        {id, req.caller.accountId});
    if (!q.next()) {
        q.finish();
        throw errors::notFound(QStringLiteral("This series does not exist."));
    }
    const QString ref = q.value(0).toString();
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("external_id"), ref},
                    {QStringLiteral("title"), q.value(1).toString()},
                    {QStringLiteral("name"), q.value(1).toString()},
                    {QStringLiteral("year"), json::orNull(q.value(3))},
                    {QStringLiteral("poster"), json::orNull(q.value(2).toString())},
                    {QStringLiteral("rating"), json::orNull(q.value(4))},
                    {QStringLiteral("category_id"), json::orNull(q.value(5).toString())},
                    {QStringLiteral("profile_uuid"), q.value(8).toString()}};
    const QJsonObject extra = QJsonDocument::fromJson(q.value(6).toString().toUtf8()).object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        out.insert(it.key(), it.value());
    }
    const qint64 profileId = q.value(7).toLongLong();
    const bool xtream = q.value(9).toString() == QLatin1String("xtream");
    XtreamSource src{q.value(10).toString(), q.value(11).toString(), QString()};
    const QByteArray sealed = q.value(12).toByteArray();
    const qint64 generation = q.value(13).toLongLong();
    q.finish();

    QJsonArray seasons;
    bool stale = false;
    qint64 fetchedAt = 0;
    std::optional<QJsonObject> justStored;
    if (xtream) {
        // Episodes of panel series are fetched on first view and kept for a while;
        // they outlive re-imports of the profile (the series keeps its id), and a
        // panel that cannot be reached leaves the copy there is in service.
        const QVariant fetched =
            db.scalar(QStringLiteral("SELECT fetched_at FROM series_info WHERE series_id=?"), {id});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const bool fresh = fetched.isValid() && now - fetched.toLongLong() < m_config.seriesCacheSeconds;
        if (fresh) {
            // A view of a copy still in its cache time is the answer built last
            // time, not a new read of its episodes.
            if (const std::optional<QJsonObject> cached =
                    seriesViews().find(seriesViewKey(dbPath(), id, generation, fetched.toLongLong()))) {
                return ok(*cached);
            }
        }
        // An account waits on at most its share of the slow threads: beyond it,
        // the copy there is (or a 429 without one).
        bool turn = false;
        if (!fresh) {
            turn = m_imports->takeSlowTurn(req.caller.accountId);
            if (!turn && !fetched.isValid()) {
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
            if (!m_secrets.open(sealed, &password)) {
                m_imports->giveSlowTurn(req.caller.accountId);
                throw ApiError(409, QStringLiteral("PROFILE_BROKEN"),
                               QStringLiteral("The stored password cannot be read; add the profile again."));
            }
            src.password = QString::fromUtf8(password);
            FetchPolicy policy = m_imports->fetchPolicy();
            // A panel answer, capped like every other one.
            policy.maxBytes = qMin(policy.maxBytes, m_config.maxPanelBytes);
            // With a copy to fall back on, a slow panel is not worth a long wait.
            policy.idleTimeoutMs = qMin(policy.idleTimeoutMs, fetched.isValid() ? 5000 : 15000);
            policy.totalTimeoutMs = qMin(policy.totalTimeoutMs, fetched.isValid() ? 10000 : 30000);
            QString error;
            QJsonObject answer;
            bool got = false;
            try {
                got = m_imports->runBlocking([&]() -> bool {
                    QDir().mkpath(m_config.dataDir + QStringLiteral("/tmp"));
                    Fetcher fetcher(policy);
                    XtreamClient client(fetcher, src);
                    return client.fetchSeriesInfo(ref, &answer, &error,
                                                  m_config.dataDir + QStringLiteral("/tmp"),
                                                  m_config.maxSeriesEpisodes);
                });
            } catch (...) {
                m_imports->giveSlowTurn(req.caller.accountId);
                throw;
            }
            m_imports->giveSlowTurn(req.caller.accountId);
            const XtreamSeriesInfo info =
                got ? parseXtreamSeriesInfo(answer, m_config.maxSeriesEpisodes) : XtreamSeriesInfo();
            answer = QJsonObject(); // the parsed rows are all that is needed from here on
            const bool hadEpisodes =
                db.scalar(QStringLiteral("SELECT 1 FROM items WHERE series_id=? AND kind=3 LIMIT 1"), {id})
                    .isValid();
            if (!got && !fetched.isValid()) {
                throw ApiError(502, QStringLiteral("SOURCE_UNAVAILABLE"), error);
            }
            if (!got || (info.episodes.isEmpty() && hadEpisodes)) {
                // Keep serving the older copy while the panel is away (or answers an
                // empty list for a series that had episodes, as panels do under load).
                stale = true;
            } else {
                Transaction tx(db);
                // Episode positions are taken as max+1: one writer per profile at a time.
                db.lockRow("profiles", profileId);
                // An import that ran meanwhile may have dropped the series.
                if (!db.scalar(QStringLiteral("SELECT 1 FROM items WHERE id=? AND kind=2"), {id}).isValid()) {
                    throw errors::notFound(QStringLiteral("This series does not exist."));
                }
                // Refresh the episodes in place: the ones still listed keep their rows,
                // the new ones are added, the ones the panel dropped go.
                QSet<QString> listed;
                int position = db.scalar(QStringLiteral("SELECT coalesce(max(position)+1, 0) FROM items "
                                                        "WHERE profile_id=? AND kind=3"),
                                         {profileId})
                                   .toInt();
                for (const XtreamEpisode& e : info.episodes) {
                    listed.insert(e.id);
                    QJsonObject ex;
                    if (e.durationSeconds.isValid()) {
                        ex.insert(QStringLiteral("duration_seconds"), e.durationSeconds.toLongLong());
                    }
                    if (!e.plot.isEmpty()) {
                        ex.insert(QStringLiteral("plot"), e.plot);
                    }
                    db.run(QStringLiteral(
                               "INSERT INTO items(profile_id, kind, position, external_id, name, image, url, "
                               "extra, series_id, season, episode) VALUES(?,3,?,?,?,?,?,?,?,?,?) "
                               "ON CONFLICT(profile_id, kind, external_id) DO UPDATE SET name=excluded.name, "
                               "image=excluded.image, url=excluded.url, extra=excluded.extra, "
                               "series_id=excluded.series_id, season=excluded.season, "
                               "episode=excluded.episode"),
                           {profileId, position++, e.id, e.title,
                            e.image.isEmpty() ? QVariant() : QVariant(e.image),
                            e.id + QLatin1Char('.') + e.extension,
                            ex.isEmpty() ? QVariant()
                                         : QVariant(QString::fromUtf8(
                                               QJsonDocument(ex).toJson(QJsonDocument::Compact))),
                            id, e.season, e.number});
                }
                Query& old = db.run(
                    QStringLiteral("SELECT id, external_id FROM items WHERE series_id=? AND kind=3"), {id});
                QList<qint64> dropped;
                while (old.next()) {
                    if (!listed.contains(old.value(1).toString())) {
                        dropped.append(old.value(0).toLongLong());
                    }
                }
                old.finish();
                for (qint64 row : std::as_const(dropped)) {
                    db.run(QStringLiteral("DELETE FROM items WHERE id=?"), {row});
                }
                QJsonObject stored{{QStringLiteral("seasons"), info.seasons}};
                for (const char* k :
                     {"plot", "genre", "cast", "director", "releaseDate", "episode_run_time"}) {
                    const QString t = json::text(info.info.value(QLatin1String(k))).trimmed();
                    if (!t.isEmpty()) {
                        stored.insert(QLatin1String(k), t);
                    }
                }
                db.run(QStringLiteral("INSERT INTO series_info(series_id, fetched_at, info) VALUES(?,?,?) ON "
                                      "CONFLICT(series_id) "
                                      "DO UPDATE SET fetched_at=excluded.fetched_at, info=excluded.info"),
                       {id, now, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))});
                tx.commit();
                fetchedAt = now;
                justStored = stored;
            }
        }
        if (!fetchedAt) {
            fetchedAt = fetched.toLongLong();
        }
        // What was just written is not read back.
        const QJsonObject stored =
            justStored ? *justStored
                       : QJsonDocument::fromJson(
                             db.scalar(QStringLiteral("SELECT info FROM series_info WHERE series_id=?"), {id})
                                 .toString()
                                 .toUtf8())
                             .object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key() != QLatin1String("seasons")) {
                out.insert(it.key(), it.value());
            }
        }
        seasons = stored.value(QLatin1String("seasons")).toArray();
    }

    // Each season's list is built in place and put into the answer once: linear
    // in the episodes, however many a season has. At most max_series_episodes.
    Query& e = db.run(QStringLiteral("SELECT external_id, name, image, season, episode, extra FROM items "
                                     "WHERE series_id=? AND kind=3 ORDER BY season, episode, position "
                                     "LIMIT ?"),
                      {id, m_config.maxSeriesEpisodes});
    std::map<int, QJsonArray> bySeason;
    QMap<int, int> perSeason;
    qint64 episodeCount = 0;
    while (e.next()) {
        const int season = e.value(3).isNull() ? 1 : e.value(3).toInt();
        const QString ref = e.value(0).toString();
        QString title = e.value(1).toString();
        if (title.isEmpty()) {
            title = QStringLiteral("Episode %1").arg(e.value(4).isNull() ? ref : e.value(4).toString());
        }
        QJsonObject ep{{QStringLiteral("id"), ref},
                       {QStringLiteral("external_id"), ref},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("season"), season},
                       {QStringLiteral("episode_num"), json::orNull(e.value(4))}};
        if (!e.value(2).toString().isEmpty()) {
            ep.insert(QStringLiteral("poster"), e.value(2).toString());
        }
        const QByteArray extraText = e.value(5).toByteArray();
        if (!extraText.isEmpty()) {
            const QJsonObject ex = QJsonDocument::fromJson(extraText).object();
            for (auto it = ex.begin(); it != ex.end(); ++it) {
                if (it.key() == QLatin1String("duration_seconds") || it.key() == QLatin1String("plot")) {
                    ep.insert(it.key(), it.value());
                }
            }
        }
        bySeason[season].append(ep);
        perSeason[season]++;
        ++episodeCount;
    }
    e.finish();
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
            seriesViews().insert(seriesViewKey(dbPath(), id, generation, fetchedAt), out, episodeCount);
        }
    }
    return ok(out);
}

namespace {

int kindOfItemType(const QString& type) {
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
    return -1;
}

// What a synced record lacks, from the profile's catalogue: its title and
// picture (an episode without a title is "<series> — <episode>", without a
// picture it takes the series'), the catalogue id of the series for /series/<id>
// ("series_id", on series and episodes), and whether the catalogue still holds
// the item after the latest import ("in_catalogue").
void addCatalogueFacts(Db& db, qint64 profileId, QJsonObject& o) {
    const int kind = kindOfItemType(o.value(QLatin1String("item_type")).toString());
    if (kind < 0) {
        o.insert(QStringLiteral("in_catalogue"), false);
        return;
    }
    const QString ref = o.value(QLatin1String("item_ref")).toString();
    RawStatement& q = db.raw("SELECT i.id, i.name, i.image, i.series_id, s.name, s.image FROM items i "
                             "LEFT JOIN items s ON s.id=i.series_id AND s.kind=2 "
                             "WHERE i.profile_id=? AND i.kind=? AND i.external_id=?");
    q.integer(1, profileId);
    q.integer(2, kind);
    q.text(3, ref, false);
    if (!q.step()) {
        o.insert(QStringLiteral("in_catalogue"), false);
        return;
    }
    o.insert(QStringLiteral("in_catalogue"), true);
    const QString name = q.string(1);
    const QString seriesName = q.string(4);
    if (o.value(QLatin1String("title")).toString().isEmpty()) {
        QString title = name;
        if (kind == KindEpisode && !seriesName.isEmpty() && seriesName != name) {
            title = name.isEmpty() ? seriesName : seriesName + QStringLiteral(" — ") + name;
        }
        o.insert(QStringLiteral("title"), json::orNull(title));
    }
    if (o.value(QLatin1String("poster")).toString().isEmpty()) {
        const QString image = q.string(2);
        o.insert(QStringLiteral("poster"), json::orNull(image.isEmpty() ? q.string(5) : image));
    }
    if (kind == KindSeries) {
        o.insert(QStringLiteral("series_id"), q.int64(0));
    } else if (kind == KindEpisode && !q.isNull(3)) {
        o.insert(QStringLiteral("series_id"), q.int64(3));
    }
    q.reset();
}

} // namespace

// Favourites, newest first, a page at a time (?page=, sync_page_size each; the
// pagination meta says how many there are).
Response Service::favorites(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    int pageNo = 1;
    if (req.hasQuery(QStringLiteral("page"))) {
        bool okPage = false;
        pageNo = req.queryValue(QStringLiteral("page")).trimmed().toInt(&okPage);
        if (!okPage || pageNo < 1) {
            throw errors::validation(QStringLiteral("\"page\" must be a whole number from 1."),
                                     {{QStringLiteral("page"), QStringLiteral("invalid")}});
        }
    }
    const int size = m_config.syncPageSize;
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM favorites WHERE account_id=? AND "
                                                  "profile_uuid=? AND deleted=0"),
                                   {req.caller.accountId, p.uuid})
                             .toLongLong();
    Query& q = db.run(QStringLiteral("SELECT item_type, item_ref, title, poster, created_at, updated_at "
                                     "FROM favorites WHERE account_id=? AND profile_uuid=? AND deleted=0 "
                                     "ORDER BY version DESC LIMIT ? OFFSET ?"),
                      {req.caller.accountId, p.uuid, size, qint64(pageNo - 1) * size});
    QList<QJsonObject> rows;
    while (q.next()) {
        rows.append(QJsonObject{{QStringLiteral("profile_uuid"), p.uuid},
                                {QStringLiteral("item_type"), q.value(0).toString()},
                                {QStringLiteral("item_ref"), q.value(1).toString()},
                                {QStringLiteral("title"), json::orNull(q.value(2).toString())},
                                {QStringLiteral("poster"), json::orNull(q.value(3).toString())},
                                {QStringLiteral("created_at"), q.value(4).toString()},
                                {QStringLiteral("updated_at"), q.value(5).toString()}});
    }
    q.finish();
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

static QJsonObject progressJson(const Query& q, const QString& profileUuid) {
    return QJsonObject{{QStringLiteral("profile_uuid"), profileUuid},
                       {QStringLiteral("item_type"), q.value(0).toString()},
                       {QStringLiteral("item_ref"), q.value(1).toString()},
                       {QStringLiteral("title"), json::orNull(q.value(2).toString())},
                       {QStringLiteral("poster"), json::orNull(q.value(3).toString())},
                       {QStringLiteral("position_seconds"), q.value(4).toLongLong()},
                       {QStringLiteral("duration_seconds"), q.value(5).toLongLong()},
                       {QStringLiteral("progress_percent"), q.value(6).toDouble()},
                       {QStringLiteral("completed"), q.value(7).toInt() != 0},
                       {QStringLiteral("series_ref"), json::orNull(q.value(8).toString())},
                       {QStringLiteral("season"), json::orNull(q.value(9))},
                       {QStringLiteral("episode"), json::orNull(q.value(10))},
                       {QStringLiteral("updated_at"), q.value(11).toString()}};
}

static const char* const kProgressColumns = "SELECT item_type, item_ref, title, poster, position_seconds, "
                                            "duration_seconds, progress_percent, completed, "
                                            "series_ref, season, episode, updated_at FROM progress ";

// Continue watching: movies and episodes started and not finished (under 95 %),
// newest first. The movies screen takes its resume positions from this list too,
// so it is long enough for that.
Response Service::continueWatching(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    Query& q =
        db.run(QString::fromLatin1(kProgressColumns) +
                   QStringLiteral("WHERE account_id=? AND profile_uuid=? AND deleted=0 AND completed=0 "
                                  "AND position_seconds>0 AND item_type IN ('movie','episode') "
                                  "ORDER BY updated_secs DESC, version DESC LIMIT 100"),
               {req.caller.accountId, p.uuid});
    QList<QJsonObject> rows;
    while (q.next()) {
        rows.append(progressJson(q, p.uuid));
    }
    q.finish();
    QJsonArray out;
    for (QJsonObject& o : rows) {
        addCatalogueFacts(db, p.id, o);
        out.append(o);
    }
    return ok(out);
}

// Recently played: everything the players reported, finished or not, newest first.
Response Service::recentlyPlayed(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    Query& q = db.run(QString::fromLatin1(kProgressColumns) +
                          QStringLiteral("WHERE account_id=? AND profile_uuid=? AND deleted=0 "
                                         "ORDER BY updated_secs DESC, version DESC LIMIT 50"),
                      {req.caller.accountId, p.uuid});
    QList<QJsonObject> rows;
    while (q.next()) {
        QJsonObject o = progressJson(q, p.uuid);
        o.insert(QStringLiteral("last_played_at"), o.value(QLatin1String("updated_at")));
        rows.append(o);
    }
    q.finish();
    QJsonArray out;
    for (QJsonObject& o : rows) {
        addCatalogueFacts(db, p.id, o);
        out.append(o);
    }
    return ok(out);
}

} // namespace solvane::server
