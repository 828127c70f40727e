#pragma once

namespace solvane {

// The movies tab and a movie's sheet.
// Registers what it shows with the program; called once, at start-up.
void registerMoviesFeature();

} // namespace solvane
