#include "service/Service.h"

#include "store/Db.h"
#include "util/Json.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace solvane::server {

namespace {

constexpr int kMaxOpsPerPush = 1000;
// Operation ids kept per account besides the time window: a client resends the
// batch whose answer it lost, never thousands of operations back.
constexpr int kMaxRememberedOps = 20 * kMaxOpsPerPush;
// How often an account's old deletions are compacted away.
constexpr qint64 kCompactEverySecs = 3600;

struct OpResult {
    bool applied = false;
    QString reason;
};

QVariant optionalText(const QJsonObject& o, const char* key, int max = 2048) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined()) {
        return {};
    }
    const QString t = json::text(v);
    return t.isEmpty() ? QVariant() : QVariant(t.left(max));
}

QVariant optionalInt(const QJsonObject& o, const char* key) {
    bool ok = false;
    const qint64 v = json::integer(o.value(QLatin1String(key)), 0, &ok);
    return ok ? QVariant(v) : QVariant();
}

} // namespace

Response Service::syncPush(Request& req) {
    {
        Db quotaDb(dbPath());
        checkSyncQuota(quotaDb, req);
    }
    const QJsonObject body = req.jsonBody();
    const QJsonValue opsValue = body.value(QLatin1String("ops"));
    if (!opsValue.isArray()) {
        throw errors::validation(QStringLiteral("\"ops\" must be a list of operations."),
                                 {{QStringLiteral("ops"), QStringLiteral("invalid")}});
    }
    const QJsonArray ops = opsValue.toArray();
    if (ops.size() > kMaxOpsPerPush) {
        throw errors::validation(QStringLiteral("Send at most %1 operations at a time.").arg(kMaxOpsPerPush));
    }
    const qint64 account = req.caller.accountId;
    Db db(dbPath());
    // An acknowledged push must survive power loss: this commit syncs the WAL.
    DurableWrites durable(db);
    Transaction tx(db);
    // The account's row is locked for the push (PostgreSQL; SQLite's write lock
    // already serializes): pushes of one account from several processes number
    // their versions one after the other.
    qint64 version =
        db.scalar(QStringLiteral(
                      "UPDATE accounts SET sync_version=sync_version WHERE id=? RETURNING sync_version"),
                  {account})
            .toLongLong();
    int applied = 0, duplicates = 0;
    QJsonArray rejected;
    const QString now = nowIso();
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const qint64 horizon = nowSecs - qint64(m_config.syncHistoryDays) * 86400;
    // Operation ids older than the window go, and beyond the newest ones kept; an
    // id replayed after that is applied again, which changes nothing when its
    // effect is already there (see below).
    // Ids carry their time as ISO text from one clock, so text order is time order.
    const QString horizonIso = isoFromSecs(horizon);
    db.run(QStringLiteral("DELETE FROM applied_ops WHERE account_id=? AND applied_at<?"),
           {account, horizonIso});
    if (db.scalar(QStringLiteral("SELECT count(*) FROM applied_ops WHERE account_id=?"), {account})
            .toLongLong() > kMaxRememberedOps) {
        db.run(QStringLiteral(
                   "DELETE FROM applied_ops WHERE account_id=? AND client_op_id IN (SELECT client_op_id "
                   "FROM applied_ops WHERE account_id=? ORDER BY applied_at DESC, client_op_id DESC "
                   "LIMIT 1000000000 OFFSET ?)"),
               {account, account, kMaxRememberedOps});
    }
    // Deletions older than the window are compacted away now and then; a pull
    // from before the newest one removed gets the whole list instead of changes.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sync_state WHERE account_id=? AND compacted_secs>=?"),
                   {account, nowSecs - kCompactEverySecs})
             .isValid()) {
        const qint64 floor = qMax(
            db.scalar(QStringLiteral("SELECT coalesce(max(version), 0) FROM favorites WHERE account_id=? AND "
                                     "deleted=1 AND updated_at<?"),
                      {account, horizonIso})
                .toLongLong(),
            db.scalar(QStringLiteral("SELECT coalesce(max(version), 0) FROM progress WHERE account_id=? AND "
                                     "deleted=1 AND updated_secs<?"),
                      {account, horizon})
                .toLongLong());
        db.run(QStringLiteral("DELETE FROM favorites WHERE account_id=? AND deleted=1 AND updated_at<?"),
               {account, horizonIso});
        db.run(QStringLiteral("DELETE FROM progress WHERE account_id=? AND deleted=1 AND updated_secs<?"),
               {account, horizon});
        db.run(QStringLiteral("INSERT INTO sync_state(account_id, floor, compacted_secs) VALUES(?,?,?) "
                              "ON CONFLICT(account_id) DO UPDATE SET compacted_secs=excluded.compacted_secs, "
                              "floor=CASE WHEN sync_state.floor<excluded.floor THEN excluded.floor "
                              "ELSE sync_state.floor END"),
               {account, floor, nowSecs});
    }

    for (const QJsonValue& v : ops) {
        const QJsonObject op = v.toObject();
        const QString opId = json::text(op.value(QLatin1String("client_op_id"))).trimmed().left(128);
        auto reject = [&](const QString& why) {
            rejected.append(QJsonObject{{QStringLiteral("client_op_id"), json::orNull(opId)},
                                        {QStringLiteral("reason"), why}});
        };
        if (!v.isObject() || opId.isEmpty()) {
            reject(QStringLiteral("missing client_op_id"));
            continue;
        }
        // The operation id is claimed by its unique key before anything is
        // applied; rejected operations keep their claim, so a resend does not
        // retry them either.
        if (db.run(QStringLiteral("INSERT OR IGNORE INTO applied_ops(account_id, client_op_id, applied_at) "
                                  "VALUES(?,?,?)"),
                   {account, opId, now})
                .numRowsAffected() == 0) {
            ++duplicates;
            continue;
        }
        const QString type = json::text(op.value(QLatin1String("type")));
        const QString action = json::text(op.value(QLatin1String("action")));
        const QJsonObject payload = op.value(QLatin1String("payload")).toObject();
        const QString profileUuid =
            json::text(payload.value(QLatin1String("profile_uuid"))).trimmed().left(64);
        const QString itemType = json::text(payload.value(QLatin1String("item_type"))).trimmed().left(32);
        const QString itemRef = json::text(payload.value(QLatin1String("item_ref"))).trimmed().left(512);
        OpResult result;
        if (profileUuid.isEmpty() || itemType.isEmpty() || itemRef.isEmpty()) {
            result.reason = QStringLiteral("payload needs profile_uuid, item_type and item_ref");
        } else if (db.scalar(QStringLiteral("SELECT 1 FROM profiles WHERE uuid=? AND account_id!=?"),
                             {profileUuid, account})
                       .isValid()) {
            // Someone else's profile: answer as if it did not exist.
            result.reason = QStringLiteral("unknown profile");
        } else if (type == QLatin1String("favorite") &&
                   (action == QLatin1String("upsert") || action == QLatin1String("delete"))) {
            const bool del = action == QLatin1String("delete");
            const QVariant title = optionalText(payload, "title");
            const QVariant poster = optionalText(payload, "poster");
            // Already so (an operation replayed after its id was forgotten, or a
            // client repeating itself): answered as applied, nothing changes.
            Query& cur =
                db.run(QStringLiteral("SELECT deleted, title, poster FROM favorites WHERE account_id=? "
                                      "AND profile_uuid=? AND item_type=? AND item_ref=?"),
                       {account, profileUuid, itemType, itemRef});
            const bool exists = cur.next();
            const bool already =
                del ? (exists && cur.value(0).toInt() != 0)
                    : (exists && cur.value(0).toInt() == 0 && (title.isNull() || title == cur.value(1)) &&
                       (poster.isNull() || poster == cur.value(2)));
            cur.finish();
            if (already) {
                ++applied;
                continue;
            }
            ++version;
            db.run(QStringLiteral(
                       "INSERT INTO favorites(account_id, profile_uuid, item_type, item_ref, title, poster, "
                       "deleted, "
                       "version, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?) "
                       "ON CONFLICT(account_id, profile_uuid, item_type, item_ref) DO UPDATE SET "
                       "title=coalesce(excluded.title, favorites.title), "
                       "poster=coalesce(excluded.poster, favorites.poster), "
                       "deleted=excluded.deleted, version=excluded.version, updated_at=excluded.updated_at, "
                       "created_at=CASE WHEN favorites.deleted=1 THEN excluded.created_at "
                       "ELSE favorites.created_at END"),
                   {account, profileUuid, itemType, itemRef, title, poster, del ? 1 : 0, version, now, now});
            // A delete removes exactly the favourite it names: Xtream panels number
            // channels, movies and series independently, so one reference can name a
            // series and a movie of the same profile.
            result.applied = true;
        } else if (type == QLatin1String("continue_watching") &&
                   (action == QLatin1String("upsert") || action == QLatin1String("delete"))) {
            const qint64 position = qMax<qint64>(0, optionalInt(payload, "position_seconds").toLongLong());
            const qint64 duration = qMax<qint64>(0, optionalInt(payload, "duration_seconds").toLongLong());
            double percent = 0;
            if (duration >= 1) {
                percent = qBound(0.0, double(position) / double(duration) * 100.0, 100.0);
            }
            const bool del = action == QLatin1String("delete");
            Query& cur = db.run(
                QStringLiteral("SELECT deleted, position_seconds, duration_seconds FROM progress WHERE "
                               "account_id=? AND profile_uuid=? AND item_type=? AND item_ref=?"),
                {account, profileUuid, itemType, itemRef});
            const bool exists = cur.next();
            const bool already =
                del ? (exists && cur.value(0).toInt() != 0)
                    : (exists && cur.value(0).toInt() == 0 && cur.value(1).toLongLong() == position &&
                       cur.value(2).toLongLong() == duration);
            cur.finish();
            if (already) {
                ++applied;
                continue;
            }
            ++version;
            db.run(
                QStringLiteral(
                    "INSERT INTO progress(account_id, profile_uuid, item_type, item_ref, series_ref, season, "
                    "episode, title, poster, position_seconds, duration_seconds, progress_percent, "
                    "completed, "
                    "deleted, version, updated_at, updated_secs) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                    "ON CONFLICT(account_id, profile_uuid, item_type, item_ref) DO UPDATE SET "
                    "series_ref=coalesce(excluded.series_ref, progress.series_ref), "
                    "season=coalesce(excluded.season, progress.season), "
                    "episode=coalesce(excluded.episode, progress.episode), "
                    "title=coalesce(excluded.title, progress.title), "
                    "poster=coalesce(excluded.poster, progress.poster), "
                    "position_seconds=excluded.position_seconds, "
                    "duration_seconds=excluded.duration_seconds, progress_percent=excluded.progress_percent, "
                    "completed=excluded.completed, deleted=excluded.deleted, version=excluded.version, "
                    "updated_at=excluded.updated_at, updated_secs=excluded.updated_secs"),
                {account, profileUuid, itemType, itemRef, optionalText(payload, "series_ref", 512),
                 optionalInt(payload, "season"), optionalInt(payload, "episode"),
                 optionalText(payload, "title"), optionalText(payload, "poster"), position, duration, percent,
                 percent >= 95.0 ? 1 : 0, del ? 1 : 0, version, now, nowSecs});
            result.applied = true;
        } else {
            result.reason = QStringLiteral("unknown type or action");
        }
        if (result.applied) {
            ++applied;
        } else {
            reject(result.reason);
        }
    }
    db.run(QStringLiteral("UPDATE accounts SET sync_version=? WHERE id=?"), {version, account});
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("sync_version"), version},
                          {QStringLiteral("applied"), applied},
                          {QStringLiteral("duplicates"), duplicates},
                          {QStringLiteral("rejected"), rejected}},
              QJsonObject{{QStringLiteral("sync_version"), version}});
}

