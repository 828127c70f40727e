// The HTTP request path: raw bytes sent to a real in-process server (its
// connection guard, Host check, router and handlers), followed by a health
// check on the same connection. The server must never crash and must keep
// answering fresh connections.
#include "service/ServerApp.h"
#include "store/Db.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdlib>

using namespace solvane::server;

namespace {

struct Fixture {
    QCoreApplication* app;
    QTemporaryDir dir;
    std::unique_ptr<ServerApp> server;
    Fixture() {
        static int argc = 1;
        static char name[] = "fuzz_http";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        ServerConfig c;
        c.port = 0;
        c.dataDir = dir.path();
        c.requestLog = false;
        c.workers = 2;
        c.registrationsPerMinute = 0;
        c.maxConnectionsPerAddress = 0;
        c.headerTimeoutSeconds = 2;
        c.bodyTimeoutSeconds = 2;
        server = std::make_unique<ServerApp>(c);
        QString error;
        if (!server->start(&error)) {
            qFatal("server did not start: %s", qPrintable(error));
        }
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

// Sends `data` and waits (running the event loop, where the acceptor lives)
// until the server closes the connection or goes quiet.
QByteArray exchange(quint16 port, const QByteArray& data, int quietMs) {
    QTcpSocket s;
    QByteArray got;
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QTcpSocket::connected, &s, [&] { s.write(data); });
    QObject::connect(&s, &QTcpSocket::readyRead, &s, [&] {
        got += s.readAll();
        quiet.start(quietMs);
    });
    s.connectToHost(QHostAddress::LocalHost, port);
    quiet.start(quietMs * 4);
    loop.exec();
    s.abort();
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Fixture& f = fixture();
    const quint16 port = f.server->port();
    exchange(port, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)), 15);
    static unsigned n = 0;
    if (++n % 256 == 0) {
        // Still serving after everything so far.
        const QByteArray health = exchange(port, "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200);
        if (!health.contains("\"ok\"")) {
            std::abort();
        }
    }
    return 0;
}
