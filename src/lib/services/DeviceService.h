#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace solvane {

class ApiClient;
class SecureStore;

struct DeviceRegistration {
    QString deviceUuid;
    QString deviceToken;
};

// What the service is told about this computer.
struct DeviceFacts {
    QString name;
    QString model;
    QString osVersion;

    static DeviceFacts fallback();
    // Host name, the distribution's (or edition's) pretty name and the OS version text.
    static std::optional<DeviceFacts> fromSystem();
};

// Makes the install id once per installation and registers the device with the service.
class DeviceService : public QObject {
    Q_OBJECT
public:
    DeviceService(ApiClient* api, SecureStore* store, QObject* parent = nullptr);

    // The stored install id, or a new random UUID v4 (stored) when none or an empty one is kept.
    QCoro::Task<QString> ensureInstallId();
    // The device facts; each missing fact, or all when they cannot be read, takes its fallback.
    DeviceFacts collect() const;
    // Always registers. Passes ApiFailure on; an answer without text "device_uuid" and
    // "device_token" fails with FormatError and stores nothing.
    QCoro::Task<DeviceRegistration> registerDevice();
    // The same request, with the answer only returned, never stored: a device that speaks to
    // the service for a moment without becoming this installation's identity.
    QCoro::Task<DeviceRegistration> requestRegistration();
    // Registers only when no device token is stored.
    QCoro::Task<std::optional<DeviceRegistration>> registerIfNeeded();
    // The service answered the stored device token as unknown (its data was reset): registers
    // anew and returns true. Does nothing (false) while an account token is in use, since the
    // refused token was then not the device's.
    QCoro::Task<bool> replaceRejectedDeviceToken();

    // Where the facts come from; nothing (or an exception) means they could not be read.
    void setFactsReader(std::function<std::optional<DeviceFacts>()> reader);

private:
    ApiClient* m_api;
    SecureStore* m_store;
    std::function<std::optional<DeviceFacts>()> m_factsReader;
};

} // namespace solvane
