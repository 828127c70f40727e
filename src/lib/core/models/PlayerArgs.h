#pragma once

#include "lib/core/models/ItemType.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace solvane {

// One channel of the list a channel was opened from, as the player switches to it.
struct PlayerChannel {
    QString ref;
    QString name;
    QString logo; // empty without one

    bool operator==(const PlayerChannel&) const = default;
};

// What the player is opened with. Routes carry plain values (the page outlives the screen
// that opened it), so this travels as the map toVariantMap() makes and fromVariantMap()
// reads; nothing else writes or reads that map.
struct PlayerArgs {
    QString title;
    std::optional<QString> streamUrl; // absent or empty: ask the service
    std::optional<QString> profileUuid;
    ItemType itemType = ItemType::Channel;
    std::optional<QString> itemRef;
    std::optional<QString> poster;
    std::chrono::seconds startAt{0}; // zero or less: from the beginning
    std::optional<QString> seriesRef;
    std::optional<int> season;
    std::optional<int> episode;
    // The list a channel was chosen from, and where in it the channel is (a hint: the player
    // looks the channel up when it is wrong); empty for anything else.
    QList<PlayerChannel> channels;
    int channelIndex = -1;

    bool isLive() const { return itemType == ItemType::Channel; }
    bool needsStreamResolution() const { return !streamUrl || streamUrl->isEmpty(); }

    QVariantMap toVariantMap() const;
    // Missing values stay unset; a type it does not know is a channel, as a missing one is.
    static PlayerArgs fromVariantMap(const QVariantMap& map);

    bool operator==(const PlayerArgs&) const = default;
};

} // namespace solvane
