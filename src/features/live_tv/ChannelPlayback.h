#pragma once

#include "lib/core/models/CatalogModels.h"
#include "lib/core/models/PlayerArgs.h"

#include <QString>

namespace solvane {

class Router;

// How every screen opens the player on a live channel (live TV's tiles, the guide's "Watch"):
// from the start, the stream asked of the service for the profile. The player is handed the
// list the channel was chosen from (`list`, with the channel at `row`), so that it can switch
// to the neighbours without coming back.
namespace channel_playback {

PlayerArgs playerArgs(const QString& profileUuid, const QList<ChannelModel>& list, int row);
// Nothing happens when `row` is not in `list`.
void play(Router* router, const QString& profileUuid, const QList<ChannelModel>& list, int row);

} // namespace channel_playback

} // namespace solvane
