#pragma once

namespace solvane {

// The account's notifications and a notification's sheet.
// Registers what it shows with the program; called once, at start-up.
void registerNotificationsFeature();

} // namespace solvane
