#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

// Favourites and watch progress pushed and pulled by the devices of an account.
class SyncHandlers {
public:
    explicit SyncHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);

private:
    Response push(Request& req);
    Response pull(Request& req);
    // 409 once the account keeps more rows than the server allows.
    void checkQuota(const Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
