#pragma once

namespace solvane {

// A series' seasons and episodes, as a page and as a sheet.
// Registers what it shows with the program; called once, at start-up.
void registerSeriesDetailFeature();

} // namespace solvane
