#include "http/ConnectionTable.h"

namespace solvane::server {

std::shared_ptr<ConnectionSlot> ConnectionTable::admit(const std::string& key, std::function<void()>* shed) {
    std::lock_guard lock(m_mutex);
    auto it = m_perKey.find(key);
    const int mine = it == m_perKey.end() ? 0 : it->second;
    if (m_maxPerAddress > 0 && mine >= m_maxPerAddress) {
        return nullptr;
    }
    if (m_total >= m_maxTotal) {
        const size_t addresses = m_perKey.size() + (mine == 0 ? 1 : 0);
        const int share = qMax(1, int(size_t(m_maxTotal) / qMax<size_t>(1, addresses)));
        if (mine >= share) {
            return nullptr;
        }
        std::shared_ptr<ConnectionSlot> victim = pickVictim(mine);
        if (!victim) {
            return nullptr;
        }
        forget(*victim);
        *shed = std::move(victim->closer);
        victim->closer = nullptr;
    }
    auto slot = std::make_shared<ConnectionSlot>();
    slot->key = key;
    ++m_perKey[key];
    ++m_total;
    m_totalSeen.store(m_total, std::memory_order_relaxed);
    m_slots.insert(slot);
    return slot;
}

bool ConnectionTable::attach(const std::shared_ptr<ConnectionSlot>& slot, std::function<void()> closer) {
    std::lock_guard lock(m_mutex);
    if (slot->counted) {
        slot->closer = std::move(closer);
    }
    return slot->counted;
}

void ConnectionTable::release(const std::shared_ptr<ConnectionSlot>& slot) {
    std::lock_guard lock(m_mutex);
    if (slot->counted) {
        forget(*slot);
    }
    slot->closer = nullptr;
    m_slots.erase(slot);
}

// The connection to give up: of an address holding more than `mine` + 1, the
// oldest idle (or draining) one, or else the one slowest to send its request.
// Connections whose request is being handled or answered are never taken.
std::shared_ptr<ConnectionSlot> ConnectionTable::pickVictim(int mine) const {
    std::shared_ptr<ConnectionSlot> best;
    int bestRank = 0;
    qint64 bestSince = 0;
    for (const std::shared_ptr<ConnectionSlot>& s : m_slots) {
        if (!s->counted) {
            continue;
        }
        const ConnectionPhase p = s->current();
        const int rank = (p == ConnectionPhase::Idle || p == ConnectionPhase::Draining)  ? 2
                         : (p == ConnectionPhase::Headers || p == ConnectionPhase::Body) ? 1
                                                                                         : 0;
        if (rank == 0) {
            continue;
        }
        auto it = m_perKey.find(s->key);
        if (it == m_perKey.end() || it->second <= mine + 1) {
            continue;
        }
        const qint64 since = s->since.load(std::memory_order_relaxed);
        if (!best || rank > bestRank || (rank == bestRank && since < bestSince)) {
            best = s;
            bestRank = rank;
            bestSince = since;
        }
    }
    return best;
}

void ConnectionTable::forget(ConnectionSlot& s) {
    s.counted = false;
    --m_total;
    m_totalSeen.store(m_total, std::memory_order_relaxed);
    auto it = m_perKey.find(s.key);
    if (it != m_perKey.end() && --it->second <= 0) {
        m_perKey.erase(it);
    }
}

} // namespace solvane::server
