#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace solvane::server {

// Counts events per key in one-minute windows (thread-safe). Keys are small
// strings such as "register:203.0.113.7", "register:2001:db8:1:2::/64" (clients
// by http/Http.h's addressKey: IPv6 per /64) or "validate:42"; the table is
// cleared of old windows as it grows, so a flood of keys cannot fill memory.
//
// On PostgreSQL the windows are rows of the shared database instead, so that
// several server processes enforce one limit together rather than one each.
class RateLimiter {
public:
    // Keeps the windows in this PostgreSQL database (a postgres:// address).
    void useDatabase(const QString& location);

    // Counts one event for `key`; false when that makes more than `perMinute`
    // in the current window (0 or less: no limit).
    bool hit(const QString& key, int perMinute);
    // Whether `key` already reached `perMinute` (does not count).
    bool exhausted(const QString& key, int perMinute) const;
    // Seconds until the current window ends.
    static int retryAfterSeconds();
    // Tests: forget everything.
    void clear();
    // Tests: the clock the windows are counted by (seconds since the epoch), so
    // a test's counts never straddle two minutes. Set before serving.
    void setClock(std::function<qint64()> secondsNow);

private:
    qint64 currentMinute() const;

    std::function<qint64()> m_clock;
    struct Window {
        qint64 minute = 0;
        int count = 0;
    };
    QString m_database; // empty: in memory
    mutable std::mutex m_mutex;
    QHash<QString, Window> m_windows;
};

} // namespace solvane::server
