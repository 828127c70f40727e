#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace solvane::server {

class Db;

// One synced record's key: an item of a profile, for an account.
struct SyncKey {
    qint64 account = 0;
    QString profileUuid;
    QString itemType;
    QString itemRef;
};

struct FavoriteState {
    bool deleted = false;
    QVariant title;
    QVariant poster;
};

struct ProgressState {
    bool deleted = false;
    qint64 position = 0;
    qint64 duration = 0;
};

struct ProgressWrite {
    QVariant seriesRef, season, episode, title, poster; // null: keep what is there
    qint64 position = 0;
    qint64 duration = 0;
    double percent = 0;
    bool completed = false;
    bool deleted = false;
};

struct FavoriteRecord {
    QString profileUuid, itemType, itemRef;
    QString title, poster;
    bool deleted = false;
    qint64 version = 0;
    QString createdAt; // favourites pages only
    QString updatedAt;
};

struct ProgressRecord {
    QString profileUuid, itemType, itemRef;
    QString title, poster;
    qint64 position = 0;
    qint64 duration = 0;
    double percent = 0;
    bool completed = false;
    QString seriesRef;
    QVariant season, episode;
    bool deleted = false;
    qint64 version = 0;
    QString updatedAt;
};

// Favourites and watch progress as devices sync them: versioned per account,
// deletions kept for a while for the other devices, and the operation ids
// already applied.
class SyncStore {
public:
    explicit SyncStore(Db& db) : m_db(db) {}

    // Favourites and progress rows of the account, deleted ones too.
    qint64 rowCount(qint64 account);

    // The account's version, its row locked until the transaction ends.
    qint64 lockVersion(qint64 account);
    void setVersion(qint64 account, qint64 version);
    // The version and the floor below which deletions were compacted away.
    struct Head {
        qint64 version = 0;
        qint64 floor = 0;
    };
    Head head(qint64 account);

    // Drops operation ids applied before `horizonIso`, and all but the newest `keep`.
    void forgetOps(qint64 account, const QString& horizonIso, int keep);
    // Claims an operation id; false when it was applied already.
    bool claimOp(qint64 account, const QString& opId, const QString& now);

    // Whether deletions were compacted at `secs` or later.
    bool compactedSince(qint64 account, qint64 secs);
    // Removes deletions older than the horizon and raises the floor past them.
    void compact(qint64 account, const QString& horizonIso, qint64 horizonSecs, qint64 nowSecs);

    // Whether the profile belongs to another account.
    bool foreignProfile(const QString& profileUuid, qint64 account);

    std::optional<FavoriteState> favorite(const SyncKey& key);
    void writeFavorite(const SyncKey& key, const QVariant& title, const QVariant& poster, bool deleted,
                       qint64 version, const QString& now);
    std::optional<ProgressState> progress(const SyncKey& key);
    void writeProgress(const SyncKey& key, const ProgressWrite& w, qint64 version, const QString& now,
                       qint64 nowSecs);

    // The first `limit` records after `since` in version order (live ones only: without deletions).
    QList<FavoriteRecord> favoritesAfter(qint64 account, qint64 since, bool liveOnly, int limit);
    QList<ProgressRecord> progressAfter(qint64 account, qint64 since, bool liveOnly, int limit);

    // The profile's favourites, newest first, a page at a time.
    qint64 favoriteCount(qint64 account, const QString& profileUuid);
    QList<FavoriteRecord> favoritesPage(qint64 account, const QString& profileUuid, int limit, qint64 offset);
    // Movies and episodes started and under 95 %, newest first (100 at most).
    QList<ProgressRecord> continueWatching(qint64 account, const QString& profileUuid);
    // Everything played, newest first (50 at most).
    QList<ProgressRecord> recentlyPlayed(qint64 account, const QString& profileUuid);

private:
    Db& m_db;
};

} // namespace solvane::server
