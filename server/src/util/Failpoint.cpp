#include "util/Failpoint.h"

#ifdef SOLVANE_WITH_FAILPOINTS

#include <QByteArray>
#include <QHash>
#include <QList>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace solvane::server {

namespace {

QHash<QByteArray, qint64> configured() {
    QHash<QByteArray, qint64> points;
    const QList<QByteArray> items = qgetenv("SOLVANE_SERVER_FAILPOINTS").split(',');
    for (const QByteArray& item : items) {
        const qsizetype eq = item.indexOf('=');
        bool ok = false;
        const qint64 at = eq > 0 ? item.mid(eq + 1).trimmed().toLongLong(&ok) : 0;
        if (ok) {
            points.insert(item.left(eq).trimmed(), at);
        }
    }
    return points;
}

} // namespace

void failpoint(const char* name, qint64 count) {
    static const QHash<QByteArray, qint64> points = configured();
    if (points.isEmpty()) {
        return;
    }
    const auto it = points.constFind(QByteArray(name));
    if (it == points.cend() || count < it.value()) {
        return;
    }
    std::fprintf(stderr, "failpoint %s holds at %lld\n", name, static_cast<long long>(count));
    std::fflush(stderr);
    static std::mutex mutex;
    static std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait(lock, [] { return false; });
}

} // namespace solvane::server

#endif
