#include "features/live_tv/ChannelPlayback.h"

#include "ui/shell/Router.h"

#include <QVariantList>

namespace solvane::channel_playback {

QVariantMap playerExtra(const QString& profileUuid, const QList<ChannelModel>& list, int row) {
    const ChannelModel& channel = list.at(row);
    QVariantMap args;
    args.insert(QStringLiteral("title"), channel.name);
    args.insert(QStringLiteral("profileUuid"), profileUuid);
    args.insert(QStringLiteral("itemType"), QStringLiteral("channel"));
    args.insert(QStringLiteral("itemRef"), channel.externalId);
    if (channel.logo) {
        args.insert(QStringLiteral("poster"), *channel.logo);
    }
    args.insert(QStringLiteral("startAt"), 0);
    // Plain values only: the player outlives the screen that opened it.
    QVariantList channels;
    channels.reserve(list.size());
    for (const ChannelModel& c : list) {
        QVariantMap entry{{QStringLiteral("ref"), c.externalId}, {QStringLiteral("name"), c.name}};
        if (c.logo && !c.logo->isEmpty()) {
            entry.insert(QStringLiteral("logo"), *c.logo);
        }
        channels.push_back(entry);
    }
    args.insert(QStringLiteral("channels"), channels);
    args.insert(QStringLiteral("channelIndex"), row);
    return args;
}

void play(Router* router, const QString& profileUuid, const QList<ChannelModel>& list, int row) {
    if (row < 0 || row >= list.size()) {
        return;
    }
    router->push(QStringLiteral("/player"), playerExtra(profileUuid, list, row));
}

} // namespace solvane::channel_playback
