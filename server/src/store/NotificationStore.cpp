#include "store/NotificationStore.h"

#include "store/Db.h"

namespace solvane::server {

namespace {

// Which notifications an account sees: the account id goes to both parameters
// (SQLite's driver here numbers every `?` on its own, so a parameter is never reused).
#define SV_VISIBLE(a, b)                                                                                     \
    "(n.account_id=" a " OR (n.account_id IS NULL AND n.created_at>=(SELECT created_at FROM accounts WHERE " \
    "id=" b ")))"

constexpr Sql kNewest{
    "SELECT n.id, n.type, n.title, n.body, n.created_at, r.read_at IS NOT NULL FROM notifications n "
    "LEFT JOIN notification_reads r ON r.notification_id=n.id AND r.account_id=? "
    "WHERE " SV_VISIBLE("?", "?") " ORDER BY n.created_at DESC, n.id DESC LIMIT 200",
    "SELECT n.id, n.type, n.title, n.body, n.created_at, r.read_at IS NOT NULL FROM notifications n "
    "LEFT JOIN notification_reads r ON r.notification_id=n.id AND r.account_id=$1 "
    "WHERE " SV_VISIBLE("$2", "$3") " ORDER BY n.created_at DESC, n.id DESC LIMIT 200"};

constexpr Sql kUnread{
    "SELECT count(*) FROM notifications n WHERE " SV_VISIBLE(
        "?", "?") " AND NOT EXISTS (SELECT 1 FROM "
                  "notification_reads r WHERE r.notification_id=n.id AND r.account_id=?)",
    "SELECT count(*) FROM notifications n WHERE " SV_VISIBLE(
        "$1", "$2") " AND NOT EXISTS (SELECT 1 FROM "
                    "notification_reads r WHERE r.notification_id=n.id AND r.account_id=$3)"};

constexpr Sql kVisible{"SELECT n.id FROM notifications n WHERE n.id=? AND " SV_VISIBLE("?", "?"),
                       "SELECT n.id FROM notifications n WHERE n.id=$1 AND " SV_VISIBLE("$2", "$3")};

constexpr Sql kMarkRead{
    "INSERT OR IGNORE INTO notification_reads(notification_id, account_id, read_at) VALUES(?,?,?)",
    "INSERT INTO notification_reads(notification_id, account_id, read_at) VALUES($1,$2,$3) "
    "ON CONFLICT DO NOTHING"};

constexpr Sql kMarkAllRead{
    "INSERT OR IGNORE INTO notification_reads(notification_id, account_id, read_at) "
    "SELECT n.id, ?, ? FROM notifications n WHERE " SV_VISIBLE("?", "?"),
    "INSERT INTO notification_reads(notification_id, account_id, read_at) "
    "SELECT n.id, $1, $2 FROM notifications n WHERE " SV_VISIBLE("$3", "$4") " ON CONFLICT DO NOTHING"};

constexpr Sql kPost{"INSERT INTO notifications(account_id, type, title, body, created_at) VALUES(?,?,?,?,?)",
                    "INSERT INTO notifications(account_id, type, title, body, created_at) "
                    "VALUES($1,$2,$3,$4,$5) RETURNING id"};

#undef SV_VISIBLE

} // namespace

QList<NotificationRow> NotificationStore::newest(qint64 accountId) {
    enum { Id, Type, Title, Body, CreatedAt, Read };
    Query& q = m_db.run(kNewest, {accountId, accountId, accountId});
    QList<NotificationRow> out;
    while (q.next()) {
        out.append(NotificationRow{q.value(Id).toLongLong(), q.value(Type).toString(),
                                   q.value(Title).toString(), q.value(Body).toString(),
                                   q.value(CreatedAt).toString(), q.value(Read).toBool()});
    }
    q.finish();
    return out;
}

qint64 NotificationStore::unreadCount(qint64 accountId) {
    return m_db.scalar(kUnread, {accountId, accountId, accountId}).toLongLong();
}

bool NotificationStore::visibleTo(qint64 id, qint64 accountId) {
    return m_db.scalar(kVisible, {id, accountId, accountId}).isValid();
}

void NotificationStore::markRead(qint64 id, qint64 accountId) {
    m_db.run(kMarkRead, {id, accountId, nowIso()});
}

int NotificationStore::markAllRead(qint64 accountId) {
    Query& q = m_db.run(kMarkAllRead, {accountId, nowIso(), accountId, accountId});
    const int marked = q.numRowsAffected();
    q.finish();
    return marked;
}

qint64 NotificationStore::post(std::optional<qint64> accountId, const QString& type, const QString& title,
                               const QString& body) {
    // A null QString would be bound as NULL.
    return m_db
        .run(kPost,
             {accountId ? QVariant(*accountId) : QVariant(), type.isEmpty() ? QStringLiteral("info") : type,
              title.isNull() ? QStringLiteral("") : title, body.isNull() ? QStringLiteral("") : body,
              nowIso()})
        .lastInsertId()
        .toLongLong();
}

} // namespace solvane::server
