// Measures a programme guide import the way a real server does it: a generated
// playlist of N channels whose header names a generated XMLTV guide (7 days,
// about 150 programmes per channel and day... by default 2,000 channels and
// about 300,000 programmes), written into a temporary folder and served on
// loopback, imported by a real solvane-server process. Prints the time until
// the guide is in, the server's peak memory and CPU, and the latency of the
// guide endpoints on the imported guide. Never fails on time.
// Usage: solvane-guide-bench [--channels N] [--days D] [--gzip] [--database postgres://...]
//                            [--huge-text MB]   (one title of that size: a hostile guide)

#include "store/Db.h"

#include "BenchKit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

namespace {

using solvane::bench::Http;
using solvane::bench::percentile;
using solvane::bench::processCpuMs;
using solvane::bench::processPeakKb;

QByteArray xmltvTime(qint64 secs) {
    // Written an hour ahead of UTC, as many guides are.
    return QDateTime::fromSecsSinceEpoch(secs + 3600, Qt::UTC)
               .toString(QStringLiteral("yyyyMMddHHmmss"))
               .toLatin1() +
           " +0100";
}

// Writes the guide to `path`; returns the number of programmes.
// With --huge-text MB, the first channel's first programme has a title that
// long (as a gzip bomb with --gzip: it packs a thousand to one).
int g_hugeTextMb = 0;

qint64 writeGuide(const QString& path, int channels, int days, qint64 now) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    out.reserve(8 << 20);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n";
    for (int c = 0; c < channels; ++c) {
        out += "<channel id=\"ch" + QByteArray::number(c) + ".bench\"><display-name>Channel " +
               QByteArray::number(c) + "</display-name></channel>\n";
    }
    const qint64 from = (now / 3600 - 12) * 3600;
    const qint64 to = from + qint64(days) * 86400 - 13 * 3600;
    static const int kMinutes[] = {30, 60, 90, 90};
    qint64 count = 0;
    if (g_hugeTextMb > 0) {
        out += "<programme start=\"" + xmltvTime(from) + "\" stop=\"" + xmltvTime(from + 60) +
               "\" channel=\"ch0.bench\"><title>";
        f.write(out);
        out.clear();
        const QByteArray chunk(1 << 20, 'x');
        for (int m = 0; m < g_hugeTextMb; ++m) {
            f.write(chunk);
        }
        out += "</title></programme>\n";
    }
    for (int c = 0; c < channels; ++c) {
        int k = c % 4;
        for (qint64 t = from; t < to; ++k) {
            const qint64 stop = t + kMinutes[k % 4] * 60;
            out += "<programme start=\"" + xmltvTime(t) + "\" stop=\"" + xmltvTime(stop) + "\" channel=\"ch" +
                   QByteArray::number(c) + ".bench\"><title lang=\"en\">Programme " + QByteArray::number(k) +
                   " on " + QByteArray::number(c) + "</title><desc lang=\"en\">Episode " +
                   QByteArray::number(k) + " of the show &amp; its guests, on channel " +
                   QByteArray::number(c) + ".</desc><category>Talk</category></programme>\n";
            ++count;
            t = stop;
            if (out.size() > (4 << 20)) {
                f.write(out);
                out.clear();
            }
        }
    }
    out += "</tv>\n";
    f.write(out);
    return count;
}

