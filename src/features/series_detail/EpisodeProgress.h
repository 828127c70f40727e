#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

namespace solvane {

class ServiceContainer;

// How far one episode was watched.
struct EpisodeProgress {
    qint64 positionSeconds = 0;
    double percent = 0; // 0..100

    // Where a new play starts: where it stopped, unless it was finished.
    qint64 resumeAt() const;
    // 0..1 for the tile's bar.
    double fraction() const;
};

// The profile's episode progress by episode reference: what the service knows (every
// device) overlaid with this device's own rows, which are written before they reach the
// service and so are the newest, and are there when the service cannot be reached.
// Never fails: what cannot be read is simply missing.
QCoro::Task<QHash<QString, EpisodeProgress>> loadEpisodeProgress(ServiceContainer* container,
                                                                 QString profileUuid);

} // namespace solvane
