#include "features/player/PlaybackServices.h"

// Tests always hand their services in; there is no program around them.
std::shared_ptr<solvane::PlaybackServices> solvane::defaultPlaybackServices() {
    return nullptr;
}
