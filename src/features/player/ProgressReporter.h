#pragma once

#include "features/player/PlaybackServices.h"
#include "lib/core/models/PlayerArgs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace solvane {

// Reports how far a movie or an episode of the catalogue has been watched: every period
// while it plays, and once more when the screen closes. A channel, a file of one's own (no
// profile or reference) and a stream of unknown length report nothing to the service; the
// positions of such a file go to `fileProgress` instead, for this device to keep.
class ProgressReporter : public QObject {
    Q_OBJECT
public:
    ProgressReporter(std::shared_ptr<PlaybackServices> services, std::chrono::milliseconds period,
                     QObject* parent = nullptr);

    // What is played, and the engine that says how far it is.
    void follow(const PlayerArgs& args, const MediaPlayerEngine* engine);
    // The periodic reports, from when playback has started.
    void start();
    void stop();
    // Reports the engine's position now.
    void report();
    // The media played to its end: reported as watched to the end.
    void finished();

signals:
    void fileProgress(qint64 positionSeconds, qint64 durationSeconds);

private:
    void send(bool atEnd);

    std::shared_ptr<PlaybackServices> m_services;
    QTimer m_timer;
    PlayerArgs m_args;
    QPointer<const MediaPlayerEngine> m_engine;
};

} // namespace solvane
