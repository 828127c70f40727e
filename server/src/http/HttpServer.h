#pragma once

#include "http/Router.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>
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

    int maxConnections = 1024;         // further ones are closed at once
    int maxConnectionsPerAddress = 64; // 0: no limit
    int idleTimeoutMs = 60000;
    int headerTimeoutMs = 10000;
    int bodyTimeoutMs = 60000;
    qint64 maxHeaderBytes = 64 * 1024;
    qint64 maxUnsentBytes = 8 << 20; // answers a client does not read
    // Host header values accepted besides IP literals and "localhost"; empty
    // list with anyHost false: only those.
    QStringList allowedHosts;
    bool anyHost = false;
    int slowWorkers = 4;
    int slowQueue = 32;
};

class ConnectionLimiter;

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
    // Connections open right now (tests, logs).
    int openConnections() const;
    // The connection cap after fitting it to the process's file limit.
    int effectiveMaxConnections() const;

    class SlowPool;

private:
    class Acceptor;
    const Router* m_router;
    HttpOptions m_options;
    std::shared_ptr<ConnectionLimiter> m_limiter;
    std::unique_ptr<Acceptor> m_acceptor;
    std::unique_ptr<SlowPool> m_slow;
    std::vector<QThread*> m_threads;
    std::vector<WorkerHttp*> m_workers;
    size_t m_next = 0;
};

} // namespace solvane::server
