/*
 * Joins the reconnecting engine to an MpvBackend and passes on its render-context signal; both
 * static casts rely on the constructor having handed the base class that type.
 */
#include "lib/player/LibmpvPlayerEngine.h"

#include "lib/player/MpvBackend.h"

namespace solvane {

LibmpvPlayerEngine::LibmpvPlayerEngine(Timings timings, MpvConfig config, QObject* parent)
    : ReconnectingPlayerEngine(std::make_unique<MpvBackend>(std::move(config)), timings, parent) {
    connect(static_cast<MpvBackend*>(backend()), &MpvBackend::renderContextReady, this,
            &LibmpvPlayerEngine::renderContextReady);
}

std::shared_ptr<MpvCore> LibmpvPlayerEngine::mpvCore() const {
    return static_cast<MpvBackend*>(backend())->core();
}

} // namespace solvane
