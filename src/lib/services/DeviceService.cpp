#include "lib/services/DeviceService.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDevice, "solvane.device")

namespace solvane {

DeviceFacts DeviceFacts::fallback() {
    return {QStringLiteral("Solvane Device"), QStringLiteral("unknown"), QStringLiteral("unknown")};
}

std::optional<DeviceFacts> DeviceFacts::fromSystem() {
    DeviceFacts facts;
    facts.name = QSysInfo::machineHostName();
    facts.model = QSysInfo::prettyProductName();
    const QString version = QSysInfo::productVersion();
#if defined(Q_OS_WIN)
    const QString system = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macOS");
#else
    const QString system = QStringLiteral("Linux");
#endif
    facts.osVersion = system + u' ' + (version == QLatin1String("unknown") ? QString() : version);
    return facts;
}

DeviceService::DeviceService(ApiClient* api, SecureStore* store, QObject* parent)
    : QObject(parent), m_api(api), m_store(store), m_factsReader(&DeviceFacts::fromSystem) {}

void DeviceService::setFactsReader(std::function<std::optional<DeviceFacts>()> reader) {
    m_factsReader = std::move(reader);
}

QCoro::Task<QString> DeviceService::ensureInstallId() {
    const std::optional<QString> stored = co_await m_store->installId();
    if (stored && !stored->isEmpty()) {
        co_return *stored;
    }
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    co_await m_store->setInstallId(fresh);
    co_return fresh;
}

DeviceFacts DeviceService::collect() const {
    std::optional<DeviceFacts> read;
    try {
        read = m_factsReader ? m_factsReader() : std::nullopt;
    } catch (const std::exception& e) {
        qCWarning(lcDevice) << "Could not read the device facts:" << e.what();
    }
    const DeviceFacts fallback = DeviceFacts::fallback();
    if (!read) {
        return fallback;
    }
    DeviceFacts facts = *read;
    if (facts.name.trimmed().isEmpty()) {
        facts.name = fallback.name;
    }
    if (facts.model.trimmed().isEmpty()) {
        facts.model = fallback.model;
    }
    if (facts.osVersion.isEmpty()) {
        facts.osVersion = fallback.osVersion;
    }
    return facts;
}

QCoro::Task<DeviceRegistration> DeviceService::registerDevice() {
    const DeviceRegistration registration = co_await requestRegistration();
    co_await m_store->setDeviceToken(registration.deviceToken);
    co_await m_store->setDeviceUuid(registration.deviceUuid);
    co_return registration;
}

QCoro::Task<DeviceRegistration> DeviceService::requestRegistration() {
    const QString installId = co_await ensureInstallId();
    const DeviceFacts facts = collect();
    JsonObjectWriter body;
    body.add(u"install_id", QJsonValue(installId))
        .add(u"name", QJsonValue(facts.name))
        .add(u"platform", QJsonValue(m_api->platform()))
        .add(u"model", QJsonValue(facts.model))
        .add(u"os_version", QJsonValue(facts.osVersion))
        .add(u"app_version", QJsonValue(m_api->version()))
        .add(u"build", QJsonValue(m_api->build()));
    // Named, not a temporary inside the co_await: g++ 12 miscounts such temporaries.
    JsonBody request{body.toJson()};
    const QJsonValue data = co_await m_api->post(Endpoints::devicesRegister, std::move(request));

    const QJsonObject object = json::requireObject(data, u"device registration");
    const QJsonValue uuid = object.value(QStringLiteral("device_uuid"));
    const QJsonValue token = object.value(QStringLiteral("device_token"));
    if (!uuid.isString() || !token.isString()) {
        throw FormatError(QStringLiteral("device registration: device_uuid and device_token must be texts"));
    }
    co_return DeviceRegistration{uuid.toString(), token.toString()};
}

QCoro::Task<std::optional<DeviceRegistration>> DeviceService::registerIfNeeded() {
    co_await ensureInstallId();
    const std::optional<QString> token = co_await m_store->deviceToken();
    if (token && !token->isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await registerDevice();
}

QCoro::Task<bool> DeviceService::replaceRejectedDeviceToken() {
    const std::optional<QString> account = co_await m_store->accountToken();
    if (account && !account->isEmpty()) {
        co_return false;
    }
    qCWarning(lcDevice) << "The service no longer knows this device; registering it again";
    co_await registerDevice();
    co_return true;
}

} // namespace solvane
