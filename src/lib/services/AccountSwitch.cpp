#include "lib/services/AccountSwitch.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/PairingRepository.h"

#include <QLoggingCategory>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include <chrono>

Q_LOGGING_CATEGORY(lcAccountSwitch, "solvane.device.join")

namespace solvane {

namespace {

// One whole flush: a flush already running may have read the queue before the last change,
// so it is waited for and another one follows.
QCoro::Task<> flushAll(QPointer<SyncEngine> sync) {
    using namespace std::chrono_literals;
    for (int waits = 0; sync && sync->isBusy() && waits < 3; ++waits) {
        co_await qCoro(sync.data(), &SyncEngine::flushFinished, 30s);
    }
    if (sync) {
        co_await sync->flush();
    }
}

void ensureOpen(const QPointer<SecureStore>& store) {
    if (!store) {
        throw std::runtime_error("The program is closing.");
    }
}

} // namespace

QCoro::Task<> joinAccount(SecureStore* store, SyncEngine* sync, QString deviceToken, bool signInLost) {
    QPointer<SecureStore> self(store);
    QPointer<SyncEngine> engine(sync);
    const QString token = deviceToken;
    if (signInLost) {
        // Sealed with a key that is gone: nothing can open them, and a new key could not be
        // made while they are kept.
        co_await store->forgetSignIn();
    } else {
        co_await flushAll(engine);
    }
    ensureOpen(self);
    // The new token first: should storing it fail, the device keeps the sign-in it had.
    const std::optional<QString> joined = token;
    co_await store->setDeviceToken(joined);
    ensureOpen(self);
    const std::optional<QString> none;
    co_await store->setAccountToken(none);
    ensureOpen(self);
    // The old device's uuid no longer names this device; the service names none for the new
    // one in a pairing, and nothing needs it.
    co_await store->setDeviceUuid(none);
    ensureOpen(self);
    co_await store->setSyncVersion(0);
    qCInfo(lcAccountSwitch) << "This device joined another account; its favourites and progress follow";
    co_await flushAll(engine);
}

GuestDevice::GuestDevice(SecureStore* store, QUrl apiBaseUrl, Timings timings, QObject* parent)
    : QObject(parent), m_api(new ApiClient(store, std::move(apiBaseUrl), timings, this)),
      m_device(new DeviceService(m_api, store, this)), m_pairing(new PairingRepository(m_api, this)) {
    m_api->setTokenSource([this]() -> std::optional<QString> {
        // None before the registration: the service then makes the guest a device of its own.
        if (m_registration) {
            return m_registration->deviceToken;
        }
        return std::nullopt;
    });
}

GuestDevice::~GuestDevice() = default;

QCoro::Task<PairingRepository*> GuestDevice::pairing() {
    QPointer<GuestDevice> self(this);
    if (!m_initialised) {
        co_await m_api->init();
        if (!self) {
            throw std::runtime_error("The pairing was closed.");
        }
        m_initialised = true;
    }
    if (!m_registration) {
        const DeviceRegistration registration = co_await m_device->requestRegistration();
        if (!self) {
            throw std::runtime_error("The pairing was closed.");
        }
        m_registration = registration;
    }
    co_return m_pairing;
}

QCoro::Task<> GuestDevice::leave() {
    if (!m_registration) {
        co_return;
    }
    const QString path = QStringLiteral("/devices/") + Endpoints::segment(m_registration->deviceUuid);
    try {
        co_await m_api->del(path);
    } catch (const std::exception& error) {
        qCInfo(lcAccountSwitch) << "The device used for pairing stays on the service:" << error.what();
    }
}

} // namespace solvane
