#pragma once

#include "lib/player/MpvCore.h"
#include "lib/player/ReconnectingPlayerEngine.h"

namespace solvane {

class MpvBackend;

// The program's media engine: libmpv driven through its client API, with the watchdog and
// reconnection of ReconnectingPlayerEngine. Its player is drawn by an MpvVideoItem.
class LibmpvPlayerEngine : public ReconnectingPlayerEngine {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the player screen")
public:
    // Throws PlaybackFailure when libmpv cannot be started.
    explicit LibmpvPlayerEngine(Timings timings = {}, MpvConfig config = {}, QObject* parent = nullptr);

    // The player handle for the video view; null once disposed.
    std::shared_ptr<MpvCore> mpvCore() const;

signals:
    void renderContextReady();
};

} // namespace solvane
