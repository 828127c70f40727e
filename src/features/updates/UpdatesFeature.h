#pragma once

namespace solvane {

// The maintenance dialog and the update sheet.
// Registers what it shows with the program; called once, at start-up.
void registerUpdatesFeature();

} // namespace solvane
