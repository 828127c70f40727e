#pragma once

#include "features/player/PlaybackServices.h"
#include "lib/core/models/PlayerArgs.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace solvane {

// Starts what the player was opened with on its engine: the address it was given, or the
// one the service hands out for the item (which must be a network stream, never something
// local), at the start position. A newer start (another channel, a retry) supersedes an
// older one, whose answers are then dropped, failures included.
class StreamStarter : public QObject {
    Q_OBJECT
public:
    StreamStarter(std::shared_ptr<PlaybackServices> services, MediaPlayerEngine* engine,
                  QObject* parent = nullptr);

    void start(const PlayerArgs& args);
    // No start under way reports any more.
    void cancel() {
        ++m_attempt;
        setBusy(false);
    }
    // A start is under way: from start() until it has started or failed.
    bool isBusy() const { return m_busy; }
    // The address and headers given to the engine by the latest start, whether it played or
    // not; empty until one was (the service not answering yet, or failing).
    const StreamSource& source() const { return m_source; }

signals:
    void busyChanged();
    void sourceChanged();
    void started();
    // `message` is what the error view shows, addresses left out.
    void failed(const QString& message);

private:
    QCoro::Task<> run(PlayerArgs args);
    void setBusy(bool busy) {
        if (busy != m_busy) {
            m_busy = busy;
            emit busyChanged();
        }
    }

    std::shared_ptr<PlaybackServices> m_services;
    MediaPlayerEngine* m_engine;
    StreamSource m_source;
    quint64 m_attempt = 0;
    bool m_busy = false;
};

} // namespace solvane
