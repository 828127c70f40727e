#include "MediaFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace solvane::test {

namespace media {
namespace {
bool runFfmpeg(const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << p.readAll();
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return true;
}
} // namespace

bool ffmpegAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

bool makeClipWithTracks(const QString& path, int seconds) {
    // Kept away from the clip, or players would load it as an external subtitle as well.
    const QString subsDir = QFileInfo(path).absolutePath() + QStringLiteral("/subtitle-source");
    QDir().mkpath(subsDir);
    const QString subs =
        subsDir + QStringLiteral("/") + QFileInfo(path).completeBaseName() + QStringLiteral(".srt");
    QFile srt(subs);
    if (!srt.open(QIODevice::WriteOnly)) {
        return false;
    }
    srt.write(QStringLiteral("1\n00:00:00,000 --> 00:00:%1,000\nHello from the subtitle track\n\n")
                  .arg(seconds, 2, 10, QLatin1Char('0'))
                  .toUtf8());
    srt.close();
    const QString d = QString::number(seconds);
    // clang-format off
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + d,
                      "-f", "lavfi", "-i", "sine=frequency=440:duration=" + d,
                      "-f", "lavfi", "-i", "sine=frequency=880:duration=" + d,
                      "-i", subs,
                      "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s",
                      "-c:v", "mpeg2video", "-q:v", "5", "-c:a", "mp2", "-c:s", "ass",
                      "-metadata:s:a:0", "language=eng",
                      "-metadata:s:a:1", "language=eng", "-metadata:s:a:1", "title=Commentary",
                      "-metadata:s:s:0", "language=fre",
                      path});
    // clang-format on
}

bool makeHls(const QString& dir, int seconds, const QString& size) {
    QDir().mkpath(dir);
    const QString d = QString::number(seconds);
    // clang-format off
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + d,
                      "-f", "lavfi", "-i", "sine=frequency=440:duration=" + d,
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p",
                      "-c:a", "aac", "-b:a", "64k",
                      "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                      "-hls_segment_filename", dir + "/seg%03d.ts", dir + "/index.m3u8"});
    // clang-format on
}

qint64 directorySize(const QString& dir) {
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        total += QFileInfo(it.next()).size();
    }
    return total;
}
} // namespace media

TestMediaServer::TestMediaServer(QString root, std::chrono::milliseconds lifetime, QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_lifetime(new QTimer(this)) {
    connect(&m_server, &QTcpServer::newConnection, this, &TestMediaServer::onNewConnection);
    m_lifetime->setSingleShot(true);
    m_lifetime->setInterval(lifetime);
    connect(m_lifetime, &QTimer::timeout, this, &TestMediaServer::stop);
}

TestMediaServer::~TestMediaServer() {
    stop();
}

bool TestMediaServer::start(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        qWarning() << "test server cannot listen:" << m_server.errorString();
        return false;
    }
    m_port = m_server.serverPort();
    if (!m_lifetime->isActive()) {
        m_lifetime->start();
    }
    return true;
}

void TestMediaServer::stop() {
    m_server.close();
    for (auto& p : m_encoders) {
        if (p) {
            p->disconnect(this);
            p->kill();
            p->waitForFinished(2000);
            p->deleteLater();
        }
    }
    m_encoders.clear();
    for (auto& s : m_sockets) {
        if (s) {
            s->abort();
            s->deleteLater();
        }
    }
    m_sockets.clear();
}

QString TestMediaServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

void TestMediaServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.push_back(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
            if (*answered) {
                socket->readAll();
                return;
            }
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            *answered = true;
            ++m_requests;
            if (!hasRequiredHeaders(buffer->left(buffer->indexOf("\r\n\r\n")))) {
                ++m_refused;
                socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            respond(socket, requestLine.size() >= 2 ? requestLine[1] : QByteArray("/"));
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool TestMediaServer::hasRequiredHeaders(const QByteArray& head) const {
    const QList<QByteArray> lines = head.split('\n');
    for (const auto& [name, value] : m_required) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
            const qsizetype colon = line.indexOf(':');
            return colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0 &&
                   line.mid(colon + 1).trimmed() == value;
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

void TestMediaServer::respond(QTcpSocket* socket, const QByteArray& path) {
    const QString relative =
        QUrl::fromPercentEncoding(path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'))).mid(1);
    m_served << relative;
    if (relative == QLatin1String("live.ts")) {
        serveLive(socket);
        return;
    }
    const QString file = QDir(m_root).absoluteFilePath(relative);
    if (relative.contains(QLatin1String("..")) || !QFileInfo(file).isFile()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    serveFile(socket, file);
}

void TestMediaServer::serveFile(QTcpSocket* socket, const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray body = f.readAll();
    const QByteArray type = file.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                            : file.endsWith(QLatin1String(".ts")) ? "video/mp2t"
                                                                  : "application/octet-stream";
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    if (m_rate <= 0) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    // Paced: a slice every 50 ms.
    auto* pacer = new QTimer(socket);
    auto offset = std::make_shared<qint64>(0);
    const qint64 slice = std::max<qint64>(1, m_rate / 20);
    connect(pacer, &QTimer::timeout, socket, [socket, pacer, body, offset, slice] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            pacer->stop();
            return;
        }
        socket->write(body.mid(*offset, slice));
        *offset += slice;
        if (*offset >= body.size()) {
            pacer->stop();
            socket->disconnectFromHost();
        }
    });
    pacer->start(50);
}

void TestMediaServer::serveLive(QTcpSocket* socket) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
    auto* encoder = new QProcess(this);
    m_encoders.push_back(encoder);
    encoder->setProcessChannelMode(QProcess::SeparateChannels);
    connect(encoder, &QProcess::readyReadStandardOutput, socket,
            [socket, encoder] { socket->write(encoder->readAllStandardOutput()); });
    connect(socket, &QObject::destroyed, encoder, [encoder] {
        // The socket is half gone while this runs, and waiting for the encoder delivers the
        // output it still had: none of it may reach the socket.
        QObject::disconnect(encoder, &QProcess::readyReadStandardOutput, nullptr, nullptr);
        encoder->kill();
        encoder->waitForFinished(2000);
        encoder->deleteLater();
    });
    // clang-format off
    encoder->start(QStringLiteral("ffmpeg"),
                   {"-hide_banner", "-loglevel", "error", "-re",
                    "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=440",
                    "-c:v", "mpeg2video", "-q:v", "6", "-g", "25", "-c:a", "mp2",
                    "-f", "mpegts", "pipe:1"});
    // clang-format on
}

} // namespace solvane::test
