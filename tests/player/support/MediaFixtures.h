#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>

class QProcess;
class QTcpSocket;
class QTimer;

namespace solvane::test {

// Media made with ffmpeg at run time; each returns false (and logs ffmpeg's output) on failure.
namespace media {
bool ffmpegAvailable();
// A short clip (testsrc2 picture) with two audio tracks ("eng"; "Commentary") and one subtitle track.
bool makeClipWithTracks(const QString& path, int seconds = 6);
// A VOD HLS stream: `dir`/index.m3u8 and two-second segments.
bool makeHls(const QString& dir, int seconds, const QString& size = QStringLiteral("320x240"));
// Total size of the files in `dir`.
qint64 directorySize(const QString& dir);
} // namespace media

// A tiny HTTP server on 127.0.0.1 for player tests. It serves the files of one folder, and at
// "/live.ts" an endless MPEG-TS stream that ffmpeg encodes in real time. It can be stopped
// (every connection dropped at once, as when a server dies) and started again on the same
// port, and it stops by itself after its lifetime.
class TestMediaServer : public QObject {
    Q_OBJECT
public:
    explicit TestMediaServer(QString root, std::chrono::milliseconds lifetime = std::chrono::minutes(3),
                             QObject* parent = nullptr);
    ~TestMediaServer() override;

    bool start(quint16 port = 0);
    void stop();
    bool isRunning() const { return m_server.isListening(); }
    quint16 port() const { return m_port; }
    QString url(const QString& path) const;

    // Limits how fast files are sent (0: as fast as possible), so players cannot read far ahead.
    void setBytesPerSecond(qint64 rate) { m_rate = rate; }
    int requests() const { return m_requests; }
    // From now on, requests without every one of these headers (name in any case, the exact
    // value) are refused with 403, as sources that check their clients do.
    void requireHeaders(QList<QPair<QByteArray, QByteArray>> headers) { m_required = std::move(headers); }
    int refused() const { return m_refused; }
    // The paths of the requests answered, decoded.
    const QStringList& served() const { return m_served; }

private:
    void onNewConnection();
    void respond(QTcpSocket* socket, const QByteArray& path);
    bool hasRequiredHeaders(const QByteArray& head) const;
    void serveLive(QTcpSocket* socket);
    void serveFile(QTcpSocket* socket, const QString& file);

    QString m_root;
    QTcpServer m_server;
    quint16 m_port = 0;
    qint64 m_rate = 0;
    int m_requests = 0;
    int m_refused = 0;
    QList<QPair<QByteArray, QByteArray>> m_required;
    QStringList m_served;
    QTimer* m_lifetime = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<QPointer<QProcess>> m_encoders;
};

} // namespace solvane::test
