#pragma once

#include "lib/core/util/Timings.h"
#include "lib/services/DeviceService.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class ApiClient;
class PairingRepository;
class SecureStore;
class SyncEngine;

// Moves this device into the account a pairing approved it for.
//
// Changes made here that the service has not taken yet are never dropped. While the old
// sign-in can still be opened they are pushed to the old account first, where the profiles
// they name live. Whatever is still queued after that (no connection, or a sign-in whose key
// is lost) goes to the joined account with the next sync: the service applies the changes to
// its own profiles (a device that rejoins the account it lost keeps them all) and refuses the
// ones naming another account's profiles, which stay parked in this device's queue.
//
// Then the device token is replaced, the account token cleared and the sync version reset, so
// the sync that follows brings every favourite and position of the joined account.
QCoro::Task<> joinAccount(SecureStore* store, SyncEngine* sync, QString deviceToken, bool signInLost);

// A device that speaks to the service for a moment: registered on first use, its token kept
// in memory and never stored. A device whose stored sign-in cannot be opened pairs through
// it, so that nothing changes here until a pairing is approved: walking away from the pairing
// leaves the device as it was, never in a new account.
class GuestDevice : public QObject {
    Q_OBJECT
public:
    GuestDevice(SecureStore* store, QUrl apiBaseUrl, Timings timings, QObject* parent = nullptr);
    ~GuestDevice() override;

    // The pairing calls, signed with the guest's token; registers first when needed. Failures
    // of the registration pass on (ApiFailure, FormatError).
    QCoro::Task<PairingRepository*> pairing();
    bool registered() const { return m_registration.has_value(); }

    // Removes the guest device from the service once it has served (failures only logged).
    QCoro::Task<> leave();

private:
    ApiClient* m_api;
    DeviceService* m_device;
    PairingRepository* m_pairing;
    std::optional<DeviceRegistration> m_registration;
    bool m_initialised = false;
};

} // namespace solvane
