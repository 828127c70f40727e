#pragma once

namespace solvane {

// Local files, also those dropped on the window.
// Registers what it shows with the program; called once, at start-up.
void registerLocalMediaFeature();

} // namespace solvane
