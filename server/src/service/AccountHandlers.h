#pragma once

#include "service/ServiceContext.h"

#include <QJsonArray>

namespace solvane::server {

// Devices and their tokens, the remote configuration and the version facts.
class AccountHandlers {
public:
    explicit AccountHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);
    // Fills req.caller from the bearer token; false without a valid one.
    bool authenticate(Request& req);
    // Operator command: the accounts with their devices and profiles.
    QJsonArray listAccounts();

private:
    Response registerDevice(Request& req);
    Response logout(Request& req);
    Response remoteConfig(Request& req);
    Response appVersion(Request& req);
    Response listDevices(Request& req);
    Response revokeDevice(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
