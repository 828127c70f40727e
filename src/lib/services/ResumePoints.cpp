#include "lib/services/ResumePoints.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"

#include <QPointer>

#include <algorithm>

namespace solvane {

namespace {

const QString kSelectLocal = QStringLiteral(
    "SELECT \"item_ref\", \"position_seconds\", \"progress_percent\" FROM "
    "\"local_continue_watching\" WHERE \"profile_uuid\" = ? AND \"item_type\" = ? ORDER BY \"id\"");

} // namespace

QString clockTime(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const QString ms =
        QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + ms : ms;
}

qint64 ResumePoint::resumeAt() const {
    return positionSeconds > 0 && !SyncEngine::isCompleted(percent) ? positionSeconds : 0;
}

QCoro::Task<QHash<QString, ResumePoint>> localResumePoints(AppDatabase* database, QString profileUuid,
                                                           QString itemType) {
    QHash<QString, ResumePoint> out;
    try {
        const QVariantList binds{profileUuid, itemType};
        const SqlResult rows = co_await database->execute(kSelectLocal, binds);
        // In insertion order, so the newest row of an item is applied last.
        for (const QVariantMap& row : rows.rows) {
            const QString ref = row.value(QStringLiteral("item_ref")).toString();
            if (!ref.isEmpty()) {
                out.insert(ref, ResumePoint{row.value(QStringLiteral("position_seconds")).toLongLong(),
                                            row.value(QStringLiteral("progress_percent")).toDouble()});
            }
        }
    } catch (...) {
        reportUnhandled("Loading watch progress from this device", std::current_exception());
    }
    co_return out;
}

QCoro::Task<QHash<QString, ResumePoint>> resumePoints(ContentRepository* repository, AppDatabase* database,
                                                      QString profileUuid, QString itemType) {
    QHash<QString, ResumePoint> out;
    // Both are asked at once; the database answers while the request travels.
    QCoro::Task<QList<ContinueWatchingModel>> remote = repository->continueWatching(profileUuid);
    QCoro::Task<QHash<QString, ResumePoint>> local = localResumePoints(database, profileUuid, itemType);
    try {
        const QList<ContinueWatchingModel> entries = co_await std::move(remote);
        for (const ContinueWatchingModel& entry : entries) {
            if (entry.itemType == itemType && !entry.itemRef.isEmpty()) {
                out.insert(entry.itemRef, ResumePoint{entry.positionSeconds, entry.progressPercent});
            }
        }
    } catch (...) {
        reportUnhandled("Loading watch progress from the service", std::current_exception());
    }
    const QHash<QString, ResumePoint> own = co_await std::move(local);
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        out.insert(it.key(), it.value());
    }
    co_return out;
}

QCoro::Task<std::optional<ResumePoint>> latestResumePoint(ContentRepository* repository,
                                                          AppDatabase* database, QString profileUuid,
                                                          QString itemType, QString itemRef) {
    // The program may be closing by the time the database answers.
    QPointer<ContentRepository> service(repository);
    const QHash<QString, ResumePoint> own = co_await localResumePoints(database, profileUuid, itemType);
    if (const auto it = own.constFind(itemRef); it != own.constEnd()) {
        co_return *it;
    }
    if (!service) {
        co_return std::nullopt;
    }
    try {
        const QList<ContinueWatchingModel> entries = co_await repository->continueWatching(profileUuid);
        for (const ContinueWatchingModel& entry : entries) {
            if (entry.itemType == itemType && entry.itemRef == itemRef) {
                co_return ResumePoint{entry.positionSeconds, entry.progressPercent};
            }
        }
    } catch (...) {
        reportUnhandled("Loading watch progress from the service", std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace solvane
