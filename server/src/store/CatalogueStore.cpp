#include "store/CatalogueStore.h"

#include "store/Db.h"
#include "store/RawStatement.h"

namespace solvane::server {

namespace {

#define SV_ITEM                                                                                              \
    "SELECT i.id, i.external_id, i.name, i.image, i.year, i.rating, i.category_id, i.epg_id, i.extra "
// Columns in ItemView's order.

constexpr Sql kCategory{
    "SELECT id, item_count FROM categories WHERE profile_id=? AND kind=? AND external_id=?",
    "SELECT id, item_count FROM categories WHERE profile_id=$1 AND kind=$2 AND external_id=$3"};
constexpr Sql kCategories{
    "SELECT external_id, name, item_count FROM categories WHERE profile_id=? AND kind=? ORDER BY position",
    "SELECT external_id, name, item_count FROM categories WHERE profile_id=$1 AND kind=$2 ORDER BY position"};

// Positions are dense, so every page is a range lookup however deep it is.
constexpr Sql kPageOfKind{
    SV_ITEM
    "FROM items i WHERE i.profile_id=? AND i.kind=? AND i.position>=? AND i.position<? ORDER BY i.position",
    SV_ITEM "FROM items i WHERE i.profile_id=$1 AND i.kind=$2 AND i.position>=$3 AND i.position<$4 "
            "ORDER BY i.position"};
constexpr Sql kPageOfCategory{
    SV_ITEM "FROM item_categories c JOIN items i ON i.id=c.item_id WHERE c.category_id=? AND c.position>=? "
            "AND c.position<? ORDER BY c.position",
    SV_ITEM "FROM item_categories c JOIN items i ON i.id=c.item_id WHERE c.category_id=$1 AND c.position>=$2 "
            "AND c.position<$3 ORDER BY c.position"};
constexpr Sql kItem{SV_ITEM "FROM items i WHERE i.id=?", SV_ITEM "FROM items i WHERE i.id=$1"};
#undef SV_ITEM

constexpr Sql kSearchFts{
    "SELECT i.id FROM items i WHERE i.id IN (SELECT rowid FROM items_fts WHERE items_fts MATCH ?) "
    "AND i.profile_id=? AND i.kind=? ORDER BY i.position",
    nullptr};
constexpr Sql kSearchFtsInCategory{
    "SELECT i.id FROM items i WHERE i.id IN (SELECT rowid FROM items_fts WHERE items_fts MATCH ?) "
    "AND i.profile_id=? AND i.kind=? AND i.id IN (SELECT item_id FROM item_categories WHERE category_id=?) "
    "ORDER BY i.position",
    nullptr};
// SQLite's LIKE ignores case (of ASCII letters); PostgreSQL's ILIKE does so
// from its pg_trgm index.
constexpr Sql kSearchLike{
    "SELECT i.id FROM items i WHERE i.name LIKE ? ESCAPE '\\' AND i.profile_id=? AND i.kind=? ORDER BY "
    "i.position",
    "SELECT i.id FROM items i WHERE i.name ILIKE $1 ESCAPE '\\' AND i.profile_id=$2 AND i.kind=$3 "
    "ORDER BY i.position"};
constexpr Sql kSearchLikeInCategory{
    "SELECT i.id FROM items i WHERE i.name LIKE ? ESCAPE '\\' AND i.profile_id=? AND i.kind=? AND i.id IN "
    "(SELECT item_id FROM item_categories WHERE category_id=?) ORDER BY i.position",
    "SELECT i.id FROM items i WHERE i.name ILIKE $1 ESCAPE '\\' AND i.profile_id=$2 AND i.kind=$3 AND i.id "
    "IN "
    "(SELECT item_id FROM item_categories WHERE category_id=$4) ORDER BY i.position"};

constexpr Sql kStream{"SELECT url, extra FROM items WHERE profile_id=? AND kind=? AND external_id=?",
                      "SELECT url, extra FROM items WHERE profile_id=$1 AND kind=$2 AND external_id=$3"};

constexpr Sql kLinked{
    "SELECT i.id, i.name, i.image, i.series_id, s.name, s.image FROM items i LEFT JOIN items s "
    "ON s.id=i.series_id AND s.kind=" SV_KIND_SERIES " WHERE i.profile_id=? AND i.kind=? AND i.external_id=?",
    "SELECT i.id, i.name, i.image, i.series_id, s.name, s.image FROM items i LEFT JOIN items s "
    "ON s.id=i.series_id AND s.kind=" SV_KIND_SERIES
    " WHERE i.profile_id=$1 AND i.kind=$2 AND i.external_id=$3"};

#define SV_SERIES                                                                                            \
    "SELECT i.external_id, i.name, i.image, i.year, i.rating, i.category_id, i.extra, p.id, p.uuid, "        \
    "p.type, "                                                                                               \
    "p.server_url, p.username, p.password_enc, p.import_generation FROM items i JOIN profiles p "            \
    "ON p.id=i.profile_id "
constexpr Sql kSeries{
    SV_SERIES "WHERE i.id=? AND i.kind=" SV_KIND_SERIES " AND p.account_id=? AND p.status!='deleted'",
    SV_SERIES "WHERE i.id=$1 AND i.kind=" SV_KIND_SERIES " AND p.account_id=$2 AND p.status!='deleted'"};
#undef SV_SERIES
constexpr Sql kIsSeries{"SELECT 1 FROM items WHERE id=? AND kind=" SV_KIND_SERIES,
                        "SELECT 1 FROM items WHERE id=$1 AND kind=" SV_KIND_SERIES};
constexpr Sql kHasEpisodes{"SELECT 1 FROM items WHERE series_id=? AND kind=" SV_KIND_EPISODE " LIMIT 1",
                           "SELECT 1 FROM items WHERE series_id=$1 AND kind=" SV_KIND_EPISODE " LIMIT 1"};
constexpr Sql kFetchedAt{"SELECT fetched_at FROM series_info WHERE series_id=?",
                         "SELECT fetched_at FROM series_info WHERE series_id=$1"};
constexpr Sql kSeriesInfo{"SELECT info FROM series_info WHERE series_id=?",
                          "SELECT info FROM series_info WHERE series_id=$1"};
#define SV_STORE_INFO                                                                                        \
    " ON CONFLICT(series_id) DO UPDATE SET fetched_at=excluded.fetched_at, info=excluded.info"
constexpr Sql kStoreInfo{
    "INSERT INTO series_info(series_id, fetched_at, info) VALUES(?,?,?)" SV_STORE_INFO,
    "INSERT INTO series_info(series_id, fetched_at, info) VALUES($1,$2,$3)" SV_STORE_INFO};
#undef SV_STORE_INFO
// Episode positions are taken as max+1: one writer per profile at a time.
constexpr Sql kNextEpisodePosition{
    "SELECT coalesce(max(position)+1, 0) FROM items WHERE profile_id=? AND kind=" SV_KIND_EPISODE,
    "SELECT coalesce(max(position)+1, 0) FROM items WHERE profile_id=$1 AND kind=" SV_KIND_EPISODE};
#define SV_EPISODE_UPSERT                                                                                    \
    " ON CONFLICT(profile_id, kind, external_id) DO UPDATE SET name=excluded.name, image=excluded.image, "   \
    "url=excluded.url, extra=excluded.extra, series_id=excluded.series_id, season=excluded.season, "         \
    "episode=excluded.episode"
constexpr Sql kWriteEpisode{
    "INSERT INTO items(profile_id, kind, position, external_id, name, image, url, extra, series_id, season, "
    "episode) VALUES(?," SV_KIND_EPISODE ",?,?,?,?,?,?,?,?,?)" SV_EPISODE_UPSERT,
    "INSERT INTO items(profile_id, kind, position, external_id, name, image, url, extra, series_id, season, "
    "episode) VALUES($1," SV_KIND_EPISODE ",$2,$3,$4,$5,$6,$7,$8,$9,$10)" SV_EPISODE_UPSERT};
#undef SV_EPISODE_UPSERT
constexpr Sql kEpisodeRefs{"SELECT id, external_id FROM items WHERE series_id=? AND kind=" SV_KIND_EPISODE,
                           "SELECT id, external_id FROM items WHERE series_id=$1 AND kind=" SV_KIND_EPISODE};
constexpr Sql kRemoveItem{"DELETE FROM items WHERE id=?", "DELETE FROM items WHERE id=$1"};
constexpr Sql kEpisodes{"SELECT external_id, name, image, season, episode, extra FROM items WHERE "
                        "series_id=? AND kind=" SV_KIND_EPISODE " ORDER BY season, episode, position LIMIT ?",
                        "SELECT external_id, name, image, season, episode, extra FROM items WHERE "
                        "series_id=$1 AND kind=" SV_KIND_EPISODE
                        " ORDER BY season, episode, position LIMIT $2"};

std::vector<qint64> ids(RawStatement& q) {
    std::vector<qint64> out;
    while (q.step()) {
        out.push_back(q.int64(0));
    }
    q.reset();
    return out;
}

} // namespace

std::optional<CatalogueStore::CategoryRef> CatalogueStore::category(qint64 profileId, const QString& kind,
                                                                    const QString& externalId) {
    enum { Id, Count };
    RawStatement& c = m_db.raw(kCategory);
    c.integer(1, profileId);
    c.text(2, kind, false);
    c.text(3, externalId, false);
    std::optional<CategoryRef> out;
    if (c.step()) {
        out = CategoryRef{c.int64(Id), c.int64(Count)};
    }
    c.reset();
    return out;
}

QList<CategoryRow> CatalogueStore::categories(qint64 profileId, const QString& kind) {
    enum { ExternalId, Name, Count };
    Query& q = m_db.run(kCategories, {profileId, kind});
    QList<CategoryRow> out;
    while (q.next()) {
        out.append(
            CategoryRow{q.value(ExternalId).toString(), q.value(Name).toString(), q.value(Count).toInt()});
    }
    q.finish();
    return out;
}

ItemCursor CatalogueStore::pageOfKind(qint64 profileId, ItemKind kind, qint64 from, qint64 to) {
    RawStatement& q = m_db.raw(kPageOfKind);
    q.integer(1, profileId);
    q.integer(2, kind);
    q.integer(3, from);
    q.integer(4, to);
    return ItemCursor(q);
}

ItemCursor CatalogueStore::pageOfCategory(qint64 categoryId, qint64 from, qint64 to) {
    RawStatement& q = m_db.raw(kPageOfCategory);
    q.integer(1, categoryId);
    q.integer(2, from);
    q.integer(3, to);
    return ItemCursor(q);
}

ItemCursor CatalogueStore::item(qint64 id) {
    RawStatement& q = m_db.raw(kItem);
    q.integer(1, id);
    return ItemCursor(q);
}

std::vector<qint64> CatalogueStore::searchFts(qint64 profileId, ItemKind kind, qint64 categoryId,
                                              const QString& ftsMatch) {
    RawStatement& q = m_db.raw(categoryId ? kSearchFtsInCategory : kSearchFts);
    q.text(1, ftsMatch, false);
    q.integer(2, profileId);
    q.integer(3, kind);
    if (categoryId) {
        q.integer(4, categoryId);
    }
    return ids(q);
}

std::vector<qint64> CatalogueStore::searchLike(qint64 profileId, ItemKind kind, qint64 categoryId,
                                               const QString& likePattern) {
    RawStatement& q = m_db.raw(categoryId ? kSearchLikeInCategory : kSearchLike);
    q.text(1, likePattern, false);
    q.integer(2, profileId);
    q.integer(3, kind);
    if (categoryId) {
        q.integer(4, categoryId);
    }
    return ids(q);
}

std::optional<CatalogueStore::Stream> CatalogueStore::stream(qint64 profileId, ItemKind kind,
                                                             const QString& externalId) {
    enum { Url, Extra };
    Query& q = m_db.run(kStream, {profileId, int(kind), externalId});
    std::optional<Stream> out;
    if (q.next()) {
        out = Stream{q.value(Url).toString(), q.value(Extra).toString()};
    }
    q.finish();
    return out;
}

std::optional<LinkedItem> CatalogueStore::linked(qint64 profileId, ItemKind kind, const QString& externalId) {
    enum { Id, Name, Image, SeriesId, SeriesName, SeriesImage };
    RawStatement& q = m_db.raw(kLinked);
    q.integer(1, profileId);
    q.integer(2, kind);
    q.text(3, externalId, false);
    std::optional<LinkedItem> out;
    if (q.step()) {
        LinkedItem l;
        l.id = q.int64(Id);
        l.name = q.string(Name);
        l.image = q.string(Image);
        if (!q.isNull(SeriesId)) {
            l.seriesId = q.int64(SeriesId);
        }
        l.seriesName = q.string(SeriesName);
        l.seriesImage = q.string(SeriesImage);
        out = std::move(l);
    }
    q.reset();
    return out;
}

std::optional<SeriesRow> CatalogueStore::series(qint64 id, qint64 account) {
    enum {
        ExternalId,
        Name,
        Image,
        Year,
        Rating,
        CategoryId,
        Extra,
        ProfileId,
        ProfileUuid,
        ProfileType,
        ServerUrl,
        Username,
        Password,
        Generation
    };
    Query& q = m_db.run(kSeries, {id, account});
    std::optional<SeriesRow> out;
    if (q.next()) {
        SeriesRow s;
        s.externalId = q.value(ExternalId).toString();
        s.name = q.value(Name).toString();
        s.image = q.value(Image).toString();
        s.year = q.value(Year);
        s.rating = q.value(Rating);
        s.categoryId = q.value(CategoryId).toString();
        s.extra = q.value(Extra).toString();
        s.profileId = q.value(ProfileId).toLongLong();
        s.profileUuid = q.value(ProfileUuid).toString();
        s.profileType = q.value(ProfileType).toString();
        s.serverUrl = q.value(ServerUrl).toString();
        s.username = q.value(Username).toString();
        s.sealedPassword = q.value(Password).toByteArray();
        s.generation = q.value(Generation).toLongLong();
        out = std::move(s);
    }
    q.finish();
    return out;
}

bool CatalogueStore::isSeries(qint64 id) {
    return m_db.scalar(kIsSeries, {id}).isValid();
}

bool CatalogueStore::hasEpisodes(qint64 seriesId) {
    return m_db.scalar(kHasEpisodes, {seriesId}).isValid();
}

std::optional<qint64> CatalogueStore::seriesFetchedAt(qint64 seriesId) {
    const QVariant v = m_db.scalar(kFetchedAt, {seriesId});
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

QString CatalogueStore::seriesInfo(qint64 seriesId) {
    return m_db.scalar(kSeriesInfo, {seriesId}).toString();
}

void CatalogueStore::storeSeriesInfo(qint64 seriesId, qint64 fetchedAt, const QString& info) {
    m_db.run(kStoreInfo, {seriesId, fetchedAt, info});
}

int CatalogueStore::nextEpisodePosition(qint64 profileId) {
    return m_db.scalar(kNextEpisodePosition, {profileId}).toInt();
}

void CatalogueStore::writeEpisode(qint64 profileId, qint64 seriesId, int position, const EpisodeWrite& e) {
    m_db.run(kWriteEpisode,
             {profileId, position, e.externalId, e.title, e.image.isEmpty() ? QVariant() : QVariant(e.image),
              e.url, e.extra.isEmpty() ? QVariant() : QVariant(e.extra), seriesId, e.season, e.episode});
}

QList<std::pair<qint64, QString>> CatalogueStore::episodeRefs(qint64 seriesId) {
    Query& q = m_db.run(kEpisodeRefs, {seriesId});
    QList<std::pair<qint64, QString>> out;
    while (q.next()) {
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    q.finish();
    return out;
}

void CatalogueStore::removeItem(qint64 id) {
    m_db.run(kRemoveItem, {id});
}

void CatalogueStore::episodes(qint64 seriesId, int limit, const std::function<void(const EpisodeRow&)>& fn) {
    enum { ExternalId, Name, Image, Season, Episode, Extra };
    Query& q = m_db.run(kEpisodes, {seriesId, limit});
    while (q.next()) {
        fn(EpisodeRow{q.value(ExternalId).toString(), q.value(Name).toString(), q.value(Image).toString(),
                      q.value(Season), q.value(Episode), q.value(Extra).toByteArray()});
    }
    q.finish();
}

} // namespace solvane::server
