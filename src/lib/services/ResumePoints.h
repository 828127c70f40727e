#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class AppDatabase;
class ContentRepository;

// How far one item (a movie, an episode) was watched.
struct ResumePoint {
    qint64 positionSeconds = 0;
    double percent = 0; // 0..100

    // Where a new play starts: where it stopped, unless it was finished.
    qint64 resumeAt() const;
};

// A position as players print it, in Latin digits: "12:34", "1:02:03".
QString clockTime(qint64 seconds);

// What this device knows of a profile's progress, by item reference: its own reports, which
// are written here before they reach the service and so are the newest, and what the last
// sync brought from other devices. Empty when the database cannot be read.
QCoro::Task<QHash<QString, ResumePoint>> localResumePoints(AppDatabase* database, QString profileUuid,
                                                           QString itemType);

// The service's progress (every device) overlaid with this device's own rows. Never fails:
// what cannot be read is simply missing.
QCoro::Task<QHash<QString, ResumePoint>> resumePoints(ContentRepository* repository, AppDatabase* database,
                                                      QString profileUuid, QString itemType);

// The latest known point of one item: this device's copy first, the service's only when this
// device has none. Nothing when neither knows it (or neither can be read).
QCoro::Task<std::optional<ResumePoint>> latestResumePoint(ContentRepository* repository,
                                                          AppDatabase* database, QString profileUuid,
                                                          QString itemType, QString itemRef);

} // namespace solvane
