#pragma once

namespace solvane {

// Pairing a TV, and approving one from a phone's link.
// Registers what it shows with the program; called once, at start-up.
void registerPairingFeature();

} // namespace solvane
