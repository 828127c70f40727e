#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace solvane::server {

// What a connection is doing. Draining: refused; what the client still sends is
// read and dropped for a moment, so that it gets to read the answer first.
enum class ConnectionPhase : int { Idle, Headers, Body, Handling, Writing, Draining };

// One open connection as the connection table sees it. Phase and since (ms on a
// steady clock) are written by the connection's worker and read by the acceptor
// when it picks one to give up.
struct ConnectionSlot {
    std::string key;
    std::atomic<int> phase{int(ConnectionPhase::Idle)};
    std::atomic<qint64> since{0};
    void set(ConnectionPhase p, qint64 nowMs) {
        phase.store(int(p), std::memory_order_relaxed);
        since.store(nowMs, std::memory_order_relaxed);
    }
    ConnectionPhase current() const { return ConnectionPhase(phase.load(std::memory_order_relaxed)); }

private:
    friend class ConnectionTable;
    std::function<void()> closer; // under the table's mutex
    bool counted = true;          // under the table's mutex; false once given up
};

// Open connections, in total and per address key (an IPv4 address or an IPv6
// /64), and who gets a slot when they are all taken. Thread-safe.
class ConnectionTable {
public:
    ConnectionTable(int maxTotal, int maxPerAddress) : m_maxTotal(maxTotal), m_maxPerAddress(maxPerAddress) {}

    // A slot for a newcomer from `key`, or null (refused: its address is at the
    // per-address cap, or the table is full and it holds its fair share already).
    // When the table is full a newcomer below its fair share (the cap divided among
    // the addresses connected, its own included) takes the slot of a connection of
    // an address holding more: that connection's closer lands in `shed`, to be
    // called without the table's lock.
    std::shared_ptr<ConnectionSlot> admit(const std::string& key, std::function<void()>* shed);
    // How to close the connection of `slot` when it is given up; false when it has
    // been given up already.
    bool attach(const std::shared_ptr<ConnectionSlot>& slot, std::function<void()> closer);
    // The connection has gone (given up or not).
    void release(const std::shared_ptr<ConnectionSlot>& slot);

    int total() const { return m_totalSeen.load(std::memory_order_relaxed); }
    int maxTotal() const { return m_maxTotal; }
    // Three quarters full: idle and slow clients get much shorter time-outs.
    bool underPressure() const { return total() * 4 >= m_maxTotal * 3; }

private:
    std::shared_ptr<ConnectionSlot> pickVictim(int mine) const;
    void forget(ConnectionSlot& s);

    mutable std::mutex m_mutex;
    const int m_maxTotal;
    const int m_maxPerAddress;
    int m_total = 0;
    std::atomic<int> m_totalSeen{0};
    std::unordered_map<std::string, int> m_perKey;
    std::unordered_set<std::shared_ptr<ConnectionSlot>> m_slots;
};

} // namespace solvane::server
