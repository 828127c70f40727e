#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

// The plain HTML pages beside the API: the operator's texts and the page a
// pairing link opens.
class PageHandlers {
public:
    explicit PageHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);

private:
    Response operatorPage(Request& req, const QString& which);
    Response pairPage(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
