#pragma once

namespace solvane {

// The series tab, and the sheet of a series whose episodes are not synced yet.
// Registers what it shows with the program; called once, at start-up.
void registerSeriesFeature();

} // namespace solvane
