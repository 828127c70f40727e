#include "util/RateLimiter.h"

#include "store/Db.h"

#include <QDateTime>

namespace solvane::server {

namespace {

// The windows in the shared database serve PostgreSQL only (several processes).
constexpr Sql kHit{nullptr,
                   "INSERT INTO rate_windows(key, minute, count) VALUES($1,$2,1) ON CONFLICT(key, minute) DO "
                   "UPDATE SET count=rate_windows.count+1 RETURNING count"};
constexpr Sql kForgetOld{nullptr, "DELETE FROM rate_windows WHERE minute<$1"};
constexpr Sql kCount{nullptr, "SELECT count FROM rate_windows WHERE key=$1 AND minute=$2"};
constexpr Sql kForgetAll{nullptr, "DELETE FROM rate_windows"};

} // namespace

qint64 RateLimiter::currentMinute() const {
    return (m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch()) / 60;
}

void RateLimiter::setClock(std::function<qint64()> secondsNow) {
    m_clock = std::move(secondsNow);
}

void RateLimiter::useDatabase(const QString& location) {
    // A connection of its own (another address, so another connection per
    // thread): counts commit at once, even when the request's own transaction
    // rolls back, as it does after a failed pairing look-up.
    m_database = location + (location.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                 QStringLiteral("application_name=solvane-server-limits");
}

bool RateLimiter::hit(const QString& key, int perMinute) {
    if (perMinute <= 0) {
        return true;
    }
    const qint64 minute = currentMinute();
    if (!m_database.isEmpty()) {
        Db db(m_database);
        const qint64 count = db.scalar(kHit, {key, minute}).toLongLong();
        if (count == 1 && key.size() % 16 == int(minute % 16)) {
            // Now and then, the windows that are over.
            db.run(kForgetOld, {minute - 1});
        }
        return count <= perMinute;
    }
    std::lock_guard lock(m_mutex);
    if (m_windows.size() > 100000) {
        for (auto it = m_windows.begin(); it != m_windows.end();) {
            it = it->minute == minute ? std::next(it) : m_windows.erase(it);
        }
    }
    Window& w = m_windows[key];
    if (w.minute != minute) {
        w.minute = minute;
        w.count = 0;
    }
    return ++w.count <= perMinute;
}

bool RateLimiter::exhausted(const QString& key, int perMinute) const {
    if (perMinute <= 0) {
        return false;
    }
    if (!m_database.isEmpty()) {
        Db db(m_database);
        return db.scalar(kCount, {key, currentMinute()}).toLongLong() >= perMinute;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.constFind(key);
    return it != m_windows.constEnd() && it->minute == currentMinute() && it->count >= perMinute;
}

int RateLimiter::retryAfterSeconds() {
    return int(60 - QDateTime::currentSecsSinceEpoch() % 60);
}

void RateLimiter::clear() {
    if (!m_database.isEmpty()) {
        Db(m_database).run(kForgetAll);
    }
    std::lock_guard lock(m_mutex);
    m_windows.clear();
}

} // namespace solvane::server
