#pragma once

#include "lib/core/models/PlayerArgs.h"

#include <QList>

namespace solvane {

// The list a channel was opened from, as a ring: the player steps to the neighbours of the
// channel playing, round at either end, without going back to the list.
class ChannelRing {
public:
    ChannelRing() = default;
    // The channels of `args` that have a reference, placed at the channel asked for. Empty
    // for anything but a channel, and when the list does not hold that channel.
    static ChannelRing of(const PlayerArgs& args);

    int size() const { return int(m_channels.size()); }
    // The place of the channel playing; -1 when the ring is empty.
    int index() const { return m_index; }
    bool canStep() const { return m_channels.size() > 1; }
    // Moves by `by` places (negative: back) and returns the channel there. Only when not empty.
    const PlayerChannel& step(int by);
    // Moves to the channel at `index` (0 to size() - 1) and returns it.
    const PlayerChannel& moveTo(int index);
    const QList<PlayerChannel>& channels() const { return m_channels; }

private:
    QList<PlayerChannel> m_channels;
    int m_index = -1;
};

} // namespace solvane
