#pragma once

namespace solvane {

// The programme guide and a programme's sheet.
// Registers what it shows with the program; called once, at start-up.
void registerGuideFeature();

} // namespace solvane
