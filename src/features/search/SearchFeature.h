#pragma once

namespace solvane {

// Search across the catalogue.
// Registers what it shows with the program; called once, at start-up.
void registerSearchFeature();

} // namespace solvane