Response Service::syncPull(Request& req) {
    qint64 since = 0;
    if (req.hasQuery(QStringLiteral("since"))) {
        bool okSince = false;
        since = req.queryValue(QStringLiteral("since")).trimmed().toLongLong(&okSince);
        if (!okSince || since < 0) {
            throw errors::validation(QStringLiteral("\"since\" must be a whole number from 0."),
                                     {{QStringLiteral("since"), QStringLiteral("invalid")}});
        }
    }
    // A client going through every record (after meta.full) asks for the pages
    // after the first with full=1: the whole list goes on from where it was.
    const bool fullAsked = req.queryValue(QStringLiteral("full")) == QLatin1String("1");
    const qint64 account = req.caller.accountId;
    const int pageSize = m_config.syncPageSize;
    Db db(dbPath());
    // One read transaction, so the version and the records agree.
    db.exec(QStringLiteral("BEGIN"));
    struct Row {
        qint64 version;
        bool favorite;
        QJsonObject record;
    };
    std::vector<Row> rows;
    qint64 version = 0;
    bool full = fullAsked;
    try {
        Query& a =
            db.run(QStringLiteral("SELECT a.sync_version, coalesce(s.floor, 0) FROM accounts a LEFT JOIN "
                                  "sync_state s ON s.account_id=a.id WHERE a.id=?"),
                   {account});
        if (a.next()) {
            version = a.value(0).toLongLong();
            // Deletions up to the floor were compacted away: a client from before
            // it gets every record there is, and replaces what it holds.
            if (!full && since > 0 && since < a.value(1).toLongLong()) {
                full = true;
                since = 0;
            }
        }
        a.finish();
        // The records after `since` in version order, a page at a time: the two
        // lists share the account's versions, so each page is the first of both.
        const QString live = full ? QStringLiteral(" AND deleted=0") : QString();
        Query& f =
            db.run(QStringLiteral("SELECT profile_uuid, item_type, item_ref, title, poster, deleted, "
                                  "version, updated_at FROM favorites WHERE account_id=? AND version>?") +
                       live + QStringLiteral(" ORDER BY version LIMIT ?"),
                   {account, since, pageSize + 1});
        while (f.next()) {
            rows.push_back(Row{f.value(6).toLongLong(), true,
                               QJsonObject{{QStringLiteral("profile_uuid"), f.value(0).toString()},
                                           {QStringLiteral("item_type"), f.value(1).toString()},
                                           {QStringLiteral("item_ref"), f.value(2).toString()},
                                           {QStringLiteral("title"), json::orNull(f.value(3).toString())},
                                           {QStringLiteral("poster"), json::orNull(f.value(4).toString())},
                                           {QStringLiteral("deleted"), f.value(5).toInt() != 0},
                                           {QStringLiteral("version"), f.value(6).toLongLong()},
                                           {QStringLiteral("updated_at"), f.value(7).toString()}}});
        }
        f.finish();
        Query& p =
            db.run(QStringLiteral(
                       "SELECT profile_uuid, item_type, item_ref, title, poster, position_seconds, "
                       "duration_seconds, progress_percent, completed, series_ref, season, episode, deleted, "
                       "version, updated_at FROM progress WHERE account_id=? AND version>?") +
                       live + QStringLiteral(" ORDER BY version LIMIT ?"),
                   {account, since, pageSize + 1});
        while (p.next()) {
            rows.push_back(
                Row{p.value(13).toLongLong(), false,
                    QJsonObject{{QStringLiteral("profile_uuid"), p.value(0).toString()},
                                {QStringLiteral("item_type"), p.value(1).toString()},
                                {QStringLiteral("item_ref"), p.value(2).toString()},
                                {QStringLiteral("title"), json::orNull(p.value(3).toString())},
                                {QStringLiteral("poster"), json::orNull(p.value(4).toString())},
                                {QStringLiteral("position_seconds"), p.value(5).toLongLong()},
                                {QStringLiteral("duration_seconds"), p.value(6).toLongLong()},
                                {QStringLiteral("progress_percent"), p.value(7).toDouble()},
                                {QStringLiteral("completed"), p.value(8).toInt() != 0},
                                {QStringLiteral("series_ref"), json::orNull(p.value(9).toString())},
                                {QStringLiteral("season"), json::orNull(p.value(10))},
                                {QStringLiteral("episode"), json::orNull(p.value(11))},
                                {QStringLiteral("deleted"), p.value(12).toInt() != 0},
                                {QStringLiteral("version"), p.value(13).toLongLong()},
                                {QStringLiteral("updated_at"), p.value(14).toString()}}});
        }
        p.finish();
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.version < b.version; });
    const bool more = rows.size() > size_t(pageSize);
    if (more) {
        rows.resize(size_t(pageSize));
    }
    QJsonArray favorites, progress;
    for (Row& r : rows) {
        (r.favorite ? favorites : progress).append(std::move(r.record));
    }
    // With more to come, the version to ask from next is the page's last one.
    QJsonObject meta{{QStringLiteral("sync_version"), more ? rows.back().version : version},
                     {QStringLiteral("has_more"), more}};
    if (full) {
        meta.insert(QStringLiteral("full"), true);
    }
    return ok(
        QJsonObject{{QStringLiteral("favorite"), favorites}, {QStringLiteral("continue_watching"), progress}},
        meta);
}

} // namespace solvane::server
