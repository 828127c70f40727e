#include "lib/core/database/SecureStore.h"

#include <QPointer>

#include <stdexcept>

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/TokenProtector.h"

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

// g++ 12 mishandles temporaries inside co_await expressions: every argument below is a
// named local, and parameters are copied before the first suspension.
QCoro::Task<std::optional<TokenProtector::KeyLocation>> SecureStore::rememberedKeyLocation() {
    const QString name = QString::fromLatin1(keyLocationKey);
    const std::optional<QString> stored = co_await read(name);
    std::optional<TokenProtector::KeyLocation> location;
    if (stored) {
        location = TokenProtector::locationFromName(*stored);
    }
    co_return location;
}

QCoro::Task<> SecureStore::rememberKeyLocation(std::optional<TokenProtector::KeyLocation> known) {
    const std::optional<TokenProtector::KeyLocation> used = m_protector->keyLocation();
    if (used && used != known) {
        const QString name = QString::fromLatin1(keyLocationKey);
        const std::optional<QString> where = TokenProtector::locationName(*used);
        co_await write(name, where);
    }
}

namespace {
// A read still waiting on the database when the store goes (the program closing) must not
// touch the store again.
void ensureOpen(const QPointer<SecureStore>& store) {
    if (!store) {
        throw std::runtime_error("The program is closing.");
    }
}
} // namespace

QCoro::Task<std::optional<QString>> SecureStore::readProtected(QString key) {
    QPointer<SecureStore> self(this);
    const QString name = key;
    const std::optional<QString> stored = co_await read(name);
    ensureOpen(self);
    if (!stored) {
        co_return std::nullopt;
    }
    if (!TokenProtector::isProtected(*stored)) {
        co_return stored;
    }
    const QString sealed = *stored;
    if (m_protector->keyLocation()) { // the key is loaded already: nothing more to ask
        const std::optional<QString> plain = co_await m_protector->unprotect(sealed);
        co_return plain;
    }
    const std::optional<TokenProtector::KeyLocation> remembered = co_await rememberedKeyLocation();
    ensureOpen(self);
    const std::optional<QString> plain = co_await m_protector->unprotect(sealed, remembered);
    ensureOpen(self);
    // Values sealed before the place of the key was remembered: remember where it was found.
    co_await rememberKeyLocation(remembered);
    co_return plain;
}

QCoro::Task<> SecureStore::writeProtected(QString key, std::optional<QString> value) {
    const QString name = key;
    if (!value) {
        const std::optional<QString> none;
        co_await write(name, none);
        co_return;
    }
    const QString plain = *value;
    if (m_protector->keyLocation()) { // the key is loaded already
        const QString sealedText = co_await m_protector->protect(plain);
        const std::optional<QString> sealed = sealedText;
        co_await write(name, sealed);
        co_return;
    }
    const std::optional<TokenProtector::KeyLocation> remembered = co_await rememberedKeyLocation();
    bool mayCreate = true;
    if (!remembered) {
        // Sealed before the place of their key was remembered: their key must be found, not made.
        const QString deviceName = QString::fromLatin1(deviceTokenKey);
        const QString accountName = QString::fromLatin1(accountTokenKey);
        const std::optional<QString> device = co_await read(deviceName);
        const std::optional<QString> account = co_await read(accountName);
        mayCreate = !(device && TokenProtector::isProtected(*device)) &&
                    !(account && TokenProtector::isProtected(*account));
    }
    const QString sealedText = co_await m_protector->protect(plain, remembered, mayCreate);
    // Where the key lives is remembered before anything sealed with it is stored.
    co_await rememberKeyLocation(remembered);
    const std::optional<QString> sealed = sealedText;
    co_await write(name, sealed);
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
    QPointer<SecureStore> self(this);
    if (auto account = co_await accountToken()) {
        co_return account;
    }
    ensureOpen(self);
    co_return co_await deviceToken();
}

QCoro::Task<> SecureStore::forgetSignIn() {
    QPointer<SecureStore> self(this);
    const std::optional<QString> none;
    // A plain array: g++ 12 cannot build initializer lists inside coroutines.
    static constexpr const char* keys[] = {deviceTokenKey, accountTokenKey, deviceUuidKey, syncVersionKey,
                                           keyLocationKey};
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        co_await write(name, none);
        ensureOpen(self);
    }
    m_protector->forgetKey();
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