QByteArray gzipFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int channels = 2000;
    int days = 7;
    bool compressed = false;
    QString database;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--channels") && i + 1 < args.size()) {
            channels = args[++i].toInt();
        } else if (args[i] == QLatin1String("--days") && i + 1 < args.size()) {
            days = args[++i].toInt();
        } else if (args[i] == QLatin1String("--huge-text") && i + 1 < args.size()) {
            g_hugeTextMb = args[++i].toInt();
        } else if (args[i] == QLatin1String("--gzip")) {
            compressed = true;
        } else if (args[i] == QLatin1String("--database") && i + 1 < args.size()) {
            database = args[++i];
        }
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QTemporaryDir dir;
    const QString guidePath = dir.path() + QStringLiteral("/guide.xml");
    QElapsedTimer gen;
    gen.start();
    const qint64 programmes = writeGuide(guidePath, channels, days, now);
    QByteArray guide;
    {
        if (compressed) {
            guide = gzipFile(guidePath);
        } else {
            QFile f(guidePath);
            f.open(QIODevice::ReadOnly);
            guide = f.readAll();
        }
    }
    const qint64 xmlBytes = QFile(guidePath).size();
    QByteArray playlist = "#EXTM3U x-tvg-url=\"GUIDE\"\n";
    for (int c = 0; c < channels; ++c) {
        playlist += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(c) + ".bench\" group-title=\"G" +
                    QByteArray::number(c % 20) + "\",Channel " + QByteArray::number(c) +
                    "\nhttp://stream.example/live/" + QByteArray::number(c) + ".ts\n";
    }
    std::printf(
        "guide: %d channels x %d days, %lld programmes, XML %.1f MB%s (written in %.1f s)\n", channels, days,
        programmes, double(xmlBytes) / 1048576.0,
        compressed
            ? qPrintable(
                  QStringLiteral(", served gzip %1 MB").arg(double(guide.size()) / 1048576.0, 0, 'f', 1))
            : "",
        double(gen.elapsed()) / 1000.0);

    QThread fileThread;
    QHttpServer files;
    files.route(QStringLiteral("/list.m3u"),
                [&playlist] { return QHttpServerResponse("audio/x-mpegurl", playlist); });
    files.route(QStringLiteral("/guide"), [&guide] { return QHttpServerResponse("application/xml", guide); });
    const quint16 filePort = files.listen(QHostAddress::LocalHost, 0);
    playlist.replace("GUIDE", QStringLiteral("http://127.0.0.1:%1/guide").arg(filePort).toUtf8());
    files.moveToThread(&fileThread);
    fileThread.start();

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir data;
    QProcess server;
    QByteArray serverLog;
    QObject::connect(&server, &QProcess::readyReadStandardError, [&] {
        const QByteArray chunk = server.readAllStandardError();
        serverLog += chunk;
        std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    });
    server.start(
        QStringLiteral(SOLVANE_SERVER_BINARY),
        QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                    data.path(), QStringLiteral("--request-log"), QStringLiteral("false"),
                    QStringLiteral("--allow-private-sources"), QStringLiteral("true")} +
            (database.isEmpty() ? QStringList() : QStringList{QStringLiteral("--database"), database}));
    server.waitForStarted();
    for (int i = 0; i < 200; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100)) {
            break;
        }
        QThread::msleep(50);
    }
    Http http;
    http.base = QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port);
    http.token = http.call("POST", QStringLiteral("/devices/register"),
                           {{QStringLiteral("install_id"), QStringLiteral("bench")}})
                     .value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("device_token"))
                     .toString()
                     .toLatin1();
    const long idleKb = processPeakKb(server.processId());
    const double cpuBefore = processCpuMs(server.processId());
    QElapsedTimer t;
    t.start();
    const QString uuid =
        http.call("POST", QStringLiteral("/profiles"),
                  {{QStringLiteral("name"), QStringLiteral("bench")},
                   {QStringLiteral("type"), QStringLiteral("m3u_url")},
                   {QStringLiteral("m3u_url"), QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(filePort)},
                   {QStringLiteral("is_default"), true}})
            .value(QLatin1String("data"))
            .toObject()
            .value(QLatin1String("uuid"))
            .toString();
    const QString base = QStringLiteral("/profiles/") + uuid;
    // The channel references, in catalogue order.
    QStringList refs;
    double catalogueSecs = 0;
    for (;;) {
        const QJsonObject p = http.call("GET", QStringLiteral("/profiles"))
                                  .value(QLatin1String("data"))
                                  .toArray()
                                  .first()
                                  .toObject();
        const QString state =
            p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString();
        if (state == QLatin1String("done") || state == QLatin1String("failed")) {
            catalogueSecs = double(t.nsecsElapsed()) / 1e9;
            break;
        }
        QThread::msleep(20);
    }
    for (int page = 1; refs.size() < channels; ++page) {
        const QJsonArray items = http.call("GET", base + QStringLiteral("/channels?page=%1").arg(page))
                                     .value(QLatin1String("data"))
                                     .toArray();
        if (items.isEmpty()) {
            break;
        }
        for (const QJsonValue& v : items) {
            refs << v.toObject().value(QLatin1String("external_id")).toString();
        }
    }
    // The guide is in when the last channel has a programme on now (it is swapped in whole).
    double guideSecs = 0;
    for (;;) {
        const QJsonArray a = http.call("GET", base + QStringLiteral("/epg/now-next?channels=") + refs.last())
                                 .value(QLatin1String("data"))
                                 .toArray();
        if (!a.isEmpty() && a.first().toObject().value(QLatin1String("now")).isObject()) {
            guideSecs = double(t.nsecsElapsed()) / 1e9;
            break;
        }
        if (t.elapsed() > 900000) {
            std::printf("guide did not arrive\n");
            return 1;
        }
        QThread::msleep(50);
    }
    // The server logs the guide right after swapping it in.
    static const QRegularExpression logged(
        QStringLiteral("guide: (\\d+) programmes from \\d+ source\\(s\\) in (\\d+) ms"));
    QRegularExpressionMatch m;
    for (int i = 0; i < 100 && !(m = logged.match(QString::fromUtf8(serverLog))).hasMatch(); ++i) {
        server.waitForReadyRead(50);
    }
    const long peakKb = processPeakKb(server.processId());
    const double cpuMs = processCpuMs(server.processId()) - cpuBefore;
    std::printf("database: %s\n", database.isEmpty() ? "SQLite" : "PostgreSQL");
    std::printf(
        "import: catalogue done %.2f s, guide in %.2f s after create (server: %s programmes in %s ms, "
        "download, parse and swap); server CPU %.2f s\n",
        catalogueSecs, guideSecs, qPrintable(m.captured(1)), qPrintable(m.captured(2)), cpuMs / 1000.0);
    std::printf("server peak RSS %ld MB (idle %ld MB)\n", peakKb / 1024, idleKb / 1024);

    // The endpoints on the imported guide: now/next for 200 channels, 48 hours of 50.
    auto timeCalls = [&](const QString& label, int n, const std::function<QString(int)>& path) {
        std::vector<double> ms;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer r;
            r.start();
            http.call("GET", path(i));
            ms.push_back(double(r.nsecsElapsed()) / 1e6);
        }
        std::printf("%s: p50 %.1f ms, p99 %.1f ms (%d requests)\n", qPrintable(label), percentile(ms, 50),
                    percentile(ms, 99), n);
    };
    timeCalls(QStringLiteral("now-next, 200 channels"), 200, [&](int i) {
        return base + QStringLiteral("/epg/now-next?channels=") +
               refs.mid((i * 200) % qMax(1, int(refs.size()) - 200), 200).join(QLatin1Char(','));
    });
    const QString from = QDateTime::fromSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODate);
    const QString to = QDateTime::fromSecsSinceEpoch(now + 48 * 3600, Qt::UTC).toString(Qt::ISODate);
    timeCalls(QStringLiteral("range 48 h, 50 channels"), 100, [&](int i) {
        return base + QStringLiteral("/epg?channels=%1&from=%2&to=%3")
                          .arg(refs.mid((i * 50) % qMax(1, int(refs.size()) - 50), 50).join(QLatin1Char(',')),
                               from, to);
    });
    server.terminate();
    server.waitForFinished(10000);
    fileThread.quit();
    fileThread.wait();
    return 0;
}
