#pragma once

#include "service/AccountHandlers.h"
#include "service/NotificationHandlers.h"
#include "service/ServiceContext.h"
#include "service/SyncHandlers.h"

#include <memory>

namespace solvane::server {

class Db;

// The service: what its areas share (ServiceContext) and the handlers of each
// area, which add their own routes.
class Service {
public:
    explicit Service(ServerConfig config);
    ~Service();

    // Creates the data folder, the key file and the schema.
    bool init(QString* error);
    void registerRoutes(Router& router);

    const ServerConfig& config() const { return m_ctx.config; }
    ImportManager& imports() { return *m_ctx.imports; }
    bool initialized() const { return m_ctx.imports != nullptr; }
    RateLimiter& limits() { return m_ctx.limits; }
    const QString& dbPath() const { return m_ctx.dbPath(); }

    // Operator command: posts a notification to one account or, with an empty
    // uuid, to everyone. Returns its id, or -1 when the account is unknown.
    // `accountUuid` may also name one of the account's devices.
    qint64 postNotification(const QString& accountUuid, const QString& type, const QString& title,
                            const QString& body);
    // Operator command: the accounts with their devices and profiles, for choosing
    // whom to notify.
    QJsonArray listAccounts();

private:
    // Profiles
    Response listProfiles(Request& req);
    Response validateProfile(Request& req);
    Response createProfile(Request& req);
    Response refreshProfile(Request& req);
    Response updateProfile(Request& req);
    Response setDefaultProfile(Request& req);
    Response deleteProfile(Request& req);

    // Catalogue
    Response categories(Request& req);
    Response page(Request& req, int kind);
    Response resolveStream(Request& req);
    Response seriesDetail(Request& req);
    Response favorites(Request& req);
    Response continueWatching(Request& req);
    Response recentlyPlayed(Request& req);

    // Programme guide (ServiceGuide.cpp)
    Response guideNowNext(Request& req);
    Response guideRange(Request& req);

    // Pairing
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
                     QString* password, QString* m3uUrl);
    void probeSource(const QString& type, const QString& serverUrl, const QString& username,
                     const QString& password, const QString& m3uUrl, QJsonObject* facts);

    // Abuse limits and quotas (ServiceLimits.cpp).
    QString clientAddress(const Request& req) const { return m_ctx.clientAddress(req); }
    void rateLimit(const QString& key, int perMinute) { m_ctx.rateLimit(key, perMinute); }
    void checkImportAllowed(Db& db, const Request& req, bool newProfile);
    Router::Handler pairingGuard(Router::Handler handler);

    ServiceContext m_ctx;
    ServerConfig& m_config = m_ctx.config;
    RateLimiter& m_limits = m_ctx.limits;
    Secrets& m_secrets = m_ctx.secrets;
    std::unique_ptr<ImportManager>& m_imports = m_ctx.imports;
    AccountHandlers m_accounts{m_ctx};
    NotificationHandlers m_notifications{m_ctx};
    SyncHandlers m_sync{m_ctx};
};

} // namespace solvane::server
