#pragma once

#include "lib/core/models/AppVersionInfo.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace solvane {

class ApiClient;

// Asks the service for the newest version of the program. Stateless; failures pass on
// (ApiFailure, or FormatError for an answer of the wrong shape).
class UpdatesRepository : public QObject {
    Q_OBJECT
public:
    explicit UpdatesRepository(ApiClient* api, QObject* parent = nullptr);

    // GET /app/version?platform=…&build=… with the API client's platform and build.
    QCoro::Task<AppVersionInfo> check();

private:
    ApiClient* m_api;
};

} // namespace solvane
