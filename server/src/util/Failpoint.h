#pragma once

#include <QtGlobal>

namespace solvane::server {

// Named places in long work where a test of the real binary can make the work
// stop and wait, so that what it does next (kill -9, say) happens at a moment
// it knows instead of one it guessed with a clock. A point holds once its count
// reaches the number set for it in SOLVANE_SERVER_FAILPOINTS
// ("import.rows-written=1000,other.point=1"): it writes
// "failpoint <name> holds at <count>" to standard error and blocks the calling
// thread for good.
//
// Only builds with the tests have them (SOLVANE_WITH_FAILPOINTS); elsewhere a
// point is nothing.
#ifdef SOLVANE_WITH_FAILPOINTS
void failpoint(const char* name, qint64 count);
#else
inline void failpoint(const char*, qint64) {}
#endif

} // namespace solvane::server
