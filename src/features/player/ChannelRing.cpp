#include "features/player/ChannelRing.h"

#include <algorithm>

namespace solvane {

ChannelRing ChannelRing::of(const PlayerArgs& args) {
    ChannelRing ring;
    if (!args.isLive() || !args.itemRef) {
        return ring;
    }
    for (const PlayerChannel& c : args.channels) {
        if (!c.ref.isEmpty()) {
            ring.m_channels.push_back(c);
        }
    }
    const QList<PlayerChannel>& list = ring.m_channels;
    // The index is a hint (rows without a reference were left out): the channel asked for
    // decides.
    int index = args.channelIndex;
    if (index < 0 || index >= list.size() || list.at(index).ref != *args.itemRef) {
        const auto it = std::find_if(list.cbegin(), list.cend(),
                                     [&](const PlayerChannel& c) { return c.ref == *args.itemRef; });
        index = it == list.cend() ? -1 : int(it - list.cbegin());
    }
    if (index < 0) {
        ring.m_channels.clear();
        return ring;
    }
    ring.m_index = index;
    return ring;
}

const PlayerChannel& ChannelRing::step(int by) {
    const int count = size();
    m_index = ((m_index + by) % count + count) % count;
    return m_channels.at(m_index);
}

const PlayerChannel& ChannelRing::moveTo(int index) {
    m_index = std::clamp(index, 0, size() - 1);
    return m_channels.at(m_index);
}

} // namespace solvane
