#include "lib/services/ConfigRepository.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

namespace solvane {

ConfigRepository::ConfigRepository(ApiClient* api, QObject* parent) : QObject(parent), m_api(api) {}

QCoro::Task<QJsonObject> ConfigRepository::fetch() {
    const QJsonValue data = co_await m_api->get(Endpoints::config);
    co_return json::requireObject(data, u"configuration");
}

std::optional<QString> ConfigRepository::maintenanceMessage(const QJsonObject& config) {
    const QJsonValue maintenance = config.value(QStringLiteral("maintenance"));
    if (!maintenance.isObject()) {
        return std::nullopt;
    }
    const QJsonObject m = maintenance.toObject();
    if (m.value(QStringLiteral("enabled")) != QJsonValue(true)) {
        return std::nullopt;
    }
    return json::textOrEmpty(m.value(QStringLiteral("message")));
}

} // namespace solvane
