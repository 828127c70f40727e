#pragma once

#include "http/Router.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <memory>

namespace solvane::server {

struct HttpOptions {
    int workers = 2;
    qint64 maxBodyBytes = 1 << 20;
    bool requestLog = true;
    QString apiBase = QStringLiteral("/api/v2");

    // At the cap a newcomer whose address holds less than its fair share (the cap
    // divided among the addresses connected) takes the slot of the oldest idle, or
    // else the slowest, connection of an address holding more; otherwise 503.
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 64; // IPv6 per /64; 0: no limit
    int idleTimeoutMs = 60000;
    int headerTimeoutMs = 10000;
    int bodyTimeoutMs = 60000;
    // An answer the client does not read is dropped after this long.
    int writeTimeoutMs = 60000;
    qint64 maxHeaderBytes = 64 * 1024;
    // Host header values accepted besides IP literals and "localhost"; empty
    // list with anyHost false: only those.
    QStringList allowedHosts;
    bool anyHost = false;
    int slowWorkers = 4;
    int slowQueue = 32;
    // stop() lets requests being handled finish for this long, then closes everything.
    int stopGraceMs = 2000;
};

// HTTP/1.1 is Boost.Beast's: it parses requests (keep-alive, pipelining, chunked
// bodies, limits on headers and bodies) and writes every answer. This class adds
// the policy: one thread accepts and hands each connection to one of several
// worker threads (an Asio event loop each); handlers run there, or on the slow
// pool for routes that wait on a source. Handlers must only share thread-safe state.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(const Router* router, HttpOptions options, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // Stops accepting, abandons requests still arriving, gives those being handled
    // stopGraceMs to finish and closes every connection.
    void stop();
    // Connections open right now (tests, logs).
    int openConnections() const;
    // The connection cap after fitting it to the process's file limit.
    int effectiveMaxConnections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace solvane::server
