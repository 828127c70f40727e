#include "util/Shutdown.h"

#include <atomic>

namespace solvane::server::shutdown {

namespace {
std::atomic<bool> g_requested{false};
}

void request() {
    g_requested.store(true, std::memory_order_relaxed);
}

bool requested() {
    return g_requested.load(std::memory_order_relaxed);
}

} // namespace solvane::server::shutdown
