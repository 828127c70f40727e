#pragma once

namespace solvane {

// The IPTV profiles and the form that adds one.
// Registers what it shows with the program; called once, at start-up.
void registerProfilesFeature();

} // namespace solvane
