#include "lib/services/PairingRepository.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

namespace solvane {

namespace {
Query tokenQuery(const QString& token) {
    Query query;
    query.append(qMakePair(QStringLiteral("token"), token));
    return query;
}
} // namespace

PairingRepository::PairingRepository(ApiClient* api, QObject* parent) : QObject(parent), m_api(api) {}

QByteArray PairingRepository::approveBody(const QString& token) {
    JsonObjectWriter body;
    body.add(u"token", QJsonValue(token));
    return body.toJson();
}

QByteArray PairingRepository::completeBody(const QString& token, const std::optional<QString>& profileUuid) {
    JsonObjectWriter body;
    body.add(u"token", QJsonValue(token));
    body.addIfGiven(u"profile_uuid", profileUuid);
    body.add(u"confirm", QJsonValue(true));
    return body.toJson();
}

QCoro::Task<QJsonObject> PairingRepository::create() {
    const QJsonValue data = co_await m_api->post(Endpoints::pairingCreate);
    co_return json::requireObject(data, u"pairing");
}

QCoro::Task<QJsonObject> PairingRepository::status(QString token) {
    const QJsonValue data = co_await m_api->get(Endpoints::pairingStatus, tokenQuery(token));
    co_return json::requireObject(data, u"pairing status");
}

QCoro::Task<QJsonObject> PairingRepository::approve(QString token) {
    JsonBody body;
    body.json = approveBody(token);
    const QJsonValue data = co_await m_api->post(Endpoints::pairingApprove, body);
    co_return json::requireObject(data, u"pairing approval");
}

QCoro::Task<> PairingRepository::complete(QString token, std::optional<QString> profileUuid) {
    JsonBody body;
    body.json = completeBody(token, profileUuid);
    co_await m_api->post(Endpoints::pairingComplete, body);
}

} // namespace solvane
