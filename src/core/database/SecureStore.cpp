#include "core/database/SecureStore.h"

#include "core/database/AppDatabase.h"
#include "core/database/TokenProtector.h"

namespace solvane {

SecureStore::SecureStore(AppDatabase* database, TokenProtector* protector, QObject* parent)
    : QObject(parent), m_database(database), m_protector(protector) {}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
    co_return co_await m_database->getSetting(key);
}

QCoro::Task<> SecureStore::write(QString key, std::optional<QString> value) {
    if (!value) {
        co_await m_database->deleteSetting(key);
    } else {
        co_await m_database->setSetting(key, *value);
    }
}

QCoro::Task<std::optional<QString>> SecureStore::readProtected(QString key) {
    const std::optional<QString> stored = co_await read(key);
    if (!stored) {
        co_return std::nullopt;
    }
    co_return co_await m_protector->unprotect(*stored);
}

QCoro::Task<> SecureStore::writeProtected(QString key, std::optional<QString> value) {
    if (!value) {
        co_await write(key, std::nullopt);
        co_return;
    }
    const QString sealed = co_await m_protector->protect(*value);
    co_await write(key, sealed);
}

QCoro::Task<std::optional<QString>> SecureStore::installId() {
    co_return co_await read(QString::fromLatin1(installIdKey));
}
QCoro::Task<> SecureStore::setInstallId(std::optional<QString> value) {
    co_await write(QString::fromLatin1(installIdKey), std::move(value));
}
QCoro::Task<std::optional<QString>> SecureStore::deviceUuid() {
    co_return co_await read(QString::fromLatin1(deviceUuidKey));
}
QCoro::Task<> SecureStore::setDeviceUuid(std::optional<QString> value) {
    co_await write(QString::fromLatin1(deviceUuidKey), std::move(value));
}
QCoro::Task<std::optional<QString>> SecureStore::deviceToken() {
    co_return co_await readProtected(QString::fromLatin1(deviceTokenKey));
}
QCoro::Task<> SecureStore::setDeviceToken(std::optional<QString> value) {
    co_await writeProtected(QString::fromLatin1(deviceTokenKey), std::move(value));
}
QCoro::Task<std::optional<QString>> SecureStore::accountToken() {
    co_return co_await readProtected(QString::fromLatin1(accountTokenKey));
}
QCoro::Task<> SecureStore::setAccountToken(std::optional<QString> value) {
    co_await writeProtected(QString::fromLatin1(accountTokenKey), std::move(value));
}

QCoro::Task<std::optional<QString>> SecureStore::authToken() {
    if (auto account = co_await accountToken()) {
        co_return account;
    }
    co_return co_await deviceToken();
}

QCoro::Task<qint64> SecureStore::syncVersion() {
    const std::optional<QString> stored = co_await read(QString::fromLatin1(syncVersionKey));
    if (!stored) {
        co_return 0;
    }
    bool ok = false;
    const qint64 version = stored->trimmed().toLongLong(&ok);
    co_return ok ? version : 0;
}

QCoro::Task<> SecureStore::setSyncVersion(qint64 version) {
    co_await write(QString::fromLatin1(syncVersionKey), QString::number(version));
}

} // namespace solvane
