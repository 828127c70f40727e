#pragma once

#include "core/models/CatalogModels.h"

#include <QString>
#include <QVariantMap>

namespace solvane {

class Router;

// How every screen opens the player on a live channel (live TV's tiles, the guide's "Watch"):
// from the start, the stream asked of the service for the profile.
namespace channel_playback {

QVariantMap playerExtra(const QString& profileUuid, const ChannelModel& channel);
void play(Router* router, const QString& profileUuid, const ChannelModel& channel);

} // namespace channel_playback

} // namespace solvane
