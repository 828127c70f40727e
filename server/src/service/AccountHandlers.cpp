#include "service/AccountHandlers.h"

#include "store/AccountStore.h"
#include "store/Db.h"
#include "util/Json.h"

namespace solvane::server {

void AccountHandlers::addRoutes(Router& r) {
    r.add("POST", QStringLiteral("/devices/register"), bindHandler(this, &AccountHandlers::registerDevice),
          false);
    r.add("POST", QStringLiteral("/auth/logout"), bindHandler(this, &AccountHandlers::logout));
    r.add("GET", QStringLiteral("/config"), bindHandler(this, &AccountHandlers::remoteConfig));
    r.add("GET", QStringLiteral("/app/version"), bindHandler(this, &AccountHandlers::appVersion));
    r.add("GET", QStringLiteral("/devices"), bindHandler(this, &AccountHandlers::listDevices));
    r.add("DELETE", QStringLiteral("/devices/:uuid"), bindHandler(this, &AccountHandlers::revokeDevice));
}

bool AccountHandlers::authenticate(Request& req) {
    const QByteArray auth = req.header("Authorization");
    if (auth.size() < 8 || qstrnicmp(auth.constData(), "Bearer ", 7) != 0) {
        return false;
    }
    const QByteArray token = auth.mid(7).trimmed();
    if (token.isEmpty() || token.size() > 512) {
        return false;
    }
    Db db(m_ctx.dbPath());
    std::optional<Caller> caller = AccountStore(db).callerByTokenHash(Secrets::hashToken(token));
    if (!caller) {
        return false;
    }
    req.caller = std::move(*caller);
    return true;
}

namespace {

QString boundedText(const QJsonObject& o, const char* key, int max) {
    return json::text(o.value(QLatin1String(key))).trimmed().left(max);
}

} // namespace

Response AccountHandlers::registerDevice(Request& req) {
    const QJsonObject body = req.jsonBody();
    DeviceFacts facts;
    facts.installId = boundedText(body, "install_id", 200);
    if (facts.installId.isEmpty()) {
        throw errors::validation(QStringLiteral("An install id is required."),
                                 {{QStringLiteral("install_id"), QStringLiteral("required")}});
    }
    facts.name = boundedText(body, "name", 200);
    facts.platform = boundedText(body, "platform", 50);
    facts.model = boundedText(body, "model", 200);
    facts.osVersion = boundedText(body, "os_version", 200);
    facts.appVersion = boundedText(body, "app_version", 50);
    facts.build = json::integer(body.value(QLatin1String("build")), 0);

    // A caller that already holds a valid token may re-register its own device;
    // anyone else gets a new device, whatever install id they send.
    const bool authed = authenticate(req);
    if (!authed) {
        m_ctx.rateLimit(QStringLiteral("register:") + m_ctx.clientAddress(req),
                        m_ctx.config.registrationsPerMinute);
    }
    Db db(m_ctx.dbPath());
    AccountStore store(db);
    Transaction tx(db);
    qint64 deviceId = 0;
    QString deviceUuid;
    bool isNew = true;
    if (authed && store.installIdOf(req.caller.deviceId) == facts.installId) {
        deviceId = req.caller.deviceId;
        deviceUuid = req.caller.deviceUuid;
        isNew = false;
        store.updateDevice(deviceId, facts);
    }
    if (isNew) {
        qint64 accountId = authed ? req.caller.accountId : 0;
        if (!accountId) {
            accountId = store.createAccount(Secrets::newUuid());
        }
        deviceUuid = Secrets::newUuid();
        deviceId = store.createDevice(accountId, deviceUuid, facts);
    }
    // A new device token; only its hash is kept.
    const QString token = Secrets::newToken();
    store.addToken(Secrets::hashToken(token.toLatin1()), deviceId, QStringLiteral("device"));
    tx.commit();
    Response r = ok(QJsonObject{{QStringLiteral("device_uuid"), deviceUuid},
                                {QStringLiteral("device_token"), token},
                                {QStringLiteral("is_new"), isNew}});
    r.status = isNew ? 201 : 200;
    return r;
}

Response AccountHandlers::logout(Request& req) {
    // Account tokens end here; a device token stays, so the device remains registered.
    if (req.caller.tokenKind == QLatin1String("account")) {
        const QByteArray token = req.header("Authorization").mid(7).trimmed();
        Db db(m_ctx.dbPath());
        AccountStore(db).deleteToken(Secrets::hashToken(token));
    }
    return ok(QJsonObject{{QStringLiteral("signed_out"), true}});
}

Response AccountHandlers::remoteConfig(Request&) {
    const ServerConfig& c = m_ctx.config;
    QJsonObject maintenance{{QStringLiteral("enabled"), c.maintenance}};
    if (!c.maintenanceMessage.isEmpty()) {
        maintenance.insert(QStringLiteral("message"), c.maintenanceMessage);
    }
    return ok(QJsonObject{
        {QStringLiteral("maintenance"), maintenance},
        {QStringLiteral("api_version"), QStringLiteral("v2")},
        {QStringLiteral("server_version"), QStringLiteral(SOLVANE_SERVER_VERSION)},
        {QStringLiteral("page_size"), c.pageSize},
        {QStringLiteral("pairing_url"), c.effectivePublicUrl() + QStringLiteral("/pair")},
        {QStringLiteral("support_url"), c.effectivePublicUrl() + QStringLiteral("/support")},
        {QStringLiteral("terms_url"), c.effectivePublicUrl() + QStringLiteral("/terms")},
        {QStringLiteral("privacy_url"), c.effectivePublicUrl() + QStringLiteral("/privacy")},
        {QStringLiteral("features"), QJsonObject{{QStringLiteral("pairing"), true},
                                                 {QStringLiteral("notifications"), true},
                                                 {QStringLiteral("search"), true}}},
    });
}

Response AccountHandlers::appVersion(Request& req) {
    const ServerConfig& c = m_ctx.config;
    bool ok1 = false;
    const qint64 build = req.queryValue(QStringLiteral("build")).trimmed().toLongLong(&ok1);
    const qint64 b = ok1 ? build : 0;
    const bool available = b < c.latestBuild;
    const bool mandatory = available && b < c.minimumBuild;
    return ok(QJsonObject{
        {QStringLiteral("platform"), req.queryValue(QStringLiteral("platform"))},
        {QStringLiteral("latest_version"), c.latestVersion},
        {QStringLiteral("latest_build"), c.latestBuild},
        {QStringLiteral("minimum_build"), c.minimumBuild},
        {QStringLiteral("download_url"), json::orNull(c.downloadUrl)},
        {QStringLiteral("store_url"), json::orNull(c.storeUrl)},
        {QStringLiteral("release_notes"), json::orNull(c.releaseNotes)},
        {QStringLiteral("update_available"), available},
        {QStringLiteral("mandatory"), mandatory},
    });
}

Response AccountHandlers::listDevices(Request& req) {
    Db db(m_ctx.dbPath());
    QJsonArray out;
    for (const DeviceRow& d : AccountStore(db).devicesOf(req.caller.accountId)) {
        out.append(QJsonObject{{QStringLiteral("uuid"), d.uuid},
                               {QStringLiteral("name"), d.name},
                               {QStringLiteral("platform"), d.platform},
                               {QStringLiteral("model"), d.model},
                               {QStringLiteral("os_version"), d.osVersion},
                               {QStringLiteral("app_version"), d.appVersion},
                               {QStringLiteral("created_at"), d.createdAt},
                               {QStringLiteral("last_seen_at"), d.lastSeenAt},
                               {QStringLiteral("current"), d.id == req.caller.deviceId}});
    }
    return ok(out);
}

// Removes a device of the caller's account with all its tokens; the next
// request with one of them is refused (tokens are checked on every request).
Response AccountHandlers::revokeDevice(Request& req) {
    Db db(m_ctx.dbPath());
    AccountStore store(db);
    Transaction tx(db);
    const std::optional<qint64> id = store.deviceOf(req.params.value(0), req.caller.accountId);
    if (!id) {
        throw errors::notFound(QStringLiteral("This device does not exist."));
    }
    store.removeDevice(*id);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("uuid"), req.params.value(0)}, {QStringLiteral("revoked"), true}});
}

QJsonArray AccountHandlers::listAccounts() {
    Db db(m_ctx.dbPath());
    QJsonArray out;
    for (const AccountSummary& a : AccountStore(db).accounts()) {
        out.append(QJsonObject{{QStringLiteral("uuid"), a.uuid},
                               {QStringLiteral("created_at"), a.createdAt},
                               {QStringLiteral("profiles"), a.profiles},
                               {QStringLiteral("last_seen_at"), a.lastSeenAt},
                               {QStringLiteral("devices"), a.devices}});
    }
    return out;
}

} // namespace solvane::server
