#include "lib/core/database/TokenProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <qt6keychain/keychain.h>
#include <sodium.h>

Q_LOGGING_CATEGORY(lcSecrets, "solvane.secrets")

namespace solvane {

namespace {
constexpr auto prefix = "sv1:";
const QString keyringService = QStringLiteral("Solvane");
const QString keyringKey = QStringLiteral("token-protection-key");

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

namespace {
class SystemKeyring final : public KeyringAccess {
public:
    QCoro::Task<ReadResult> read() override {
        auto* job = new QKeychain::ReadPasswordJob(keyringService);
        job->setAutoDelete(true);
        job->setKey(keyringKey);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        ReadResult result;
        if (job->error() == QKeychain::NoError) {
            result.status = Status::Found;
            result.secret = job->binaryData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            result.status = Status::NotFound;
        } else {
            result.status = Status::Unavailable;
            result.error = job->errorString();
        }
        co_return result;
    }

    QCoro::Task<bool> write(QByteArray secret) override {
        auto* job = new QKeychain::WritePasswordJob(keyringService);
        job->setAutoDelete(true);
        job->setKey(keyringKey);
        job->setBinaryData(secret);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        co_return job->error() == QKeychain::NoError;
    }
};
} // namespace

std::shared_ptr<KeyringAccess> KeyringAccess::system() {
    return std::make_shared<SystemKeyring>();
}

TokenProtector::TokenProtector(QString keyFilePath, KeyStore store, QObject* parent)
    : QObject(parent), m_keyFilePath(std::move(keyFilePath)), m_store(store) {}

void TokenProtector::useKeyring(std::shared_ptr<KeyringAccess> keyring) {
    m_keyring = std::move(keyring);
    m_store = KeyStore::KeyringThenFile;
}

void TokenProtector::forgetKey() {
    m_key.clear();
    m_location.reset();
}

KeyringAccess& TokenProtector::keyring() {
    if (!m_keyring) {
        m_keyring = KeyringAccess::system();
    }
    return *m_keyring;
}

bool TokenProtector::isProtected(const QString& stored) {
    return stored.startsWith(QLatin1String(prefix));
}

QString TokenProtector::locationName(KeyLocation location) {
    return location == KeyLocation::Keyring ? QStringLiteral("keyring") : QStringLiteral("file");
}

std::optional<TokenProtector::KeyLocation> TokenProtector::locationFromName(const QString& name) {
    if (name == QLatin1String("keyring")) {
        return KeyLocation::Keyring;
    }
    if (name == QLatin1String("file")) {
        return KeyLocation::File;
    }
    return std::nullopt;
}

QCoro::Task<QString> TokenProtector::protect(QString plain, std::optional<KeyLocation> remembered,
                                             bool mayCreate) {
    const QByteArray k = co_await key(remembered, mayCreate);
    if (!sodiumReady() || k.size() != crypto_secretbox_KEYBYTES) {
        throw std::runtime_error("The token protection key is not available.");
    }
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    co_return QLatin1String(prefix) + QString::fromLatin1(out.toBase64());
}

QCoro::Task<std::optional<QString>> TokenProtector::unprotect(QString stored,
                                                              std::optional<KeyLocation> remembered) {
    if (!isProtected(stored)) {
        co_return stored;
    }
    // Opening never makes a key: a new one could not open what is sealed.
    const bool never = false;
    const QByteArray k = co_await key(remembered, never);
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(strlen(prefix))).toLatin1());
    if (!sodiumReady() || k.size() != crypto_secretbox_KEYBYTES ||
        box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        qCWarning(lcSecrets) << "A protected value could not be read; it is ignored.";
        co_return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherLen), nonce,
                                   reinterpret_cast<const unsigned char*>(k.constData())) != 0) {
        qCWarning(lcSecrets) << "A protected value did not open with the current key; it is ignored.";
        co_return std::nullopt;
    }
    co_return QString::fromUtf8(plain);
}

