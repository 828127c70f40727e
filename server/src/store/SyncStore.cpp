#include "store/SyncStore.h"

#include "store/Db.h"

namespace solvane::server {

namespace {

constexpr Sql kRowCount{"SELECT (SELECT count(*) FROM favorites WHERE account_id=?) + "
                        "(SELECT count(*) FROM progress WHERE account_id=?)",
                        "SELECT (SELECT count(*) FROM favorites WHERE account_id=$1) + "
                        "(SELECT count(*) FROM progress WHERE account_id=$2)"};

constexpr Sql kLockVersion{
    "UPDATE accounts SET sync_version=sync_version WHERE id=? RETURNING sync_version",
    "UPDATE accounts SET sync_version=sync_version WHERE id=$1 RETURNING sync_version"};

constexpr Sql kSetVersion{"UPDATE accounts SET sync_version=? WHERE id=?",
                          "UPDATE accounts SET sync_version=$1 WHERE id=$2"};

constexpr Sql kHead{"SELECT a.sync_version, coalesce(s.floor, 0) FROM accounts a LEFT JOIN sync_state s "
                    "ON s.account_id=a.id WHERE a.id=?",
                    "SELECT a.sync_version, coalesce(s.floor, 0) FROM accounts a LEFT JOIN sync_state s "
                    "ON s.account_id=a.id WHERE a.id=$1"};

constexpr Sql kForgetOldOps{"DELETE FROM applied_ops WHERE account_id=? AND applied_at<?",
                            "DELETE FROM applied_ops WHERE account_id=$1 AND applied_at<$2"};

constexpr Sql kOpCount{"SELECT count(*) FROM applied_ops WHERE account_id=?",
                       "SELECT count(*) FROM applied_ops WHERE account_id=$1"};

constexpr Sql kForgetOpsBeyond{
    "DELETE FROM applied_ops WHERE account_id=? AND client_op_id IN (SELECT client_op_id FROM applied_ops "
    "WHERE account_id=? ORDER BY applied_at DESC, client_op_id DESC LIMIT 1000000000 OFFSET ?)",
    "DELETE FROM applied_ops WHERE account_id=$1 AND client_op_id IN (SELECT client_op_id FROM applied_ops "
    "WHERE account_id=$2 ORDER BY applied_at DESC, client_op_id DESC OFFSET $3)"};

constexpr Sql kClaimOp{
    "INSERT OR IGNORE INTO applied_ops(account_id, client_op_id, applied_at) VALUES(?,?,?)",
    "INSERT INTO applied_ops(account_id, client_op_id, applied_at) VALUES($1,$2,$3) ON CONFLICT DO NOTHING"};

constexpr Sql kCompactedSince{"SELECT 1 FROM sync_state WHERE account_id=? AND compacted_secs>=?",
                              "SELECT 1 FROM sync_state WHERE account_id=$1 AND compacted_secs>=$2"};

constexpr Sql kDeletedFavoritesFloor{
    "SELECT coalesce(max(version), 0) FROM favorites WHERE account_id=? AND deleted=1 AND updated_at<?",
    "SELECT coalesce(max(version), 0) FROM favorites WHERE account_id=$1 AND deleted=1 AND updated_at<$2"};
constexpr Sql kDeletedProgressFloor{
    "SELECT coalesce(max(version), 0) FROM progress WHERE account_id=? AND deleted=1 AND updated_secs<?",
    "SELECT coalesce(max(version), 0) FROM progress WHERE account_id=$1 AND deleted=1 AND updated_secs<$2"};
constexpr Sql kDropDeletedFavorites{
    "DELETE FROM favorites WHERE account_id=? AND deleted=1 AND updated_at<?",
    "DELETE FROM favorites WHERE account_id=$1 AND deleted=1 AND updated_at<$2"};
constexpr Sql kDropDeletedProgress{
    "DELETE FROM progress WHERE account_id=? AND deleted=1 AND updated_secs<?",
    "DELETE FROM progress WHERE account_id=$1 AND deleted=1 AND updated_secs<$2"};

#define SV_RAISE_FLOOR                                                                                       \
    " ON CONFLICT(account_id) DO UPDATE SET compacted_secs=excluded.compacted_secs, "                        \
    "floor=CASE WHEN sync_state.floor<excluded.floor THEN excluded.floor ELSE sync_state.floor END"
constexpr Sql kRaiseFloor{
    "INSERT INTO sync_state(account_id, floor, compacted_secs) VALUES(?,?,?)" SV_RAISE_FLOOR,
    "INSERT INTO sync_state(account_id, floor, compacted_secs) VALUES($1,$2,$3)" SV_RAISE_FLOOR};
#undef SV_RAISE_FLOOR

constexpr Sql kForeignProfile{"SELECT 1 FROM profiles WHERE uuid=? AND account_id!=?",
                              "SELECT 1 FROM profiles WHERE uuid=$1 AND account_id!=$2"};

constexpr Sql kFavorite{
    "SELECT deleted, title, poster FROM favorites WHERE account_id=? AND profile_uuid=? AND item_type=? "
    "AND item_ref=?",
    "SELECT deleted, title, poster FROM favorites WHERE account_id=$1 AND profile_uuid=$2 AND item_type=$3 "
    "AND item_ref=$4"};

#define SV_FAVORITE_UPSERT                                                                                   \
    " ON CONFLICT(account_id, profile_uuid, item_type, item_ref) DO UPDATE SET "                             \
    "title=coalesce(excluded.title, favorites.title), poster=coalesce(excluded.poster, favorites.poster), "  \
    "deleted=excluded.deleted, version=excluded.version, updated_at=excluded.updated_at, "                   \
    "created_at=CASE WHEN favorites.deleted=1 THEN excluded.created_at ELSE favorites.created_at END"
constexpr Sql kWriteFavorite{
    "INSERT INTO favorites(account_id, profile_uuid, item_type, item_ref, title, poster, deleted, version, "
    "created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)" SV_FAVORITE_UPSERT,
    "INSERT INTO favorites(account_id, profile_uuid, item_type, item_ref, title, poster, deleted, version, "
    "created_at, updated_at) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)" SV_FAVORITE_UPSERT};
#undef SV_FAVORITE_UPSERT

constexpr Sql kProgress{
    "SELECT deleted, position_seconds, duration_seconds FROM progress WHERE account_id=? AND profile_uuid=? "
    "AND item_type=? AND item_ref=?",
    "SELECT deleted, position_seconds, duration_seconds FROM progress WHERE account_id=$1 AND "
    "profile_uuid=$2 "
    "AND item_type=$3 AND item_ref=$4"};

#define SV_PROGRESS_INSERT                                                                                   \
    "INSERT INTO progress(account_id, profile_uuid, item_type, item_ref, series_ref, season, episode, "      \
    "title, poster, position_seconds, duration_seconds, progress_percent, completed, deleted, version, "     \
    "updated_at, updated_secs) "
#define SV_PROGRESS_UPSERT                                                                                   \
    " ON CONFLICT(account_id, profile_uuid, item_type, item_ref) DO UPDATE SET "                             \
    "series_ref=coalesce(excluded.series_ref, progress.series_ref), "                                        \
    "season=coalesce(excluded.season, progress.season), "                                                    \
    "episode=coalesce(excluded.episode, progress.episode), "                                                 \
    "title=coalesce(excluded.title, progress.title), poster=coalesce(excluded.poster, progress.poster), "    \
    "position_seconds=excluded.position_seconds, duration_seconds=excluded.duration_seconds, "               \
    "progress_percent=excluded.progress_percent, completed=excluded.completed, deleted=excluded.deleted, "   \
    "version=excluded.version, updated_at=excluded.updated_at, updated_secs=excluded.updated_secs"
constexpr Sql kWriteProgress{
    SV_PROGRESS_INSERT "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)" SV_PROGRESS_UPSERT, SV_PROGRESS_INSERT
    "VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17)" SV_PROGRESS_UPSERT};
#undef SV_PROGRESS_INSERT
#undef SV_PROGRESS_UPSERT

#define SV_FAVORITE_RECORD                                                                                   \
    "SELECT profile_uuid, item_type, item_ref, title, poster, deleted, version, updated_at FROM favorites "
constexpr Sql kFavoritesAfter{SV_FAVORITE_RECORD "WHERE account_id=? AND version>? ORDER BY version LIMIT ?",
                              SV_FAVORITE_RECORD
                              "WHERE account_id=$1 AND version>$2 ORDER BY version LIMIT $3"};
constexpr Sql kLiveFavoritesAfter{
    SV_FAVORITE_RECORD "WHERE account_id=? AND version>? AND deleted=0 ORDER BY version LIMIT ?",
    SV_FAVORITE_RECORD "WHERE account_id=$1 AND version>$2 AND deleted=0 ORDER BY version LIMIT $3"};
#undef SV_FAVORITE_RECORD

#define SV_PROGRESS_RECORD                                                                                   \
    "SELECT profile_uuid, item_type, item_ref, title, poster, position_seconds, duration_seconds, "          \
    "progress_percent, completed, series_ref, season, episode, deleted, version, updated_at FROM progress "
constexpr Sql kProgressAfter{SV_PROGRESS_RECORD "WHERE account_id=? AND version>? ORDER BY version LIMIT ?",
                             SV_PROGRESS_RECORD
                             "WHERE account_id=$1 AND version>$2 ORDER BY version LIMIT $3"};
constexpr Sql kLiveProgressAfter{
    SV_PROGRESS_RECORD "WHERE account_id=? AND version>? AND deleted=0 ORDER BY version LIMIT ?",
    SV_PROGRESS_RECORD "WHERE account_id=$1 AND version>$2 AND deleted=0 ORDER BY version LIMIT $3"};
#undef SV_PROGRESS_RECORD

constexpr Sql kFavoriteCount{
    "SELECT count(*) FROM favorites WHERE account_id=? AND profile_uuid=? AND deleted=0",
    "SELECT count(*) FROM favorites WHERE account_id=$1 AND profile_uuid=$2 AND deleted=0"};
#define SV_FAVORITES_PAGE "SELECT item_type, item_ref, title, poster, created_at, updated_at FROM favorites "
constexpr Sql kFavoritesPage{
    SV_FAVORITES_PAGE
    "WHERE account_id=? AND profile_uuid=? AND deleted=0 ORDER BY version DESC LIMIT ? OFFSET ?",
    SV_FAVORITES_PAGE "WHERE account_id=$1 AND profile_uuid=$2 AND deleted=0 ORDER BY version DESC LIMIT $3 "
                      "OFFSET $4"};
#undef SV_FAVORITES_PAGE

#define SV_PLAYED                                                                                            \
    "SELECT item_type, item_ref, title, poster, position_seconds, duration_seconds, progress_percent, "      \
    "completed, series_ref, season, episode, updated_at FROM progress "
constexpr Sql kContinueWatching{
    SV_PLAYED "WHERE account_id=? AND profile_uuid=? AND deleted=0 AND completed=0 AND position_seconds>0 "
              "AND item_type IN ('movie','episode') ORDER BY updated_secs DESC, version DESC LIMIT 100",
    SV_PLAYED "WHERE account_id=$1 AND profile_uuid=$2 AND deleted=0 AND completed=0 AND position_seconds>0 "
              "AND item_type IN ('movie','episode') ORDER BY updated_secs DESC, version DESC LIMIT 100"};
constexpr Sql kRecentlyPlayed{
    SV_PLAYED "WHERE account_id=? AND profile_uuid=? AND deleted=0 ORDER BY updated_secs DESC, version DESC "
              "LIMIT 50",
    SV_PLAYED
    "WHERE account_id=$1 AND profile_uuid=$2 AND deleted=0 ORDER BY updated_secs DESC, version DESC "
    "LIMIT 50"};
#undef SV_PLAYED

QList<ProgressRecord> playedFrom(Query& q, const QString& profileUuid) {
    enum {
        ItemType,
        ItemRef,
        Title,
        Poster,
        Position,
        Duration,
        Percent,
        Completed,
        SeriesRef,
        Season,
        Episode,
        UpdatedAt
    };
    QList<ProgressRecord> out;
    while (q.next()) {
        ProgressRecord r;
        r.profileUuid = profileUuid;
        r.itemType = q.value(ItemType).toString();
        r.itemRef = q.value(ItemRef).toString();
        r.title = q.value(Title).toString();
        r.poster = q.value(Poster).toString();
        r.position = q.value(Position).toLongLong();
        r.duration = q.value(Duration).toLongLong();
        r.percent = q.value(Percent).toDouble();
        r.completed = q.value(Completed).toInt() != 0;
        r.seriesRef = q.value(SeriesRef).toString();
        r.season = q.value(Season);
        r.episode = q.value(Episode);
        r.updatedAt = q.value(UpdatedAt).toString();
        out.append(std::move(r));
    }
    q.finish();
    return out;
}

} // namespace

qint64 SyncStore::favoriteCount(qint64 account, const QString& profileUuid) {
    return m_db.scalar(kFavoriteCount, {account, profileUuid}).toLongLong();
}

QList<FavoriteRecord> SyncStore::favoritesPage(qint64 account, const QString& profileUuid, int limit,
                                               qint64 offset) {
    enum { ItemType, ItemRef, Title, Poster, CreatedAt, UpdatedAt };
    Query& q = m_db.run(kFavoritesPage, {account, profileUuid, limit, offset});
    QList<FavoriteRecord> out;
    while (q.next()) {
        FavoriteRecord r;
        r.profileUuid = profileUuid;
        r.itemType = q.value(ItemType).toString();
        r.itemRef = q.value(ItemRef).toString();
        r.title = q.value(Title).toString();
        r.poster = q.value(Poster).toString();
        r.createdAt = q.value(CreatedAt).toString();
        r.updatedAt = q.value(UpdatedAt).toString();
        out.append(std::move(r));
    }
    q.finish();
    return out;
}

QList<ProgressRecord> SyncStore::continueWatching(qint64 account, const QString& profileUuid) {
    return playedFrom(m_db.run(kContinueWatching, {account, profileUuid}), profileUuid);
}

QList<ProgressRecord> SyncStore::recentlyPlayed(qint64 account, const QString& profileUuid) {
    return playedFrom(m_db.run(kRecentlyPlayed, {account, profileUuid}), profileUuid);
}

qint64 SyncStore::rowCount(qint64 account) {
    return m_db.scalar(kRowCount, {account, account}).toLongLong();
}

qint64 SyncStore::lockVersion(qint64 account) {
    return m_db.scalar(kLockVersion, {account}).toLongLong();
}

void SyncStore::setVersion(qint64 account, qint64 version) {
    m_db.run(kSetVersion, {version, account});
}

SyncStore::Head SyncStore::head(qint64 account) {
    enum { Version, Floor };
    Query& q = m_db.run(kHead, {account});
    Head h;
    if (q.next()) {
        h.version = q.value(Version).toLongLong();
        h.floor = q.value(Floor).toLongLong();
    }
    q.finish();
    return h;
}

void SyncStore::forgetOps(qint64 account, const QString& horizonIso, int keep) {
    m_db.run(kForgetOldOps, {account, horizonIso});
    if (m_db.scalar(kOpCount, {account}).toLongLong() > keep) {
        m_db.run(kForgetOpsBeyond, {account, account, keep});
    }
}

bool SyncStore::claimOp(qint64 account, const QString& opId, const QString& now) {
    return m_db.run(kClaimOp, {account, opId, now}).numRowsAffected() != 0;
}

bool SyncStore::compactedSince(qint64 account, qint64 secs) {
    return m_db.scalar(kCompactedSince, {account, secs}).isValid();
}

void SyncStore::compact(qint64 account, const QString& horizonIso, qint64 horizonSecs, qint64 nowSecs) {
    const qint64 floor = qMax(m_db.scalar(kDeletedFavoritesFloor, {account, horizonIso}).toLongLong(),
                              m_db.scalar(kDeletedProgressFloor, {account, horizonSecs}).toLongLong());
    m_db.run(kDropDeletedFavorites, {account, horizonIso});
    m_db.run(kDropDeletedProgress, {account, horizonSecs});
    m_db.run(kRaiseFloor, {account, floor, nowSecs});
}

bool SyncStore::foreignProfile(const QString& profileUuid, qint64 account) {
    return m_db.scalar(kForeignProfile, {profileUuid, account}).isValid();
}

std::optional<FavoriteState> SyncStore::favorite(const SyncKey& k) {
    enum { Deleted, Title, Poster };
    Query& q = m_db.run(kFavorite, {k.account, k.profileUuid, k.itemType, k.itemRef});
    std::optional<FavoriteState> out;
    if (q.next()) {
        out = FavoriteState{q.value(Deleted).toInt() != 0, q.value(Title), q.value(Poster)};
    }
    q.finish();
    return out;
}

void SyncStore::writeFavorite(const SyncKey& k, const QVariant& title, const QVariant& poster, bool deleted,
                              qint64 version, const QString& now) {
    m_db.run(kWriteFavorite, {k.account, k.profileUuid, k.itemType, k.itemRef, title, poster, deleted ? 1 : 0,
                              version, now, now});
}

std::optional<ProgressState> SyncStore::progress(const SyncKey& k) {
    enum { Deleted, Position, Duration };
    Query& q = m_db.run(kProgress, {k.account, k.profileUuid, k.itemType, k.itemRef});
    std::optional<ProgressState> out;
    if (q.next()) {
        out = ProgressState{q.value(Deleted).toInt() != 0, q.value(Position).toLongLong(),
                            q.value(Duration).toLongLong()};
    }
    q.finish();
    return out;
}

void SyncStore::writeProgress(const SyncKey& k, const ProgressWrite& w, qint64 version, const QString& now,
                              qint64 nowSecs) {
    m_db.run(kWriteProgress, {k.account, k.profileUuid, k.itemType, k.itemRef, w.seriesRef, w.season,
                              w.episode, w.title, w.poster, w.position, w.duration, w.percent,
                              w.completed ? 1 : 0, w.deleted ? 1 : 0, version, now, nowSecs});
}

QList<FavoriteRecord> SyncStore::favoritesAfter(qint64 account, qint64 since, bool liveOnly, int limit) {
    enum { ProfileUuid, ItemType, ItemRef, Title, Poster, Deleted, Version, UpdatedAt };
    Query& q = m_db.run(liveOnly ? kLiveFavoritesAfter : kFavoritesAfter, {account, since, limit});
    QList<FavoriteRecord> out;
    while (q.next()) {
        FavoriteRecord r;
        r.profileUuid = q.value(ProfileUuid).toString();
        r.itemType = q.value(ItemType).toString();
        r.itemRef = q.value(ItemRef).toString();
        r.title = q.value(Title).toString();
        r.poster = q.value(Poster).toString();
        r.deleted = q.value(Deleted).toInt() != 0;
        r.version = q.value(Version).toLongLong();
        r.updatedAt = q.value(UpdatedAt).toString();
        out.append(std::move(r));
    }
    q.finish();
    return out;
}

QList<ProgressRecord> SyncStore::progressAfter(qint64 account, qint64 since, bool liveOnly, int limit) {
    enum {
        ProfileUuid,
        ItemType,
        ItemRef,
        Title,
        Poster,
        Position,
        Duration,
        Percent,
        Completed,
        SeriesRef,
        Season,
        Episode,
        Deleted,
        Version,
        UpdatedAt
    };
    Query& q = m_db.run(liveOnly ? kLiveProgressAfter : kProgressAfter, {account, since, limit});
    QList<ProgressRecord> out;
    while (q.next()) {
        ProgressRecord r;
        r.profileUuid = q.value(ProfileUuid).toString();
        r.itemType = q.value(ItemType).toString();
        r.itemRef = q.value(ItemRef).toString();
        r.title = q.value(Title).toString();
        r.poster = q.value(Poster).toString();
        r.position = q.value(Position).toLongLong();
        r.duration = q.value(Duration).toLongLong();
        r.percent = q.value(Percent).toDouble();
        r.completed = q.value(Completed).toInt() != 0;
        r.seriesRef = q.value(SeriesRef).toString();
        r.season = q.value(Season);
        r.episode = q.value(Episode);
        r.deleted = q.value(Deleted).toInt() != 0;
        r.version = q.value(Version).toLongLong();
        r.updatedAt = q.value(UpdatedAt).toString();
        out.append(std::move(r));
    }
    q.finish();
    return out;
}

} // namespace solvane::server
