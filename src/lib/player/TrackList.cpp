#include "lib/player/PlayerTypes.h"

#include <QVariantMap>

namespace solvane {

QList<MediaTrack> parseTrackList(const QVariant& trackList) {
    QList<MediaTrack> out;
    const QVariantList entries = trackList.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap map = entry.toMap();
        const QVariant id = map.value(QStringLiteral("id"));
        if (!id.isValid() || id.toString().isEmpty()) {
            continue;
        }
        MediaTrack t;
        t.id = id.toString();
        t.type = map.value(QStringLiteral("type")).toString();
        t.title = map.value(QStringLiteral("title")).toString();
        t.lang = map.value(QStringLiteral("lang")).toString();
        t.codec = map.value(QStringLiteral("codec")).toString();
        t.channels = map.value(QStringLiteral("demux-channels")).toString();
        t.channelCount = map.value(QStringLiteral("demux-channel-count")).toInt();
        if (t.channelCount <= 0) {
            t.channelCount = map.value(QStringLiteral("audio-channels")).toInt();
        }
        t.selected = map.value(QStringLiteral("selected")).toBool();
        t.external = map.value(QStringLiteral("external")).toBool();
        t.externalFile = map.value(QStringLiteral("external-filename")).toString();
        t.forced = map.value(QStringLiteral("forced")).toBool();
        t.isDefault = map.value(QStringLiteral("default")).toBool();
        out.push_back(t);
    }
    return out;
}

} // namespace solvane
