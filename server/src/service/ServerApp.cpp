#include "service/ServerApp.h"

#include "store/Db.h"

namespace solvane::server {

ServerApp::ServerApp(ServerConfig config) : m_service(std::make_unique<Service>(std::move(config))) {}

ServerApp::~ServerApp() {
    stop();
}

bool ServerApp::start(QString* error) {
    if (!m_service->init(error)) {
        return false;
    }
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
    m_http = std::make_unique<HttpServer>(&m_router, options);
    return m_http->listen(c.listenAddress, c.port, error);
}

void ServerApp::stop() {
    if (m_http) {
        m_http->stop();
        m_http.reset();
    }
    if (m_service) {
        m_service->imports().waitForIdle(60000);
    }
}

quint16 ServerApp::port() const {
    return m_http ? m_http->port() : 0;
}

QString ServerApp::baseUrl() const {
    const QHostAddress a = m_service->config().listenAddress;
    QString host = a.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                                                                  : a.toString();
    return QStringLiteral("http://%1:%2/api/v2").arg(host).arg(port());
}

} // namespace solvane::server
