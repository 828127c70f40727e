#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace solvane::server {

class Db;

struct NotificationRow {
    qint64 id = 0;
    QString type;
    QString title;
    QString body;
    QString createdAt;
    bool read = false;
};

// Notifications and who read them. An account sees its own, and the broadcasts
// posted since the account was made (a new user is not greeted by last year's
// announcements).
class NotificationStore {
public:
    explicit NotificationStore(Db& db) : m_db(db) {}

    // The newest `limit` the account sees, newest first.
    QList<NotificationRow> newest(qint64 accountId);
    qint64 unreadCount(qint64 accountId);
    bool visibleTo(qint64 id, qint64 accountId);
    void markRead(qint64 id, qint64 accountId);
    // Returns how many were unread.
    int markAllRead(qint64 accountId);
    // To one account, or to every account with none.
    qint64 post(std::optional<qint64> accountId, const QString& type, const QString& title,
                const QString& body);

private:
    Db& m_db;
};

} // namespace solvane::server
