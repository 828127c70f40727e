#pragma once

#include <QString>

#include <functional>

namespace solvane {

// Prepares the platform services the program leans on. Each one is set up on its own: a
// failure prints one line and the others still go on.
//
// What the window needs before it can show (the version, the data folders); returns the
// number that failed.
int initialisePlatformFacilities();
// The rest (the session bus for keeping the display awake, network reachability), which the
// first frame does not wait for: called once the window is up. Only the first call works;
// the session bus is reached from a worker thread.
void initialiseLaterFacilities();

struct Facility {
    QString name;
    std::function<void()> setUp; // throws on failure
};
int initialiseEach(const QList<Facility>& facilities);

} // namespace solvane
