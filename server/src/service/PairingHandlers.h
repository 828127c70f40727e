#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

class ProfileHandlers;

// TV pairing: the TV asks for a pairing and polls it, a signed-in device
// approves it and completes it with a profile for the TV.
class PairingHandlers {
public:
    PairingHandlers(ServiceContext& ctx, ProfileHandlers& profiles) : m_ctx(ctx), m_profiles(profiles) {}

    void addRoutes(Router& r);

private:
    Response create(Request& req);
    Response status(Request& req);
    Response approve(Request& req);
    Response complete(Request& req);

    ServiceContext& m_ctx;
    ProfileHandlers& m_profiles;
};

} // namespace solvane::server
