#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

// Channels' archives: the address of what a channel showed at a time, built here where the
// credentials are.
class CatchupHandlers {
public:
    explicit CatchupHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);

private:
    Response catchupStream(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
