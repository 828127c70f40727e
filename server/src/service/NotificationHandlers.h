#pragma once

#include "service/ServiceContext.h"

namespace solvane::server {

class NotificationHandlers {
public:
    explicit NotificationHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);
    // Operator command: see Service::postNotification.
    qint64 post(const QString& accountUuid, const QString& type, const QString& title, const QString& body);

private:
    Response list(Request& req);
    Response unread(Request& req);
    Response markRead(Request& req);
    Response markAllRead(Request& req);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
