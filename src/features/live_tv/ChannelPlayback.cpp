#include "features/live_tv/ChannelPlayback.h"

#include "app/Router.h"

namespace solvane::channel_playback {

QVariantMap playerExtra(const QString& profileUuid, const ChannelModel& channel) {
    QVariantMap args;
    args.insert(QStringLiteral("title"), channel.name);
    args.insert(QStringLiteral("profileUuid"), profileUuid);
    args.insert(QStringLiteral("itemType"), QStringLiteral("channel"));
    args.insert(QStringLiteral("itemRef"), channel.externalId);
    if (channel.logo) {
        args.insert(QStringLiteral("poster"), *channel.logo);
    }
    args.insert(QStringLiteral("startAt"), 0);
    return args;
}

void play(Router* router, const QString& profileUuid, const ChannelModel& channel) {
    router->push(QStringLiteral("/player"), playerExtra(profileUuid, channel));
}

} // namespace solvane::channel_playback
