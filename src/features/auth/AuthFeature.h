#pragma once

namespace solvane {

// The first pages: the start-up checks and the welcome.
// Registers what it shows with the program; called once, at start-up.
void registerAuthFeature();

} // namespace solvane
