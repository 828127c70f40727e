#pragma once

#include "lib/core/database/TokenProtector.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class AppDatabase;

// Typed front of the identity values in the settings table. Caches nothing: every read
// goes to the table. The two bearer tokens are stored protected; reading them throws
// KeyUnavailable while the key that sealed them cannot be had.
class SecureStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* installIdKey = "sv_install_id";
    static constexpr const char* deviceUuidKey = "sv_device_uuid";
    static constexpr const char* deviceTokenKey = "sv_device_token";
    static constexpr const char* accountTokenKey = "sv_account_token";
    static constexpr const char* syncVersionKey = "sv_sync_version";
    // Where the key that seals the tokens lives: "keyring" or "file".
    static constexpr const char* keyLocationKey = "sv_token_key_location";

    SecureStore(AppDatabase* database, TokenProtector* protector, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key);
    // A null value deletes the key.
    QCoro::Task<> write(QString key, std::optional<QString> value);

    QCoro::Task<std::optional<QString>> installId();
    QCoro::Task<> setInstallId(std::optional<QString> value);
    QCoro::Task<std::optional<QString>> deviceUuid();
    QCoro::Task<> setDeviceUuid(std::optional<QString> value);
    QCoro::Task<std::optional<QString>> deviceToken();
    QCoro::Task<> setDeviceToken(std::optional<QString> value);
    QCoro::Task<std::optional<QString>> accountToken();
    QCoro::Task<> setAccountToken(std::optional<QString> value);
    // The account token when stored, otherwise the device token, otherwise null.
    QCoro::Task<std::optional<QString>> authToken();
    // 0 when missing or not an integer.
    QCoro::Task<qint64> syncVersion();
    QCoro::Task<> setSyncVersion(qint64 version);

    // Gives up the stored sign-in when its key is lost: both tokens, the device uuid, the
    // sync version and where their key was kept are removed and the protector forgets its
    // key, so the next token stored is sealed with a key found or made afresh. The install
    // id and everything else this device keeps stay.
    QCoro::Task<> forgetSignIn();

    AppDatabase* database() const { return m_database; }

private:
    QCoro::Task<std::optional<TokenProtector::KeyLocation>> rememberedKeyLocation();
    QCoro::Task<> rememberKeyLocation(std::optional<TokenProtector::KeyLocation> known);
    QCoro::Task<std::optional<QString>> readProtected(QString key);
    QCoro::Task<> writeProtected(QString key, std::optional<QString> value);

    AppDatabase* m_database;
    TokenProtector* m_protector;
};

} // namespace solvane