QCoro::Task<QByteArray> TokenProtector::key(std::optional<KeyLocation> remembered, bool mayCreate) {
    // Several reads may arrive before the first one has the key: let the first load it.
    while (m_loading) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (!m_key.isEmpty()) {
        co_return m_key;
    }
    m_loading = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_loading};
    const QByteArray loaded = co_await loadKey(remembered, mayCreate);
    co_return loaded;
}

QCoro::Task<QByteArray> TokenProtector::loadKey(std::optional<KeyLocation> remembered, bool mayCreate) {
    const bool keyringAllowed = m_store == KeyStore::KeyringThenFile;
    bool keyringSilent = false; // asked, and it did not answer
    if (remembered == KeyLocation::File || (!remembered && !keyringAllowed)) {
        if (auto fromFile = keyFromFile()) {
            m_key = *fromFile;
            m_location = KeyLocation::File;
            co_return m_key;
        }
        if (remembered) {
            throw KeyUnavailable("The key file that protects the stored sign-in is missing.",
                                 KeyUnavailable::Reason::Missing);
        }
    }
    if (remembered == KeyLocation::Keyring || (!remembered && keyringAllowed)) {
        // Without a remembered place, an existing key file comes first: it was made because
        // no keyring answered before.
        if (!remembered) {
            if (auto fromFile = keyFromFile()) {
                m_key = *fromFile;
                m_location = KeyLocation::File;
                co_return m_key;
            }
        }
        const KeyringAccess::ReadResult read = co_await keyring().read();
        if (read.status == KeyringAccess::Status::Found) {
            const QByteArray k = QByteArray::fromBase64(read.secret);
            if (k.size() == crypto_secretbox_KEYBYTES) {
                m_key = k;
                m_location = KeyLocation::Keyring;
                co_return m_key;
            }
        }
        if (read.status == KeyringAccess::Status::Unavailable) {
            qCInfo(lcSecrets) << "Keyring unavailable:" << read.error;
            keyringSilent = true;
        }
        if (remembered == KeyLocation::Keyring) {
            if (read.status == KeyringAccess::Status::Unavailable) {
                throw KeyUnavailable(
                    "The keyring that holds the key of the stored sign-in is locked or not available.");
            }
            throw KeyUnavailable("The keyring no longer holds the key of the stored sign-in.",
                                 KeyUnavailable::Reason::Missing);
        }
    }
    if (!mayCreate) {
        throw KeyUnavailable("No key for the stored sign-in could be found.",
                             keyringSilent ? KeyUnavailable::Reason::Locked
                                           : KeyUnavailable::Reason::Missing);
    }
    if (!sodiumReady()) {
        throw std::runtime_error("The token protection key cannot be made.");
    }
    QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
    const QByteArray encoded = fresh.toBase64();
    if (keyringAllowed && co_await keyring().write(encoded)) {
        m_location = KeyLocation::Keyring;
    } else if (saveToFile(fresh)) {
        m_location = KeyLocation::File;
    } else {
        // A key kept nowhere would seal tokens that the next start cannot open.
        throw KeyUnavailable("There is no place to keep the key that protects the sign-in.");
    }
    m_key = fresh;
    co_return m_key;
}

std::optional<QByteArray> TokenProtector::keyFromFile() const {
    QFile file(m_keyFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray k = QByteArray::fromBase64(file.readAll().trimmed());
    if (k.size() != crypto_secretbox_KEYBYTES) {
        return std::nullopt;
    }
    return k;
}

bool TokenProtector::saveToFile(const QByteArray& k) const {
    if (m_keyFilePath.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_keyFilePath).absolutePath());
    QFile file(m_keyFilePath);
    // Create it with owner-only permissions before any byte of the key is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner)) {
        return false;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool ok = file.write(k.toBase64()) > 0 && file.flush();
    file.close();
    return ok;
}

} // namespace solvane
