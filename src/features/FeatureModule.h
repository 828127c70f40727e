#pragma once

namespace solvane {

// Tells the screen framework which views show the dialog kinds that features define.
// Called once at start-up, before the first screen.
void registerFeatureDialogKinds();

} // namespace solvane
