#include "util/RateLimiter.h"

#include <QDateTime>

namespace solvane::server {

namespace {

qint64 currentMinute() {
    return QDateTime::currentSecsSinceEpoch() / 60;
}

} // namespace

bool RateLimiter::hit(const QString& key, int perMinute) {
    if (perMinute <= 0) {
        return true;
    }
    const qint64 minute = currentMinute();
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
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.constFind(key);
    return it != m_windows.constEnd() && it->minute == currentMinute() && it->count >= perMinute;
}

int RateLimiter::retryAfterSeconds() {
    return int(60 - QDateTime::currentSecsSinceEpoch() % 60);
}

void RateLimiter::clear() {
    std::lock_guard lock(m_mutex);
    m_windows.clear();
}

} // namespace solvane::server
