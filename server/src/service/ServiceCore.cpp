#include "service/Service.h"

#include "service/CatalogueSearch.h"
#include "store/Db.h"
#include "store/RawStatement.h"
#include "util/Json.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace solvane::server {

Service::Service(ServerConfig config) : m_config(std::move(config)) {
    m_config.finalize();
}

Service::~Service() {
    m_imports.reset();
}

bool Service::init(QString* error) {
    if (!Secrets::init()) {
        *error = QStringLiteral("libsodium could not be initialised");
        return false;
    }
    if (!QDir().mkpath(m_config.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_config.dataDir);
        return false;
    }
    // The folder holds the key and the database: the owner's only.
    QFile::setPermissions(m_config.dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(m_config.dataDir).isWritable()) {
        *error = QStringLiteral("the data folder %1 is not writable").arg(m_config.dataDir);
        return false;
    }
    // PostgreSQL keeps its own files; only an SQLite database lives in a file of ours.
    if (Db::backendOf(m_config.databasePath) == Backend::Sqlite) {
        const QString dbDir = QFileInfo(m_config.databasePath).absolutePath();
        if (!QDir().mkpath(dbDir)) {
            *error = QStringLiteral("cannot create the folder %1").arg(dbDir);
            return false;
        }
        // Created 0600 before SQLite opens it (its -wal and -shm files take the same mode).
        const int fd =
            ::open(QFile::encodeName(m_config.databasePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = QStringLiteral("cannot open the database %1: %2")
                         .arg(m_config.databasePath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ::close(fd);
        QFile::setPermissions(m_config.databasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!m_secrets.loadOrCreateKey(m_config.dataDir + QStringLiteral("/secret.key"), error)) {
        return false;
    }
    try {
        Db::migrate(m_config.databasePath);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (Db::backendOf(m_config.databasePath) == Backend::Postgres) {
        m_limits.useDatabase(m_config.databasePath);
    }
    CatalogueSearch::instance().setBudgetBytes(qint64(m_config.searchIndexMb) << 20);
    m_imports = std::make_unique<ImportManager>(m_config, m_secrets, m_config.databasePath);
    try {
        m_imports->recoverInterrupted();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Service::registerRoutes(Router& r) {
    r.setAuthenticator([this](Request& req) { return authenticate(req); });
    auto bind = [this](Response (Service::*fn)(Request&)) {
        return [this, fn](Request& req) { return (this->*fn)(req); };
    };

    r.add("POST", QStringLiteral("/devices/register"), bind(&Service::registerDevice), false);
    r.add("POST", QStringLiteral("/auth/logout"), bind(&Service::logout));
    r.add("GET", QStringLiteral("/config"), bind(&Service::remoteConfig));
    r.add("GET", QStringLiteral("/app/version"), bind(&Service::appVersion));
    r.add("GET", QStringLiteral("/devices"), bind(&Service::listDevices));
    r.add("DELETE", QStringLiteral("/devices/:uuid"), bind(&Service::revokeDevice));

    r.add("GET", QStringLiteral("/profiles"), bind(&Service::listProfiles));
    r.add("POST", QStringLiteral("/profiles"), bind(&Service::createProfile));
    // Waits on the source: runs on the HTTP layer's slow pool (see Router::add).
    r.add("POST", QStringLiteral("/profiles/validate"), bind(&Service::validateProfile), true, true);
    r.add("DELETE", QStringLiteral("/profiles/:uuid"), bind(&Service::deleteProfile));
    r.add("POST", QStringLiteral("/profiles/:uuid/refresh"), bind(&Service::refreshProfile));
    // Slow: a changed source is checked with its server before it is kept.
    r.add("PATCH", QStringLiteral("/profiles/:uuid"), bind(&Service::updateProfile), true, true);
    r.add("POST", QStringLiteral("/profiles/:uuid/set-default"), bind(&Service::setDefaultProfile));
    // A playlist file: the one request past the body limit; slow, as it is inflated and checked.
    r.add("POST", QStringLiteral("/profiles/files"), bind(&Service::uploadPlaylist), true, true);
    r.setBodyLimit("POST", QStringLiteral("/profiles/files"), m_config.maxUploadBytes);
    r.add("GET", QStringLiteral("/profiles/:uuid/guide-sources"), bind(&Service::guideSources));

    r.add("GET", QStringLiteral("/profiles/:uuid/categories"), bind(&Service::categories));
    r.add("GET", QStringLiteral("/profiles/:uuid/channels"), [this](Request& req) { return page(req, 0); });
    r.add("GET", QStringLiteral("/profiles/:uuid/movies"), [this](Request& req) { return page(req, 1); });
    r.add("GET", QStringLiteral("/profiles/:uuid/series"), [this](Request& req) { return page(req, 2); });
    r.add("GET", QStringLiteral("/profiles/:uuid/stream/:kind/:ref"), bind(&Service::resolveStream));
    r.add("GET", QStringLiteral("/profiles/:uuid/catchup/:ref"), bind(&Service::catchupStream));
    r.add("GET", QStringLiteral("/profiles/:uuid/favorites"), bind(&Service::favorites));
    r.add("GET", QStringLiteral("/profiles/:uuid/continue-watching"), bind(&Service::continueWatching));
    r.add("GET", QStringLiteral("/profiles/:uuid/recently-played"), bind(&Service::recentlyPlayed));
    r.add("GET", QStringLiteral("/profiles/:uuid/epg/now-next"), bind(&Service::guideNowNext));
    r.add("GET", QStringLiteral("/profiles/:uuid/epg"), bind(&Service::guideRange));
    r.add("GET", QStringLiteral("/series/:id"), bind(&Service::seriesDetail), true, true);

    r.add("POST", QStringLiteral("/sync"), bind(&Service::syncPush));
    r.add("GET", QStringLiteral("/sync"), bind(&Service::syncPull));

    r.add("GET", QStringLiteral("/notifications"), bind(&Service::notifications));
    r.add("GET", QStringLiteral("/notifications/unread-count"), bind(&Service::unreadNotifications));
    r.add("POST", QStringLiteral("/notifications/read-all"), bind(&Service::markAllNotificationsRead));
    r.add("POST", QStringLiteral("/notifications/:id/read"), bind(&Service::markNotificationRead));

    r.add("POST", QStringLiteral("/pairing/create"), bind(&Service::pairingCreate));
    // The TV asks after its own pairing only (another's is "not found" all the
    // same), so its polling is never counted or locked out.
    r.add("GET", QStringLiteral("/pairing/status"), bind(&Service::pairingStatus));
    r.add("POST", QStringLiteral("/pairing/approve"), pairingGuard(bind(&Service::pairingApprove)));
    r.add("POST", QStringLiteral("/pairing/complete"), pairingGuard(bind(&Service::pairingComplete)));

    // Pages on the public host, outside the API base (the router needs an API base for these).
    for (const char* page : {"support", "terms", "privacy"}) {
        const QString which = QString::fromLatin1(page);
        r.addPage("GET", QLatin1Char('/') + which,
                  [this, which](Request& req) { return operatorPage(req, which); });
    }
    r.addPage("GET", QStringLiteral("/pair"), pairingGuard(bind(&Service::pairPage)));
    r.addPage("GET", QStringLiteral("/pair/:token"), pairingGuard(bind(&Service::pairPage)));
}

bool Service::authenticate(Request& req) {
    const QByteArray auth = req.header("Authorization");
    if (auth.size() < 8 || qstrnicmp(auth.constData(), "Bearer ", 7) != 0) {
        return false;
    }
    const QByteArray token = auth.mid(7).trimmed();
    if (token.isEmpty() || token.size() > 512) {
        return false;
    }
    Db db(dbPath());
    RawStatement& q = db.raw("SELECT d.id, d.uuid, d.account_id, t.kind FROM tokens t "
                             "JOIN devices d ON d.id=t.device_id WHERE t.hash=?");
    const QByteArray hash = Secrets::hashToken(token);
    q.blob(1, hash);
    if (!q.step()) {
        return false;
    }
    req.caller.deviceId = q.int64(0);
    req.caller.deviceUuid = q.string(1);
    req.caller.accountId = q.int64(2);
    req.caller.tokenKind = q.string(3);
    q.reset();
    return true;
}

namespace {

QString boundedText(const QJsonObject& o, const char* key, int max) {
    return json::text(o.value(QLatin1String(key))).trimmed().left(max);
}

// A new device token for `deviceId`; only its hash is kept.
QString issueToken(Db& db, qint64 deviceId, const QString& kind = QStringLiteral("device")) {
    const QString token = Secrets::newToken();
    db.run(QStringLiteral("INSERT INTO tokens(hash, device_id, kind, created_at) VALUES(?,?,?,?)"),
           {Secrets::hashToken(token.toLatin1()), deviceId, kind, nowIso()});
    return token;
}

} // namespace

Response Service::registerDevice(Request& req) {
    const QJsonObject body = req.jsonBody();
    const QString installId = boundedText(body, "install_id", 200);
    if (installId.isEmpty()) {
        throw errors::validation(QStringLiteral("An install id is required."),
                                 {{QStringLiteral("install_id"), QStringLiteral("required")}});
    }
    const QString name = boundedText(body, "name", 200);
    const QString platform = boundedText(body, "platform", 50);
    const QString model = boundedText(body, "model", 200);
    const QString osVersion = boundedText(body, "os_version", 200);
    const QString appVersion = boundedText(body, "app_version", 50);
    const qint64 build = json::integer(body.value(QLatin1String("build")), 0);

    // A caller that already holds a valid token may re-register its own device;
    // anyone else gets a new device, whatever install id they send.
    const bool authed = authenticate(req);
    if (!authed) {
        rateLimit(QStringLiteral("register:") + clientAddress(req), m_config.registrationsPerMinute);
    }
    Db db(dbPath());
    Transaction tx(db);
    qint64 deviceId = 0;
    QString deviceUuid;
    bool isNew = true;
    if (authed) {
        const QString known =
            db.scalar(QStringLiteral("SELECT install_id FROM devices WHERE id=?"), {req.caller.deviceId})
                .toString();
        if (known == installId) {
            deviceId = req.caller.deviceId;
            deviceUuid = req.caller.deviceUuid;
            isNew = false;
            db.run(
                QStringLiteral("UPDATE devices SET name=?, platform=?, model=?, os_version=?, app_version=?, "
                               "build=?, last_seen_at=? WHERE id=?"),
                {name, platform, model, osVersion, appVersion, build, nowIso(), deviceId});
        }
    }
    if (isNew) {
        qint64 accountId = authed ? req.caller.accountId : 0;
        if (!accountId) {
            Query& a = db.run(QStringLiteral("INSERT INTO accounts(uuid, created_at) VALUES(?,?)"),
                              {Secrets::newUuid(), nowIso()});
            accountId = a.lastInsertId().toLongLong();
        }
        deviceUuid = Secrets::newUuid();
        Query& d =
            db.run(QStringLiteral(
                       "INSERT INTO devices(uuid, account_id, install_id, name, platform, model, os_version, "
                       "app_version, build, created_at, last_seen_at) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
                   {deviceUuid, accountId, installId, name, platform, model, osVersion, appVersion, build,
                    nowIso(), nowIso()});
        deviceId = d.lastInsertId().toLongLong();
    }
    const QString token = issueToken(db, deviceId);
    tx.commit();
    Response r = ok(QJsonObject{{QStringLiteral("device_uuid"), deviceUuid},
                                {QStringLiteral("device_token"), token},
                                {QStringLiteral("is_new"), isNew}});
    r.status = isNew ? 201 : 200;
    return r;
}

Response Service::logout(Request& req) {
    // Account tokens end here; a device token stays, so the device remains registered.
    if (req.caller.tokenKind == QLatin1String("account")) {
        const QByteArray token = req.header("Authorization").mid(7).trimmed();
        Db db(dbPath());
        db.run(QStringLiteral("DELETE FROM tokens WHERE hash=?"), {Secrets::hashToken(token)});
    }
    return ok(QJsonObject{{QStringLiteral("signed_out"), true}});
}

Response Service::remoteConfig(Request&) {
    QJsonObject maintenance{{QStringLiteral("enabled"), m_config.maintenance}};
    if (!m_config.maintenanceMessage.isEmpty()) {
        maintenance.insert(QStringLiteral("message"), m_config.maintenanceMessage);
    }
    return ok(QJsonObject{
        {QStringLiteral("maintenance"), maintenance},
        {QStringLiteral("api_version"), QStringLiteral("v2")},
        {QStringLiteral("server_version"), QStringLiteral(SOLVANE_SERVER_VERSION)},
        {QStringLiteral("page_size"), m_config.pageSize},
        {QStringLiteral("pairing_url"), m_config.effectivePublicUrl() + QStringLiteral("/pair")},
        {QStringLiteral("support_url"), m_config.effectivePublicUrl() + QStringLiteral("/support")},
        {QStringLiteral("terms_url"), m_config.effectivePublicUrl() + QStringLiteral("/terms")},
        {QStringLiteral("privacy_url"), m_config.effectivePublicUrl() + QStringLiteral("/privacy")},
        {QStringLiteral("features"), QJsonObject{{QStringLiteral("pairing"), true},
                                                 {QStringLiteral("notifications"), true},
                                                 {QStringLiteral("search"), true}}},
    });
}

Response Service::appVersion(Request& req) {
    bool ok1 = false;
    const qint64 build = req.queryValue(QStringLiteral("build")).trimmed().toLongLong(&ok1);
    const qint64 b = ok1 ? build : 0;
    const bool available = b < m_config.latestBuild;
    const bool mandatory = available && b < m_config.minimumBuild;
    return ok(QJsonObject{
        {QStringLiteral("platform"), req.queryValue(QStringLiteral("platform"))},
        {QStringLiteral("latest_version"), m_config.latestVersion},
        {QStringLiteral("latest_build"), m_config.latestBuild},
        {QStringLiteral("minimum_build"), m_config.minimumBuild},
        {QStringLiteral("download_url"), json::orNull(m_config.downloadUrl)},
        {QStringLiteral("store_url"), json::orNull(m_config.storeUrl)},
        {QStringLiteral("release_notes"), json::orNull(m_config.releaseNotes)},
        {QStringLiteral("update_available"), available},
        {QStringLiteral("mandatory"), mandatory},
    });
}

// Which notifications an account sees: its own, and the broadcasts posted since
// the account was made (a new user is not greeted by last year's announcements).
// Binds: the account id, twice.
#define SV_VISIBLE_NOTIFICATIONS                                                                             \
    "(n.account_id=? OR (n.account_id IS NULL AND n.created_at>=(SELECT created_at FROM accounts WHERE "     \
    "id=?)))"

namespace {

qint64 unreadCount(Db& db, qint64 accountId) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM notifications n WHERE " SV_VISIBLE_NOTIFICATIONS
                               " AND NOT EXISTS (SELECT 1 FROM notification_reads r WHERE "
                               "r.notification_id=n.id AND r.account_id=?)"),
                {accountId, accountId, accountId})
        .toLongLong();
}

} // namespace

Response Service::notifications(Request& req) {
    Db db(dbPath());
    Query& q = db.run(
        QStringLiteral("SELECT n.id, n.type, n.title, n.body, n.created_at, r.read_at IS NOT NULL "
                       "FROM notifications n LEFT JOIN notification_reads r "
                       "ON r.notification_id=n.id AND r.account_id=? "
                       "WHERE " SV_VISIBLE_NOTIFICATIONS " ORDER BY n.created_at DESC, n.id DESC LIMIT 200"),
        {req.caller.accountId, req.caller.accountId, req.caller.accountId});
    QJsonArray out;
    while (q.next()) {
        out.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                               {QStringLiteral("type"), q.value(1).toString()},
                               {QStringLiteral("title"), q.value(2).toString()},
                               {QStringLiteral("body"), q.value(3).toString()},
                               {QStringLiteral("created_at"), q.value(4).toString()},
                               {QStringLiteral("read"), q.value(5).toBool()}});
    }
    q.finish();
    return ok(out, QJsonObject{{QStringLiteral("unread"), unreadCount(db, req.caller.accountId)}});
}

// For the bell of the home shell: the count alone.
Response Service::unreadNotifications(Request& req) {
    Db db(dbPath());
    return ok(QJsonObject{{QStringLiteral("unread"), unreadCount(db, req.caller.accountId)}});
}

Response Service::markNotificationRead(Request& req) {
    bool okId = false;
    const qint64 id = req.params.value(0).toLongLong(&okId);
    if (!okId) {
        throw errors::notFound(QStringLiteral("This notification does not exist."));
    }
    Db db(dbPath());
    const QVariant found = db.scalar(
        QStringLiteral("SELECT n.id FROM notifications n WHERE n.id=? AND " SV_VISIBLE_NOTIFICATIONS),
        {id, req.caller.accountId, req.caller.accountId});
    if (!found.isValid()) {
        throw errors::notFound(QStringLiteral("This notification does not exist."));
    }
    db.run(QStringLiteral("INSERT OR IGNORE INTO notification_reads(notification_id, account_id, read_at) "
                          "VALUES(?,?,?)"),
           {id, req.caller.accountId, nowIso()});
    return ok(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("read"), true}});
}

// "Mark all read" in one request, all or nothing.
Response Service::markAllNotificationsRead(Request& req) {
    Db db(dbPath());
    Transaction tx(db);
    Query& q = db.run(
        QStringLiteral("INSERT OR IGNORE INTO notification_reads(notification_id, account_id, read_at) "
                       "SELECT n.id, ?, ? FROM notifications n WHERE " SV_VISIBLE_NOTIFICATIONS),
        {req.caller.accountId, nowIso(), req.caller.accountId, req.caller.accountId});
    const int marked = q.numRowsAffected();
    q.finish();
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("marked"), marked}, {QStringLiteral("unread"), 0}});
}

