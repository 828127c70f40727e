#pragma once

#include "ScreenFixture.h"

namespace solvane::test {

// A screen fixture whose pairing poll and countdown tick in milliseconds.
struct PairingFixture : ScreenFixture {
    PairingFixture() {
        ContainerOptions options = container->options();
        options.timings.pairingPoll = std::chrono::milliseconds(40);
        options.timings.pairingCountdown = std::chrono::milliseconds(20);
        container = std::make_unique<ServiceContainer>(options);
        storeDeviceToken();
    }
};

inline QString isoIn(qint64 seconds) {
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate);
}

} // namespace solvane::test
