#include "service/NotificationHandlers.h"

#include "store/AccountStore.h"
#include "store/Db.h"
#include "store/NotificationStore.h"

namespace solvane::server {

void NotificationHandlers::addRoutes(Router& r) {
    r.add("GET", QStringLiteral("/notifications"), bindHandler(this, &NotificationHandlers::list));
    r.add("GET", QStringLiteral("/notifications/unread-count"),
          bindHandler(this, &NotificationHandlers::unread));
    r.add("POST", QStringLiteral("/notifications/read-all"),
          bindHandler(this, &NotificationHandlers::markAllRead));
    r.add("POST", QStringLiteral("/notifications/:id/read"),
          bindHandler(this, &NotificationHandlers::markRead));
}

Response NotificationHandlers::list(Request& req) {
    Db db(m_ctx.dbPath());
    NotificationStore store(db);
    QJsonArray out;
    for (const NotificationRow& n : store.newest(req.caller.accountId)) {
        out.append(QJsonObject{{QStringLiteral("id"), n.id},
                               {QStringLiteral("type"), n.type},
                               {QStringLiteral("title"), n.title},
                               {QStringLiteral("body"), n.body},
                               {QStringLiteral("created_at"), n.createdAt},
                               {QStringLiteral("read"), n.read}});
    }
    return ok(out, QJsonObject{{QStringLiteral("unread"), store.unreadCount(req.caller.accountId)}});
}

// For the bell of the home shell: the count alone.
Response NotificationHandlers::unread(Request& req) {
    Db db(m_ctx.dbPath());
    return ok(
        QJsonObject{{QStringLiteral("unread"), NotificationStore(db).unreadCount(req.caller.accountId)}});
}

Response NotificationHandlers::markRead(Request& req) {
    bool okId = false;
    const qint64 id = req.params.value(0).toLongLong(&okId);
    Db db(m_ctx.dbPath());
    NotificationStore store(db);
    if (!okId || !store.visibleTo(id, req.caller.accountId)) {
        throw errors::notFound(QStringLiteral("This notification does not exist."));
    }
    store.markRead(id, req.caller.accountId);
    return ok(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("read"), true}});
}

// "Mark all read" in one request, all or nothing.
Response NotificationHandlers::markAllRead(Request& req) {
    Db db(m_ctx.dbPath());
    Transaction tx(db);
    const int marked = NotificationStore(db).markAllRead(req.caller.accountId);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("marked"), marked}, {QStringLiteral("unread"), 0}});
}

qint64 NotificationHandlers::post(const QString& accountUuid, const QString& type, const QString& title,
                                  const QString& body) {
    Db db(m_ctx.dbPath());
    std::optional<qint64> accountId;
    if (!accountUuid.isEmpty()) {
        accountId = AccountStore(db).accountByUuidOrDevice(accountUuid);
        if (!accountId) {
            return -1;
        }
    }
    return NotificationStore(db).post(accountId, type, title, body);
}

} // namespace solvane::server
