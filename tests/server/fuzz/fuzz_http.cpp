// The HTTP request path: raw bytes sent to a real in-process server (Beast's
// parser, the connection table, Host check, router and handlers). The server must
// never crash and must keep answering fresh connections; every answer says
// nosniff, and an answer that closes the connection is the last thing sent on it
// (nothing the client sent after a refused request runs as a request of its own).
#include "service/ServerApp.h"
#include "store/Db.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The first answer in `got` (after any interim 1xx ones): its head, lower-cased, and
// where its body ends; false when it is not all there.
bool firstAnswer(const QByteArray& got, QByteArray* head, qsizetype* end) {
    qsizetype at = 0;
    for (;;) {
        const qsizetype headEnd = got.indexOf("\r\n\r\n", at);
        if (headEnd < 0) {
            return false;
        }
        *head = got.mid(at, headEnd + 2 - at).toLower();
        if (!head->startsWith("http/1.1 1")) {
            const qsizetype cl = head->indexOf("\r\ncontent-length:");
            if (cl < 0) {
                return false;
            }
            const qsizetype eol = head->indexOf("\r\n", cl + 2);
            const qint64 length = head->mid(cl + 17, eol - cl - 17).trimmed().toLongLong();
            *end = headEnd + 4 + length;
            return *end <= got.size();
        }
        at = headEnd + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Fixture& f = fixture();
    const quint16 port = f.server->port();
    const QByteArray got =
        exchange(port, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)), 15);
    QByteArray head;
    qsizetype end = 0;
    if (firstAnswer(got, &head, &end)) {
        if (!head.contains("\r\nx-content-type-options: nosniff\r\n")) {
            std::abort();
        }
        // HEAD answers carry a length but no body: what follows is not checked then.
        const bool headRequest = size >= 5 && std::memcmp(bytes, "HEAD ", 5) == 0;
        if (head.contains("\r\nconnection: close\r\n") && !headRequest && got.size() > end) {
            std::abort(); // something was answered after the answer that closes
        }
    }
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
