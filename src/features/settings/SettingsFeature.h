#pragma once

namespace solvane {

// The settings and their pickers.
// Registers what it shows with the program; called once, at start-up.
void registerSettingsFeature();

} // namespace solvane
