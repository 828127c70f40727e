#pragma once

#include "service/ServiceContext.h"
#include "store/Sql.h"

namespace solvane::server {

// A profile's catalogue: pages, categories and search, stream addresses,
// series with their episodes, and the home lists built from synced records.
class CatalogueHandlers {
public:
    explicit CatalogueHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);

private:
    Response categories(Request& req);
    Response page(Request& req, ItemKind kind);
    Response resolveStream(Request& req);
    Response seriesDetail(Request& req);
    Response favorites(Request& req);
    Response continueWatching(Request& req);
    Response recentlyPlayed(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
