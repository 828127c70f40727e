#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

SingleInstance::~SingleInstance() {
    m_server->close();
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // releases the claim
    }
}

QString SingleInstance::socketPath() {
    // The runtime folder is the user's own (mode 0700) and is cleared at log-out, so a
    // stale socket from a crash never outlives the session.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(QStringLiteral("solvane-instance"));
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs, bool waitForListener) {
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(timeoutMs)) {
            break;
        }
        // A missing socket fails at once; the instance holding the claim may be about to listen.
        if (!waitForListener || waited.hasExpired(timeoutMs)) {
            return false;
        }
        socket.abort();
        QThread::msleep(50);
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
    m_claimedElsewhere = false;
    const QString path = socketPath();
    if (m_lockFd < 0) {
        // The claim is an exclusive flock on a file beside the socket. The kernel decides between
        // launches started at the same moment, and drops the lock when its holder ends, even by a
        // crash, so a stale claim never exists. (Probing the socket and then replacing it is not
        // atomic: two launches could both find it dead and both listen.)
        const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            qCWarning(lcInstance) << "Cannot claim the instance lock:" << qt_error_string(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            m_claimedElsewhere = error == EWOULDBLOCK;
            if (!m_claimedElsewhere) {
                qCWarning(lcInstance) << "Cannot claim the instance lock:" << qt_error_string(error);
            }
            return false;
        }
        m_lockFd = fd;
    }
    // Holding the claim, any socket already there was left by an instance that has ended.
    QLocalServer::removeServer(path);
    if (m_server->listen(path)) {
        return true;
    }
    qCWarning(lcInstance) << "Cannot listen for later launches:" << m_server->errorString();
    // Nobody could hand over to this instance: leave the claim to one that can listen.
    ::close(m_lockFd);
    m_lockFd = -1;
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
