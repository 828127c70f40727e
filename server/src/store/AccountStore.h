#pragma once

#include "http/Http.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace solvane::server {

class Db;

// What a device says about itself when it registers.
struct DeviceFacts {
    QString installId;
    QString name;
    QString platform;
    QString model;
    QString osVersion;
    QString appVersion;
    qint64 build = 0;
};

struct DeviceRow {
    qint64 id = 0;
    QString uuid;
    QString name;
    QString platform;
    QString model;
    QString osVersion;
    QString appVersion;
    QString createdAt;
    QString lastSeenAt;
};

struct AccountSummary {
    QString uuid;
    QString createdAt;
    int profiles = 0;
    QString lastSeenAt;
    QString devices; // "name (uuid), ..."
};

// Accounts, their devices and the devices' tokens (kept as hashes only).
class AccountStore {
public:
    explicit AccountStore(Db& db) : m_db(db) {}

    // The device and account a token hash belongs to.
    std::optional<Caller> callerByTokenHash(const QByteArray& hash);
    void addToken(const QByteArray& hash, qint64 deviceId, const QString& kind);
    void deleteToken(const QByteArray& hash);

    qint64 createAccount(const QString& uuid);
    // The account's id by its uuid, or else by the uuid of one of its devices.
    std::optional<qint64> accountByUuidOrDevice(const QString& uuid);
    QList<AccountSummary> accounts();

    qint64 createDevice(qint64 accountId, const QString& uuid, const DeviceFacts& facts);
    QString installIdOf(qint64 deviceId);
    void updateDevice(qint64 deviceId, const DeviceFacts& facts);
    QList<DeviceRow> devicesOf(qint64 accountId);
    std::optional<DeviceRow> device(qint64 deviceId);
    std::optional<DeviceFacts> facts(qint64 deviceId);
    std::optional<qint64> deviceOf(const QString& uuid, qint64 accountId);
    // The device with its tokens and the pairings it shows.
    void removeDevice(qint64 deviceId);

private:
    Db& m_db;
};

} // namespace solvane::server
