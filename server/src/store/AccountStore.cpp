#include "store/AccountStore.h"

#include "store/Db.h"
#include "store/RawStatement.h"

namespace solvane::server {

namespace {

constexpr Sql kCallerByToken{
    "SELECT d.id, d.uuid, d.account_id, t.kind FROM tokens t JOIN devices d ON d.id=t.device_id "
    "WHERE t.hash=?",
    "SELECT d.id, d.uuid, d.account_id, t.kind FROM tokens t JOIN devices d ON d.id=t.device_id "
    "WHERE t.hash=$1"};

constexpr Sql kAddToken{"INSERT INTO tokens(hash, device_id, kind, created_at) VALUES(?,?,?,?)",
                        "INSERT INTO tokens(hash, device_id, kind, created_at) VALUES($1,$2,$3,$4)"};

constexpr Sql kDeleteToken{"DELETE FROM tokens WHERE hash=?", "DELETE FROM tokens WHERE hash=$1"};

constexpr Sql kCreateAccount{"INSERT INTO accounts(uuid, created_at) VALUES(?,?)",
                             "INSERT INTO accounts(uuid, created_at) VALUES($1,$2) RETURNING id"};

constexpr Sql kAccountByUuid{"SELECT id FROM accounts WHERE uuid=?", "SELECT id FROM accounts WHERE uuid=$1"};

constexpr Sql kAccountByDevice{"SELECT account_id FROM devices WHERE uuid=?",
                               "SELECT account_id FROM devices WHERE uuid=$1"};

#define SV_ACCOUNT_SUMMARY(devices)                                                                          \
    "SELECT a.uuid, a.created_at, "                                                                          \
    "(SELECT count(*) FROM profiles p WHERE p.account_id=a.id AND p.status!='deleted'), "                    \
    "(SELECT max(d.last_seen_at) FROM devices d WHERE d.account_id=a.id), "                                  \
    "(SELECT " devices " FROM devices d WHERE d.account_id=a.id) "                                           \
    "FROM accounts a ORDER BY a.id"
constexpr Sql kAccounts{
    SV_ACCOUNT_SUMMARY("group_concat(coalesce(nullif(d.name, ''), '?') || ' (' || d.uuid || ')', ', ')"),
    SV_ACCOUNT_SUMMARY("string_agg(coalesce(nullif(d.name, ''), '?') || ' (' || d.uuid || ')', ', ')")};
#undef SV_ACCOUNT_SUMMARY

constexpr Sql kCreateDevice{
    "INSERT INTO devices(uuid, account_id, install_id, name, platform, model, os_version, app_version, "
    "build, "
    "created_at, last_seen_at) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
    "INSERT INTO devices(uuid, account_id, install_id, name, platform, model, os_version, app_version, "
    "build, "
    "created_at, last_seen_at) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11) RETURNING id"};

constexpr Sql kInstallIdOf{"SELECT install_id FROM devices WHERE id=?",
                           "SELECT install_id FROM devices WHERE id=$1"};

constexpr Sql kUpdateDevice{
    "UPDATE devices SET name=?, platform=?, model=?, os_version=?, app_version=?, build=?, last_seen_at=? "
    "WHERE id=?",
    "UPDATE devices SET name=$1, platform=$2, model=$3, os_version=$4, app_version=$5, build=$6, "
    "last_seen_at=$7 WHERE id=$8"};

#define SV_DEVICE_COLUMNS "id, uuid, name, platform, model, os_version, app_version, created_at, last_seen_at"
constexpr Sql kDevicesOf{"SELECT " SV_DEVICE_COLUMNS " FROM devices WHERE account_id=? ORDER BY id",
                         "SELECT " SV_DEVICE_COLUMNS " FROM devices WHERE account_id=$1 ORDER BY id"};
constexpr Sql kDevice{"SELECT " SV_DEVICE_COLUMNS " FROM devices WHERE id=?",
                      "SELECT " SV_DEVICE_COLUMNS " FROM devices WHERE id=$1"};
#undef SV_DEVICE_COLUMNS

constexpr Sql kFacts{
    "SELECT install_id, name, platform, model, os_version, app_version, build FROM devices WHERE id=?",
    "SELECT install_id, name, platform, model, os_version, app_version, build FROM devices WHERE id=$1"};

constexpr Sql kDeviceOf{"SELECT id FROM devices WHERE uuid=? AND account_id=?",
                        "SELECT id FROM devices WHERE uuid=$1 AND account_id=$2"};

constexpr Sql kDeleteDeviceTokens{"DELETE FROM tokens WHERE device_id=?",
                                  "DELETE FROM tokens WHERE device_id=$1"};
constexpr Sql kDeleteDevicePairings{"DELETE FROM pairings WHERE tv_device_id=?",
                                    "DELETE FROM pairings WHERE tv_device_id=$1"};
constexpr Sql kDeleteDevice{"DELETE FROM devices WHERE id=?", "DELETE FROM devices WHERE id=$1"};

DeviceRow deviceFrom(const Query& q) {
    enum { Id, Uuid, Name, Platform, Model, OsVersion, AppVersion, CreatedAt, LastSeenAt };
    DeviceRow d;
    d.id = q.value(Id).toLongLong();
    d.uuid = q.value(Uuid).toString();
    d.name = q.value(Name).toString();
    d.platform = q.value(Platform).toString();
    d.model = q.value(Model).toString();
    d.osVersion = q.value(OsVersion).toString();
    d.appVersion = q.value(AppVersion).toString();
    d.createdAt = q.value(CreatedAt).toString();
    d.lastSeenAt = q.value(LastSeenAt).toString();
    return d;
}

std::optional<qint64> optionalId(const QVariant& v) {
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

} // namespace

std::optional<Caller> AccountStore::callerByTokenHash(const QByteArray& hash) {
    // Every request comes here first: the raw statement skips QVariant traffic.
    enum { DeviceId, DeviceUuid, AccountId, Kind };
    RawStatement& q = m_db.raw(kCallerByToken);
    q.blob(1, hash);
    if (!q.step()) {
        return std::nullopt;
    }
    Caller c;
    c.deviceId = q.int64(DeviceId);
    c.deviceUuid = q.string(DeviceUuid);
    c.accountId = q.int64(AccountId);
    c.tokenKind = q.string(Kind);
    q.reset();
    return c;
}

void AccountStore::addToken(const QByteArray& hash, qint64 deviceId, const QString& kind) {
    m_db.run(kAddToken, {hash, deviceId, kind, nowIso()});
}

void AccountStore::deleteToken(const QByteArray& hash) {
    m_db.run(kDeleteToken, {hash});
}

qint64 AccountStore::createAccount(const QString& uuid) {
    return m_db.run(kCreateAccount, {uuid, nowIso()}).lastInsertId().toLongLong();
}

std::optional<qint64> AccountStore::accountByUuidOrDevice(const QString& uuid) {
    if (auto id = optionalId(m_db.scalar(kAccountByUuid, {uuid}))) {
        return id;
    }
    return optionalId(m_db.scalar(kAccountByDevice, {uuid}));
}

QList<AccountSummary> AccountStore::accounts() {
    enum { Uuid, CreatedAt, Profiles, LastSeenAt, Devices };
    Query& q = m_db.run(kAccounts);
    QList<AccountSummary> out;
    while (q.next()) {
        out.append(AccountSummary{q.value(Uuid).toString(), q.value(CreatedAt).toString(),
                                  q.value(Profiles).toInt(), q.value(LastSeenAt).toString(),
                                  q.value(Devices).toString()});
    }
    q.finish();
    return out;
}

qint64 AccountStore::createDevice(qint64 accountId, const QString& uuid, const DeviceFacts& f) {
    const QString now = nowIso();
    return m_db
        .run(kCreateDevice, {uuid, accountId, f.installId, f.name, f.platform, f.model, f.osVersion,
                             f.appVersion, f.build, now, now})
        .lastInsertId()
        .toLongLong();
}

QString AccountStore::installIdOf(qint64 deviceId) {
    return m_db.scalar(kInstallIdOf, {deviceId}).toString();
}

void AccountStore::updateDevice(qint64 deviceId, const DeviceFacts& f) {
    m_db.run(kUpdateDevice,
             {f.name, f.platform, f.model, f.osVersion, f.appVersion, f.build, nowIso(), deviceId});
}

QList<DeviceRow> AccountStore::devicesOf(qint64 accountId) {
    Query& q = m_db.run(kDevicesOf, {accountId});
    QList<DeviceRow> out;
    while (q.next()) {
        out.append(deviceFrom(q));
    }
    q.finish();
    return out;
}

std::optional<DeviceRow> AccountStore::device(qint64 deviceId) {
    Query& q = m_db.run(kDevice, {deviceId});
    std::optional<DeviceRow> out;
    if (q.next()) {
        out = deviceFrom(q);
    }
    q.finish();
    return out;
}

std::optional<DeviceFacts> AccountStore::facts(qint64 deviceId) {
    enum { InstallId, Name, Platform, Model, OsVersion, AppVersion, Build };
    Query& q = m_db.run(kFacts, {deviceId});
    std::optional<DeviceFacts> out;
    if (q.next()) {
        out = DeviceFacts{q.value(InstallId).toString(), q.value(Name).toString(),
                          q.value(Platform).toString(),  q.value(Model).toString(),
                          q.value(OsVersion).toString(), q.value(AppVersion).toString(),
                          q.value(Build).toLongLong()};
    }
    q.finish();
    return out;
}

std::optional<qint64> AccountStore::deviceOf(const QString& uuid, qint64 accountId) {
    return optionalId(m_db.scalar(kDeviceOf, {uuid, accountId}));
}

void AccountStore::removeDevice(qint64 deviceId) {
    m_db.run(kDeleteDeviceTokens, {deviceId});
    m_db.run(kDeleteDevicePairings, {deviceId});
    m_db.run(kDeleteDevice, {deviceId});
}

} // namespace solvane::server
