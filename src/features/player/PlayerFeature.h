#pragma once

namespace solvane {

// The player.
// Registers what it shows with the program; called once, at start-up.
void registerPlayerFeature();

} // namespace solvane
