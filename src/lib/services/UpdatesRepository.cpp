#include "lib/services/UpdatesRepository.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

namespace solvane {

namespace {
Query versionQuery(const ApiClient& api) {
    Query query;
    query.append(qMakePair(QStringLiteral("platform"), api.platform()));
    query.append(qMakePair(QStringLiteral("build"), QString::number(api.build())));
    return query;
}
} // namespace

UpdatesRepository::UpdatesRepository(ApiClient* api, QObject* parent) : QObject(parent), m_api(api) {}

QCoro::Task<AppVersionInfo> UpdatesRepository::check() {
    const QJsonValue data = co_await m_api->get(Endpoints::appVersion, versionQuery(*m_api));
    co_return AppVersionInfo::fromJson(json::requireObject(data, u"version"));
}

} // namespace solvane
