// solvane-server: the Solvane service for one machine or a small group.
//
//   solvane-server [--listen 127.0.0.1:8787] [--data-dir DIR] [--config FILE] ...
//   solvane-server notify --title T --body B [--type update] [--account UUID]
//   solvane-server accounts        (accounts with their devices, for notify --account)

#include "config/ServerConfig.h"
#include "service/ServerApp.h"
#include "store/Db.h"
#include "util/Shutdown.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace solvane::server;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char* argv[]) {
    // Everything the server creates (database, key, temporary playlists) is the
    // owner's only.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("solvane-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SOLVANE_SERVER_VERSION));
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-ddThh:mm:ss.zzz} %{if-warning}W %{endif}%{if-critical}E %{endif}"
                       "%{category}: %{message}"));
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.*.info=true"));

    ServerConfig config;
    QString command, error;
    QStringList rest;
    QVariantMap options;
    if (!parseCommandLine(app.arguments(), &config, &command, &rest, &options, &error)) {
        std::fprintf(stderr, "solvane-server: %s\n", qPrintable(error));
        return 1;
    }
    if (command == QLatin1String("help")) {
        std::fputs(qPrintable(error), stdout);
        return 0;
    }
    if (command == QLatin1String("version")) {
        std::printf("solvane-server %s\n", SOLVANE_SERVER_VERSION);
        return 0;
    }

    if (command == QLatin1String("notify")) {
        Service service(config);
        if (!service.init(&error)) {
            std::fprintf(stderr, "solvane-server: %s\n", qPrintable(error));
            return 1;
        }
        const QString title = options.value(QStringLiteral("title")).toString();
        if (title.isEmpty()) {
            std::fprintf(stderr, "solvane-server notify: --title is required\n");
            return 2;
        }
        const qint64 id = service.postNotification(options.value(QStringLiteral("account")).toString(),
                                                   options.value(QStringLiteral("type")).toString(), title,
                                                   options.value(QStringLiteral("body")).toString());
        Db::closeThreadConnections();
        if (id < 0) {
            std::fprintf(stderr, "solvane-server notify: no account or device with this uuid\n");
            return 1;
        }
        std::printf("notification %lld posted\n", static_cast<long long>(id));
        return 0;
    }
    if (command == QLatin1String("accounts")) {
        Service service(config);
        if (!service.init(&error)) {
            std::fprintf(stderr, "solvane-server: %s\n", qPrintable(error));
            return 1;
        }
        const QJsonArray accounts = service.listAccounts();
        Db::closeThreadConnections();
        for (const QJsonValue& v : accounts) {
            const QJsonObject a = v.toObject();
            std::printf("%s  created %s  last seen %s  %d profile(s)  devices: %s\n",
                        qPrintable(a.value(QLatin1String("uuid")).toString()),
                        qPrintable(a.value(QLatin1String("created_at")).toString()),
                        qPrintable(a.value(QLatin1String("last_seen_at")).toString()),
                        a.value(QLatin1String("profiles")).toInt(),
                        qPrintable(a.value(QLatin1String("devices")).toString()));
        }
        return 0;
    }
    if (command != QLatin1String("serve")) {
        std::fprintf(stderr, "solvane-server: unknown command %s\n", qPrintable(command));
        return 2;
    }

    if (!config.listenAddress.isLoopback()) {
        qWarning("listening on %s: sources on private addresses are %s",
                 qPrintable(config.listenAddress.toString()),
                 config.privateSourcesAllowed() ? "allowed (allow_private_sources)" : "refused");
    }
    ServerApp server(config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "solvane-server: %s\n", qPrintable(error));
        return 1;
    }
    qInfo("solvane-server %s listening on %s (data in %s)", SOLVANE_SERVER_VERSION,
          qPrintable(server.baseUrl()), qPrintable(server.service().config().dataDir));

    // Stop cleanly on SIGINT/SIGTERM so imports and the database close properly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&] {
            char c;
            [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
            qInfo("stopping");
            // Slow work (fetches waiting on a source) gives up now; whatever still
            // runs after the deadline is left, as if the process had been killed:
            // every committed write is in the database already, nothing half-done is.
            shutdown::request();
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(4500));
                std::fputs("solvane-server: stopping took too long; leaving now\n", stderr);
                ::_exit(0);
            }).detach();
            QCoreApplication::quit();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = app.exec();
    server.stop();
    Db::closeThreadConnections();
    return rc;
}
