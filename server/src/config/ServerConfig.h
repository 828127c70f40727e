#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace solvane::server {

struct ServerConfig {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8787;
    QString dataDir;       // defaults to the user's data folder
    QString databasePath;  // defaults to <dataDir>/solvane-server.sqlite
    QString publicUrl;     // base of pairing links; defaults to http://<listen>:<port>

    bool maintenance = false;
    QString maintenanceMessage;

    QString latestVersion = QStringLiteral("1.0.0");
    int latestBuild = 1;
    int minimumBuild = 1;  // builds below this must update
    QString downloadUrl;
    QString storeUrl;
    QString releaseNotes;

    // Sources on loopback or private addresses. Unset means: allowed only while
    // the server itself listens on loopback.
    int allowPrivateSources = -1;
    qint64 maxBodyBytes = 1 << 20;
    qint64 maxDownloadBytes = qint64(512) << 20;
    int fetchIdleTimeoutMs = 30000;
    int fetchTotalTimeoutMs = 600000;

    int workers = 0;  // 0: one per core, at least two
    int pageSize = 50;
    int pairingTtlSeconds = 300;
    int seriesCacheSeconds = 6 * 3600;
    bool requestLog = true;
    // Memory for the in-memory name indexes that catalogue search scans; 0 turns
    // them off (search then asks SQLite's full-text index).
    int searchIndexMb = 256;

    // The operator's web pages on the public host: /support, /terms, /privacy.
    // Plain text; a blank line starts a paragraph, web and mail addresses become links.
    QString operatorName = QStringLiteral("Solvane");
    QString supportPage;
    QString termsPage;
    QString privacyPage;

    bool privateSourcesAllowed() const;
    bool listensOnLoopback() const;
    QString effectivePublicUrl() const;
    // Fills in the folder and database defaults.
    void finalize();

    // Reads a JSON object of the same settings (snake_case keys).
    bool loadFile(const QString& path, QString* error);
};

// Parses the command line. `command` receives the first positional word
// ("serve" when none); `rest` the positional words after it.
bool parseCommandLine(const QStringList& args, ServerConfig* config, QString* command, QStringList* rest,
                      QVariantMap* options, QString* error);

} // namespace solvane::server
