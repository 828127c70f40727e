#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QString>
#include <QStringList>

namespace solvane {

// What a profile's guide sources gave at the last guide refresh, in plain words for the
// profile's card, its form and the guide's empty view.
namespace GuideStatus {

// One line: how many channels the guide covers, or why there is none.
QString summary(const IptvProfileModel& profile);
// One line per source: its address and what it gave.
QStringList details(const IptvProfileModel& profile);
// Whether the user could do better by giving a guide address: no source gave a guide.
bool wantsAddress(const IptvProfileModel& profile);

} // namespace GuideStatus
} // namespace solvane
