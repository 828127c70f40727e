#pragma once

#include <QDateTime>

#include <functional>

namespace solvane {

// What "now" is, for everything that moves with the wall clock (the programme guide).
// Tests hand in a clock of their own and move it at will; empty means the system's.
using Clock = std::function<QDateTime()>;

inline QDateTime nowFrom(const Clock& clock) {
    return clock ? clock().toUTC() : QDateTime::currentDateTimeUtc();
}

} // namespace solvane
