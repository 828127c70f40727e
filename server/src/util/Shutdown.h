#pragma once

namespace solvane::server::shutdown {

// The process is stopping (SIGTERM or SIGINT): work that may take long (a fetch
// waiting on a source, a long parse) checks this and gives up, so the process ends
// within its deadline. Work already committed stays; nothing half-done is kept.
// Set once by main(); in-process servers (tests) never set it.
void request();
bool requested();

} // namespace solvane::server::shutdown
