#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class ApiClient;

// The service's remote configuration, fetched at every start.
class ConfigRepository : public QObject {
    Q_OBJECT
public:
    explicit ConfigRepository(ApiClient* api, QObject* parent = nullptr);

    // GET /config; a "data" that is not an object fails with FormatError.
    QCoro::Task<QJsonObject> fetch();

    // The maintenance notice of a configuration: present only when "maintenance"."enabled"
    // is exactly true; holds its "message" text (empty when it has none).
    static std::optional<QString> maintenanceMessage(const QJsonObject& config);

private:
    ApiClient* m_api;
};

} // namespace solvane
