#pragma once

#include <QString>

#include <functional>

namespace solvane {

// Prepares the platform services the program leans on (data folders, the session bus for
// keeping the display awake, network reachability, ...). Each one is set up on its own:
// a failure prints one line and the others still go on. Returns the number that failed.
int initialisePlatformFacilities();

struct Facility {
    QString name;
    std::function<void()> setUp; // throws on failure
};
int initialiseEach(const QList<Facility>& facilities);

} // namespace solvane
