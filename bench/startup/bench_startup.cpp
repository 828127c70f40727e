// Start-up: from spawning the process (dynamic loading included) to its first swapped
// frame, for the client and for a bare Qt Quick window built the same way, alternated in
// one run after a warm-up so both find the same caches.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_startup [rounds] [client binary]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the program says "first frame", or -1.
double timeToFirstFrame(const QString& program, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray output;
    double ms = -1;
    while (timer.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAll();
        if (output.contains("first frame")) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (ms < 0) {
        std::fprintf(stderr, "%s showed no frame:\n%s\n", qPrintable(program), output.constData());
    }
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString client = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SOLVANE_CLIENT_BINARY);
    const QString bare =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare_window");

    // The client runs in private folders, with no keyring and a service that is not there:
    // the first frame must not wait for any of them.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    }
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("solvane.startup.info=true"));

    for (int i = 0; i < 2; ++i) { // warm the page cache and the client's first-run files
        timeToFirstFrame(client, environment);
        timeToFirstFrame(bare, environment);
    }
    std::vector<double> clientMs, bareMs;
    for (int i = 0; i < rounds; ++i) {
        const double c = timeToFirstFrame(client, environment);
        const double b = timeToFirstFrame(bare, environment);
        if (c > 0 && b > 0) {
            clientMs.push_back(c);
            bareMs.push_back(b);
        }
    }
    const double c = median(clientMs), b = median(bareMs);
    std::printf(
        "start-up to first frame, median of %zu: client %.0f ms, bare Qt Quick window %.0f ms, ratio %.2f\n",
        clientMs.size(), c, b, b > 0 ? c / b : 0.0);
    std::printf("  client: min %.0f max %.0f ms; bare: min %.0f max %.0f ms\n",
                clientMs.empty() ? -1 : *std::min_element(clientMs.begin(), clientMs.end()),
                clientMs.empty() ? -1 : *std::max_element(clientMs.begin(), clientMs.end()),
                bareMs.empty() ? -1 : *std::min_element(bareMs.begin(), bareMs.end()),
                bareMs.empty() ? -1 : *std::max_element(bareMs.begin(), bareMs.end()));
    return 0;
}
