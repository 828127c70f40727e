#include "service/ServerApp.h"

#include "store/Db.h"

#include <QUrl>

namespace solvane::server {

ServerApp::ServerApp(ServerConfig config) : m_service(std::make_unique<Service>(std::move(config))) {}

ServerApp::~ServerApp() {
    stop();
}

bool ServerApp::start(QString* error) {
    if (!m_service->init(error)) {
        Db::closeThreadConnections();
        return false;
    }
    // The schema was made on this thread; it serves no requests, so its
    // connection goes now rather than lingering until stop().
    Db::closeThreadConnections();
    m_service->registerRoutes(m_router);
    const ServerConfig& c = m_service->config();
    HttpOptions options;
    // The router sees whole paths: the API under /api/v2, and the few web pages
    // (/support, /terms, /privacy, /pair/<token>) beside it.
    m_router.setApiBase(QStringLiteral("/api/v2"));
    options.apiBase = QString();
    options.workers = c.workers;
    options.maxBodyBytes = c.maxBodyBytes;
    options.requestLog = c.requestLog;
    options.maxConnections = c.maxConnections;
    options.maxConnectionsPerAddress = c.maxConnectionsPerAddress;
    options.idleTimeoutMs = c.idleTimeoutSeconds * 1000;
    options.headerTimeoutMs = c.headerTimeoutSeconds * 1000;
    options.bodyTimeoutMs = c.bodyTimeoutSeconds * 1000;
    options.slowWorkers = c.slowWorkers;
    options.slowQueue = c.slowQueue;
    for (const QString& h : c.allowedHosts) {
        if (h == QLatin1String("*")) {
            options.anyHost = true;
        } else {
            options.allowedHosts.append(h);
        }
    }
    const QString publicHost = QUrl(c.effectivePublicUrl()).host().toLower();
    if (!publicHost.isEmpty()) {
        options.allowedHosts.append(publicHost);
    }
    m_http = std::make_unique<HttpServer>(&m_router, options);
    return m_http->listen(c.listenAddress, c.port, error);
}

void ServerApp::stop() {
    if (m_http) {
        m_http->stop();
        m_http.reset();
    }
    if (m_service && m_service->initialized()) {
        m_service->imports().waitForIdle(60000);
    }
    // The calling thread's own connection (schema, operator commands).
    Db::closeThreadConnections();
}

quint16 ServerApp::port() const {
    return m_http ? m_http->port() : 0;
}

QString ServerApp::baseUrl() const {
    const QHostAddress a = m_service->config().listenAddress;
    QString host = a.protocol() == QAbstractSocket::IPv6Protocol
                       ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                       : a.toString();
    return QStringLiteral("http://%1:%2/api/v2").arg(host).arg(port());
}

} // namespace solvane::server
