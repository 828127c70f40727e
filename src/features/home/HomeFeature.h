#pragma once

namespace solvane {

// The home screen and its first tab.
// Registers what it shows with the program; called once, at start-up.
void registerHomeFeature();

} // namespace solvane
