#include "app/main/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcInstance, "solvane.instance")

namespace solvane {

namespace {
constexpr quint32 maxMessage = 64 * 1024;
const QByteArray ack = QByteArrayLiteral("ok");
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() {
    // The runtime folder is the user's own (mode 0700) and is cleared at log-out, so a
    // stale socket from a crash never outlives the session.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(QStringLiteral("solvane-instance"));
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    QDataStream frame(&socket);
    frame << quint32(message.size());
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The running instance answers once it has taken the links.
    while (socket.bytesAvailable() < ack.size()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.read(ack.size()) == ack;
}

bool SingleInstance::listen() {
    const QString path = socketPath();
    if (m_server->listen(path)) {
        return true;
    }
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by an instance that crashed: nobody answers on it any more.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            return false;
        }
        QLocalServer::removeServer(path);
        if (m_server->listen(path)) {
            return true;
        }
    }
    qCWarning(lcInstance) << "Cannot listen for later launches:" << m_server->errorString();
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            quint32 size = 0;
            if (socket->bytesAvailable() < qint64(sizeof size)) {
                return;
            }
            socket->peek(reinterpret_cast<char*>(&size), sizeof size);
            size = qFromBigEndian(size);
            if (size > maxMessage) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(sizeof size + size)) {
                return;
            }
            socket->read(sizeof size);
            QDataStream message(socket->read(size));
            QStringList arguments;
            message >> arguments;
            if (message.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            socket->write(ack);
            socket->flush();
            emit activated(arguments);
        });
    }
}

} // namespace solvane
