#pragma once

namespace solvane {

// The live TV tab.
// Registers what it shows with the program; called once, at start-up.
void registerLiveTvFeature();

} // namespace solvane
