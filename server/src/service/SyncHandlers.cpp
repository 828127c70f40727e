#include "service/SyncHandlers.h"

#include "store/Db.h"
#include "store/SyncStore.h"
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

void SyncHandlers::addRoutes(Router& r) {
    r.add("POST", QStringLiteral("/sync"), bindHandler(this, &SyncHandlers::push));
    r.add("GET", QStringLiteral("/sync"), bindHandler(this, &SyncHandlers::pull));
}

void SyncHandlers::checkQuota(const Request& req) {
    const qint64 limit = m_ctx.config.maxSyncRowsPerAccount;
    if (limit <= 0) {
        return;
    }
    Db db(m_ctx.dbPath());
    // Every row takes room, deletions kept for other devices too (they are
    // compacted after sync_history_days). A soft limit: a push is refused once
    // the account is over it, so deletions made while at the limit still go through.
    if (SyncStore(db).rowCount(req.caller.accountId) > limit) {
        throw quotaExceeded(
            QStringLiteral("This account keeps more favourites and progress than the server allows (%1); "
                           "remove some first.")
                .arg(limit),
            limit);
    }
}

Response SyncHandlers::push(Request& req) {
    checkQuota(req);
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
    Db db(m_ctx.dbPath());
    SyncStore store(db);
    // An acknowledged push must survive power loss: this commit syncs the WAL.
    DurableWrites durable(db);
    Transaction tx(db);
    // The account's row is locked for the push (PostgreSQL; SQLite's write lock
    // already serializes): pushes of one account from several processes number
    // their versions one after the other.
    qint64 version = store.lockVersion(account);
    int applied = 0, duplicates = 0;
    QJsonArray rejected;
    const QString now = nowIso();
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const qint64 horizon = nowSecs - qint64(m_ctx.config.syncHistoryDays) * 86400;
    // Operation ids older than the window go, and beyond the newest ones kept; an
    // id replayed after that is applied again, which changes nothing when its
    // effect is already there (see below).
    // Ids carry their time as ISO text from one clock, so text order is time order.
    const QString horizonIso = isoFromSecs(horizon);
    store.forgetOps(account, horizonIso, kMaxRememberedOps);
    // Deletions older than the window are compacted away now and then; a pull
    // from before the newest one removed gets the whole list instead of changes.
    if (!store.compactedSince(account, nowSecs - kCompactEverySecs)) {
        store.compact(account, horizonIso, horizon, nowSecs);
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
        if (!store.claimOp(account, opId, now)) {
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
        const SyncKey key{account, profileUuid, itemType, itemRef};
        OpResult result;
        if (profileUuid.isEmpty() || itemType.isEmpty() || itemRef.isEmpty()) {
            result.reason = QStringLiteral("payload needs profile_uuid, item_type and item_ref");
        } else if (store.foreignProfile(profileUuid, account)) {
            // Someone else's profile: answer as if it did not exist.
            result.reason = QStringLiteral("unknown profile");
        } else if (type == QLatin1String("favorite") &&
                   (action == QLatin1String("upsert") || action == QLatin1String("delete"))) {
            const bool del = action == QLatin1String("delete");
            const QVariant title = optionalText(payload, "title");
            const QVariant poster = optionalText(payload, "poster");
            // Already so (an operation replayed after its id was forgotten, or a
            // client repeating itself): answered as applied, nothing changes.
            const std::optional<FavoriteState> cur = store.favorite(key);
            const bool already = del ? (cur && cur->deleted)
                                     : (cur && !cur->deleted && (title.isNull() || title == cur->title) &&
                                        (poster.isNull() || poster == cur->poster));
            if (already) {
                ++applied;
                continue;
            }
            ++version;
            store.writeFavorite(key, title, poster, del, version, now);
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
            const std::optional<ProgressState> cur = store.progress(key);
            const bool already =
                del ? (cur && cur->deleted)
                    : (cur && !cur->deleted && cur->position == position && cur->duration == duration);
            if (already) {
                ++applied;
                continue;
            }
            ++version;
            ProgressWrite w;
            w.seriesRef = optionalText(payload, "series_ref", 512);
            w.season = optionalInt(payload, "season");
            w.episode = optionalInt(payload, "episode");
            w.title = optionalText(payload, "title");
            w.poster = optionalText(payload, "poster");
            w.position = position;
            w.duration = duration;
            w.percent = percent;
            w.completed = percent >= 95.0;
            w.deleted = del;
            store.writeProgress(key, w, version, now, nowSecs);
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
    store.setVersion(account, version);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("sync_version"), version},
                          {QStringLiteral("applied"), applied},
                          {QStringLiteral("duplicates"), duplicates},
                          {QStringLiteral("rejected"), rejected}},
              QJsonObject{{QStringLiteral("sync_version"), version}});
}

Response SyncHandlers::pull(Request& req) {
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
    const int pageSize = m_ctx.config.syncPageSize;
    Db db(m_ctx.dbPath());
    SyncStore store(db);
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
        const SyncStore::Head head = store.head(account);
        version = head.version;
        // Deletions up to the floor were compacted away: a client from before
        // it gets every record there is, and replaces what it holds.
        if (!full && since > 0 && since < head.floor) {
            full = true;
            since = 0;
        }
        // The records after `since` in version order, a page at a time: the two
        // lists share the account's versions, so each page is the first of both.
        for (const FavoriteRecord& f : store.favoritesAfter(account, since, full, pageSize + 1)) {
            rows.push_back(Row{f.version, true,
                               QJsonObject{{QStringLiteral("profile_uuid"), f.profileUuid},
                                           {QStringLiteral("item_type"), f.itemType},
                                           {QStringLiteral("item_ref"), f.itemRef},
                                           {QStringLiteral("title"), json::orNull(f.title)},
                                           {QStringLiteral("poster"), json::orNull(f.poster)},
                                           {QStringLiteral("deleted"), f.deleted},
                                           {QStringLiteral("version"), f.version},
                                           {QStringLiteral("updated_at"), f.updatedAt}}});
        }
        for (const ProgressRecord& p : store.progressAfter(account, since, full, pageSize + 1)) {
            rows.push_back(Row{p.version, false,
                               QJsonObject{{QStringLiteral("profile_uuid"), p.profileUuid},
                                           {QStringLiteral("item_type"), p.itemType},
                                           {QStringLiteral("item_ref"), p.itemRef},
                                           {QStringLiteral("title"), json::orNull(p.title)},
                                           {QStringLiteral("poster"), json::orNull(p.poster)},
                                           {QStringLiteral("position_seconds"), p.position},
                                           {QStringLiteral("duration_seconds"), p.duration},
                                           {QStringLiteral("progress_percent"), p.percent},
                                           {QStringLiteral("completed"), p.completed},
                                           {QStringLiteral("series_ref"), json::orNull(p.seriesRef)},
                                           {QStringLiteral("season"), json::orNull(p.season)},
                                           {QStringLiteral("episode"), json::orNull(p.episode)},
                                           {QStringLiteral("deleted"), p.deleted},
                                           {QStringLiteral("version"), p.version},
                                           {QStringLiteral("updated_at"), p.updatedAt}}});
        }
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
