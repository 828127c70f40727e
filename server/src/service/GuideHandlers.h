#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

// The programme guide of a profile's channels.
class GuideHandlers {
public:
    explicit GuideHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);

private:
    Response nowNext(Request& req);
    Response range(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
