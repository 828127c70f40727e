#include "features/live_tv/ChannelPlayback.h"

#include "ui/screen/ScreenController.h"

namespace solvane::channel_playback {

PlayerArgs playerArgs(const QString& profileUuid, const QList<ChannelModel>& list, int row) {
    const ChannelModel& channel = list.at(row);
    PlayerArgs args;
    args.title = channel.name;
    args.profileUuid = profileUuid;
    args.itemType = ItemType::Channel;
    args.itemRef = channel.externalId;
    args.poster = channel.logo;
    // Plain values only: the player outlives the screen that opened it.
    args.channels.reserve(list.size());
    for (const ChannelModel& c : list) {
        args.channels.push_back({c.externalId, c.name, c.logo.value_or(QString())});
    }
    args.channelIndex = row;
    return args;
}

void play(Router* router, const QString& profileUuid, const QList<ChannelModel>& list, int row) {
    if (row < 0 || row >= list.size()) {
        return;
    }
    ScreenController::openPlayer(router, playerArgs(profileUuid, list, row));
}

} // namespace solvane::channel_playback
