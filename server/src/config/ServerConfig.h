#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace solvane::server {

struct ServerConfig {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8787;
    QString dataDir;      // defaults to the user's data folder
    QString databasePath; // defaults to <dataDir>/solvane-server.sqlite
    QString publicUrl;    // base of pairing links; defaults to http://<listen>:<port>

    bool maintenance = false;
    QString maintenanceMessage;

    QString latestVersion = QStringLiteral("1.0.0");
    int latestBuild = 1;
    int minimumBuild = 1; // builds below this must update
    QString downloadUrl;
    QString storeUrl;
    QString releaseNotes;

    // Sources on loopback, private and other special addresses; refused unless
    // the operator allows them (whatever the listen address).
    int allowPrivateSources = -1;
    // Host header names accepted besides IP literals, "localhost" and the host of
    // public_url ("*": any). Protects a local server from DNS rebinding.
    QStringList allowedHosts;

    // Connections
    int maxConnections = 1024;         // lowered to fit the file limit
    int maxConnectionsPerAddress = 64; // 0: no limit (behind a reverse proxy)
    int idleTimeoutSeconds = 60;       // keep-alive connection without a request
    int headerTimeoutSeconds = 10;     // from first byte to end of headers
    int bodyTimeoutSeconds = 60;       // from end of headers to end of body
    int slowWorkers = 4;               // requests that wait on a source, in parallel
    int slowQueue = 32;                // further ones waiting; beyond: 503

    // Imports
    qint64 maxImportEntries = 1000000;
    int maxLineBytes = 64 * 1024;
    qint64 maxPanelBytes = qint64(256) << 20; // one Xtream answer
    int maxSeriesEpisodes = 5000;             // episodes kept and shown per series
    // Time one import may take, downloads included (its guide has a budget of its own).
    int importBudgetSeconds = 1800;
    int guideBudgetSeconds = 900;
    // Programme guides: one download (compressed or not; the XML it inflates to
    // may be four times that), and the programmes kept per profile.
    qint64 maxGuideBytes = qint64(1) << 30;
    qint64 maxGuideProgrammes = 3000000;

    // Abuse limits (per minute; 0: off) and quotas
    bool trustForwardedFor = false;    // client address from X-Forwarded-For (behind a proxy)
    int registrationsPerMinute = 30;   // per address
    int validationsPerMinute = 20;     // per account
    int importsPerMinute = 10;         // refreshes and new profiles, per account
    int pairingAttemptsPerMinute = 10; // wrong pairing codes/tokens, per address
    int maxProfilesPerAccount = 50;
    int maxImportsInFlightPerAccount = 2;
    qint64 maxSyncRowsPerAccount = 200000;
    // Applied operation ids and deletions are kept this long, then compacted.
    int syncHistoryDays = 30;
    int syncPageSize = 1000; // records per /sync pull and favourites page
    qint64 maxBodyBytes = 1 << 20;
    qint64 maxDownloadBytes = qint64(512) << 20;
    // A playlist file sent by a client, as sent (gzip inflates up to maxDownloadBytes).
    qint64 maxUploadBytes = qint64(64) << 20;
    int fetchIdleTimeoutMs = 30000;
    int fetchTotalTimeoutMs = 600000;

    int workers = 0; // 0: one per core, at least two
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
