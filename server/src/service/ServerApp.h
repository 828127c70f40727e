#pragma once

#include "config/ServerConfig.h"
#include "http/HttpServer.h"
#include "http/Router.h"
#include "service/Service.h"

#include <memory>

namespace solvane::server {

// The whole server: configuration, service, routes and listener. Tests and
// benchmarks run it in-process on a free loopback port.
class ServerApp {
public:
    explicit ServerApp(ServerConfig config);
    ~ServerApp();

    bool start(QString* error);
    void stop();
    quint16 port() const;
    QString baseUrl() const;  // http://127.0.0.1:<port>/api/v2
    Service& service() { return *m_service; }

private:
    std::unique_ptr<Service> m_service;
    Router m_router;
    std::unique_ptr<HttpServer> m_http;
};

} // namespace solvane::server
