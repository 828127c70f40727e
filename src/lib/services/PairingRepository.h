#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class ApiClient;

// The client side of QR pairing: a TV asks for a pairing and polls it; a signed-in phone
// approves it and confirms the profile the TV should use. Stateless; failures pass on
// (ApiFailure, or FormatError when "data" is not an object).
class PairingRepository : public QObject {
    Q_OBJECT
public:
    explicit PairingRepository(ApiClient* api, QObject* parent = nullptr);

    // POST /pairing/create: "token", "code", "qr_url", "expires_at".
    QCoro::Task<QJsonObject> create();
    // GET /pairing/status?token=…: "status" and, once completed, "device_token".
    QCoro::Task<QJsonObject> status(QString token);
    // POST /pairing/approve {"token"}: "tv_device" and the approving user's "profiles".
    QCoro::Task<QJsonObject> approve(QString token);
    // POST /pairing/complete {"token"[, "profile_uuid"], "confirm": true}.
    QCoro::Task<> complete(QString token, std::optional<QString> profileUuid = std::nullopt);

    static QByteArray approveBody(const QString& token);
    static QByteArray completeBody(const QString& token, const std::optional<QString>& profileUuid);

private:
    ApiClient* m_api;
};

} // namespace solvane