qint64 Service::postNotification(const QString& accountUuid, const QString& type, const QString& title,
                                 const QString& body) {
    Db db(dbPath());
    QVariant accountId;
    if (!accountUuid.isEmpty()) {
        accountId = db.scalar(QStringLiteral("SELECT id FROM accounts WHERE uuid=?"), {accountUuid});
        if (!accountId.isValid()) {
            accountId =
                db.scalar(QStringLiteral("SELECT account_id FROM devices WHERE uuid=?"), {accountUuid});
        }
        if (!accountId.isValid()) {
            return -1;
        }
    }
    Query& q = db.run(
        QStringLiteral(
            "INSERT INTO notifications(account_id, type, title, body, created_at) VALUES(?,?,?,?,?)"),
        // A null QString would be bound as NULL.
        {accountId, type.isEmpty() ? QStringLiteral("info") : type,
         title.isNull() ? QStringLiteral("") : title, body.isNull() ? QStringLiteral("") : body, nowIso()});
    return q.lastInsertId().toLongLong();
}

QJsonArray Service::listAccounts() {
    Db db(dbPath());
    Query& q = db.run(QStringLiteral(
        "SELECT a.uuid, a.created_at, "
        "(SELECT count(*) FROM profiles p WHERE p.account_id=a.id AND p.status!='deleted'), "
        "(SELECT max(d.last_seen_at) FROM devices d WHERE d.account_id=a.id), "
        "(SELECT group_concat(coalesce(nullif(d.name, ''), '?') || ' (' || d.uuid || ')', ', ') "
        " FROM devices d WHERE d.account_id=a.id) "
        "FROM accounts a ORDER BY a.id"));
    QJsonArray out;
    while (q.next()) {
        out.append(QJsonObject{{QStringLiteral("uuid"), q.value(0).toString()},
                               {QStringLiteral("created_at"), q.value(1).toString()},
                               {QStringLiteral("profiles"), q.value(2).toInt()},
                               {QStringLiteral("last_seen_at"), q.value(3).toString()},
                               {QStringLiteral("devices"), q.value(4).toString()}});
    }
    q.finish();
    return out;
}

} // namespace solvane::server
