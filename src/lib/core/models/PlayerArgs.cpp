#include "lib/core/models/PlayerArgs.h"

#include <QVariantList>

namespace solvane {

namespace {
const QString titleKey = QStringLiteral("title");
const QString streamUrlKey = QStringLiteral("streamUrl");
const QString profileKey = QStringLiteral("profileUuid");
const QString typeKey = QStringLiteral("itemType");
const QString refKey = QStringLiteral("itemRef");
const QString posterKey = QStringLiteral("poster");
const QString startAtKey = QStringLiteral("startAt");
const QString seriesRefKey = QStringLiteral("seriesRef");
const QString seasonKey = QStringLiteral("season");
const QString episodeKey = QStringLiteral("episode");
const QString channelsKey = QStringLiteral("channels");
const QString channelIndexKey = QStringLiteral("channelIndex");
const QString channelRefKey = QStringLiteral("ref");
const QString channelNameKey = QStringLiteral("name");
const QString channelLogoKey = QStringLiteral("logo");

template <typename T> void putOptional(QVariantMap& map, const QString& key, const std::optional<T>& value) {
    if (value) {
        map.insert(key, *value);
    }
}

std::optional<QString> optionalText(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

std::optional<int> optionalInt(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && !v.isNull() && ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

QVariantMap PlayerArgs::toVariantMap() const {
    QVariantMap map;
    map.insert(titleKey, title);
    putOptional(map, streamUrlKey, streamUrl);
    putOptional(map, profileKey, profileUuid);
    map.insert(typeKey, itemTypeName(itemType));
    putOptional(map, refKey, itemRef);
    putOptional(map, posterKey, poster);
    map.insert(startAtKey, qint64(startAt.count()));
    putOptional(map, seriesRefKey, seriesRef);
    putOptional(map, seasonKey, season);
    putOptional(map, episodeKey, episode);
    if (!channels.isEmpty()) {
        QVariantList list;
        list.reserve(channels.size());
        for (const PlayerChannel& c : channels) {
            QVariantMap entry{{channelRefKey, c.ref}, {channelNameKey, c.name}};
            if (!c.logo.isEmpty()) {
                entry.insert(channelLogoKey, c.logo);
            }
            list.push_back(entry);
        }
        map.insert(channelsKey, list);
        map.insert(channelIndexKey, channelIndex);
    }
    return map;
}

PlayerArgs PlayerArgs::fromVariantMap(const QVariantMap& map) {
    PlayerArgs a;
    a.title = map.value(titleKey).toString();
    a.streamUrl = optionalText(map, streamUrlKey);
    a.profileUuid = optionalText(map, profileKey);
    a.itemType = itemTypeFromName(map.value(typeKey).toString()).value_or(ItemType::Channel);
    a.itemRef = optionalText(map, refKey);
    a.poster = optionalText(map, posterKey);
    a.startAt = std::chrono::seconds(map.value(startAtKey).toLongLong());
    a.seriesRef = optionalText(map, seriesRefKey);
    a.season = optionalInt(map, seasonKey);
    a.episode = optionalInt(map, episodeKey);
    for (const QVariant& row : map.value(channelsKey).toList()) {
        const QVariantMap entry = row.toMap();
        a.channels.push_back({entry.value(channelRefKey).toString(), entry.value(channelNameKey).toString(),
                              entry.value(channelLogoKey).toString()});
    }
    bool ok = false;
    const int index = map.value(channelIndexKey).toInt(&ok);
    a.channelIndex = ok ? index : -1;
    return a;
}

} // namespace solvane
