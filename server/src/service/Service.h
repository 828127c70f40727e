#pragma once

#include "config/ServerConfig.h"
#include "http/Http.h"
#include "http/Router.h"
#include "service/ImportManager.h"
#include "util/RateLimiter.h"
#include "util/Secrets.h"

#include <memory>

namespace solvane::server {

class Db;

// The service's endpoints. Handlers run on the HTTP worker threads; each one
// uses that thread's own database connection, so they share only the
// configuration, the secret key and the import manager (all thread-safe).
class Service {
public:
    explicit Service(ServerConfig config);
    ~Service();

    // Creates the data folder, the key file and the schema.
    bool init(QString* error);
    void registerRoutes(Router& router);

    const ServerConfig& config() const { return m_config; }
    ImportManager& imports() { return *m_imports; }
    bool initialized() const { return m_imports != nullptr; }
    RateLimiter& limits() { return m_limits; }
    const QString& dbPath() const { return m_config.databasePath; }

    // Operator command: posts a notification to one account or, with an empty
    // uuid, to everyone. Returns its id, or -1 when the account is unknown.
    // `accountUuid` may also name one of the account's devices.
    qint64 postNotification(const QString& accountUuid, const QString& type, const QString& title,
                            const QString& body);
    // Operator command: the accounts with their devices and profiles, for choosing
    // whom to notify.
    QJsonArray listAccounts();

private:
    bool authenticate(Request& req);

    // Devices, account, configuration
    Response registerDevice(Request& req);
    Response logout(Request& req);
    Response remoteConfig(Request& req);
    Response appVersion(Request& req);
    Response listDevices(Request& req);
    Response revokeDevice(Request& req);

    // Profiles
    Response listProfiles(Request& req);
    Response validateProfile(Request& req);
    Response createProfile(Request& req);
    Response refreshProfile(Request& req);
    Response updateProfile(Request& req);
    Response setDefaultProfile(Request& req);
    Response deleteProfile(Request& req);
    // Playlist files (ServiceUploads.cpp)
    Response uploadPlaylist(Request& req);
    // Programme guide sources (ServiceGuideSources.cpp)
    Response guideSources(Request& req);

    // Catalogue
    Response categories(Request& req);
    Response page(Request& req, int kind);
    Response resolveStream(Request& req);
    // A channel's archive (ServiceCatchup.cpp)
    Response catchupStream(Request& req);
    Response seriesDetail(Request& req);
    Response favorites(Request& req);
    Response continueWatching(Request& req);
    Response recentlyPlayed(Request& req);

    // Programme guide (ServiceGuide.cpp)
    Response guideNowNext(Request& req);
    Response guideRange(Request& req);

    // Sync
    Response syncPush(Request& req);
    Response syncPull(Request& req);

    // Notifications and pairing
    Response notifications(Request& req);
    Response unreadNotifications(Request& req);
    Response markNotificationRead(Request& req);
    Response markAllNotificationsRead(Request& req);
    Response pairingCreate(Request& req);
    Response pairingStatus(Request& req);
    Response pairingApprove(Request& req);
    Response pairingComplete(Request& req);

    // Web pages outside the API base
    Response operatorPage(Request& req, const QString& which);
    Response pairPage(Request& req);

    struct ProfileRef {
        qint64 id = 0;
        QString uuid;
        QString type;
        qint64 generation = 0; // bumps with every import
        qint64 counts[3] = {0, 0, 0};
    };
    // The caller's profile with this uuid; 404 for unknown and foreign ones alike.
    ProfileRef profileFor(Db& db, const Request& req, const QString& uuid);
    QJsonObject profileJson(Db& db, qint64 profileId);
    QJsonArray profilesOf(Db& db, qint64 accountId);
    void checkSource(const QJsonObject& body, QString* type, QString* serverUrl, QString* username,
                     QString* password, QString* m3uUrl, QString* fileId = nullptr);
    // An upload of the caller's that no profile has taken yet; 422 otherwise.
    void checkUpload(Db& db, const Request& req, const QString& fileId);
    // Gives the upload to the profile (in the caller's transaction); returns the uuids of
    // the files it replaces, to remove once that commits.
    QStringList attachUpload(Db& db, const Request& req, qint64 profileId, const QString& fileId);
    // The guide addresses of a request body ("guide_urls"), checked like a source's address.
    QStringList checkGuideUrls(const QJsonValue& value) const;
    void storeGuideUrls(Db& db, qint64 profileId, const QStringList& urls);
    // Per profile of the account (or the one profile): its guide addresses and what each
    // source gave at the last guide refresh.
    QHash<qint64, QJsonObject> guideStates(Db& db, qint64 accountId, qint64 profileId = 0);
    void probeSource(const QString& type, const QString& serverUrl, const QString& username,
                     const QString& password, const QString& m3uUrl, QJsonObject* facts);

    // Abuse limits and quotas (ServiceLimits.cpp).
    QString clientAddress(const Request& req) const;
    void rateLimit(const QString& key, int perMinute);
    void checkImportAllowed(Db& db, const Request& req, bool newProfile);
    void checkSyncQuota(Db& db, const Request& req);
    Router::Handler pairingGuard(Router::Handler handler);

    ServerConfig m_config;
    RateLimiter m_limits;
    Secrets m_secrets;
    std::unique_ptr<ImportManager> m_imports;
};

} // namespace solvane::server
