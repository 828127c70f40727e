#include "features/series_detail/EpisodeProgress.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/ItemType.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/ServiceContainer.h"

#include <algorithm>

namespace solvane {

namespace {
const QString episodeType = itemTypeName(ItemType::Episode);
} // namespace

qint64 EpisodeProgress::resumeAt() const {
    return positionSeconds > 0 && !SyncEngine::isCompleted(percent) ? positionSeconds : 0;
}

double EpisodeProgress::fraction() const {
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

QCoro::Task<QHash<QString, EpisodeProgress>> loadEpisodeProgress(ServiceContainer* container,
                                                                 QString profileUuid) {
    QHash<QString, EpisodeProgress> out;
    // Both are asked at once; the database answers while the request travels.
    ContentRepository* repository = container->contentRepositoryProvider();
    AppDatabase* database = container->databaseProvider();
    QCoro::Task<QList<ContinueWatchingModel>> remote = repository->continueWatching(profileUuid);
    const QVariantList binds{profileUuid, episodeType};
    QCoro::Task<SqlResult> local = database->execute(
        QStringLiteral(
            "SELECT \"item_ref\", \"position_seconds\", \"progress_percent\" FROM "
            "\"local_continue_watching\" WHERE \"profile_uuid\" = ? AND \"item_type\" = ? ORDER BY \"id\""),
        binds);
    try {
        const QList<ContinueWatchingModel> entries = co_await std::move(remote);
        for (const ContinueWatchingModel& entry : entries) {
            if (entry.itemType == episodeType && !entry.itemRef.isEmpty()) {
                out.insert(entry.itemRef, EpisodeProgress{entry.positionSeconds, entry.progressPercent});
            }
        }
    } catch (...) {
        reportUnhandled("Loading episode progress from the service", std::current_exception());
    }
    try {
        const SqlResult rows = co_await std::move(local);
        // In insertion order, so the newest row of an episode is applied last.
        for (const QVariantMap& row : rows.rows) {
            const QString ref = row.value(QStringLiteral("item_ref")).toString();
            if (!ref.isEmpty()) {
                out.insert(ref, EpisodeProgress{row.value(QStringLiteral("position_seconds")).toLongLong(),
                                                row.value(QStringLiteral("progress_percent")).toDouble()});
            }
        }
    } catch (...) {
        reportUnhandled("Loading episode progress from this device", std::current_exception());
    }
    co_return out;
}

} // namespace solvane
