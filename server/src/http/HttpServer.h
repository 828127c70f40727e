#pragma once

#include "http/Router.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

class QThread;

namespace solvane::server {

class WorkerHttp;

struct HttpOptions {
    int workers = 2;
    qint64 maxBodyBytes = 1 << 20;
    bool requestLog = true;
    QString apiBase = QStringLiteral("/api/v2");
};

// Accepts connections on one thread and hands each socket to one of several
// worker threads, each running its own HTTP parser and handlers. Handlers may
// therefore run in parallel; they must only share thread-safe state.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(const Router* router, HttpOptions options, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    void stop();

private:
    class Acceptor;
    const Router* m_router;
    HttpOptions m_options;
    std::unique_ptr<Acceptor> m_acceptor;
    std::vector<QThread*> m_threads;
    std::vector<WorkerHttp*> m_workers;
    size_t m_next = 0;
};

} // namespace solvane::server
