#include "core/database/TokenProtector.h"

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

TokenProtector::TokenProtector(QString keyFilePath, KeyStore store, QObject* parent)
    : QObject(parent), m_keyFilePath(std::move(keyFilePath)), m_store(store) {}

bool TokenProtector::isProtected(const QString& stored) {
    return stored.startsWith(QLatin1String(prefix));
}

QCoro::Task<QString> TokenProtector::protect(QString plain) {
    const QByteArray k = co_await key();
    if (!sodiumReady() || k.size() != crypto_secretbox_KEYBYTES) {
        throw std::runtime_error("The token protection key is not available.");
    }
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(k.constData()));
    co_return QLatin1String(prefix) + QString::fromLatin1(out.toBase64());
}

QCoro::Task<std::optional<QString>> TokenProtector::unprotect(QString stored) {
    if (!isProtected(stored)) {
        co_return stored;
    }
    const QByteArray k = co_await key();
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

QCoro::Task<QByteArray> TokenProtector::key() {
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

    // A key file wins when present: it was made because no keyring answered before.
    if (auto fromFile = keyFromFile()) {
        m_key = *fromFile;
        m_keySource = QStringLiteral("file");
        co_return m_key;
    }
    if (m_store == KeyStore::KeyringThenFile) {
        if (auto fromKeyring = co_await keyFromKeyring()) {
            m_key = *fromKeyring;
            m_keySource = QStringLiteral("keyring");
            co_return m_key;
        }
    }
    if (!sodiumReady()) {
        co_return {};
    }
    QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
    if (m_store == KeyStore::KeyringThenFile && co_await saveToKeyring(fresh)) {
        m_keySource = QStringLiteral("keyring");
    } else if (saveToFile(fresh)) {
        m_keySource = QStringLiteral("file");
    } else {
        qCWarning(lcSecrets) << "No place to keep the token protection key; tokens last for this run only.";
        m_keySource = QStringLiteral("memory");
    }
    m_key = fresh;
    co_return m_key;
}

QCoro::Task<std::optional<QByteArray>> TokenProtector::keyFromKeyring() {
    auto* job = new QKeychain::ReadPasswordJob(keyringService);
    job->setAutoDelete(true);
    job->setKey(keyringKey);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        if (job->error() != QKeychain::EntryNotFound) {
            qCInfo(lcSecrets) << "Keyring unavailable:" << job->errorString();
        }
        co_return std::nullopt;
    }
    const QByteArray k = QByteArray::fromBase64(job->binaryData());
    if (k.size() != crypto_secretbox_KEYBYTES) {
        co_return std::nullopt;
    }
    co_return k;
}

QCoro::Task<bool> TokenProtector::saveToKeyring(QByteArray k) {
    auto* job = new QKeychain::WritePasswordJob(keyringService);
    job->setAutoDelete(true);
    job->setKey(keyringKey);
    job->setBinaryData(k.toBase64());
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error() == QKeychain::NoError;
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        return false;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool ok = file.write(k.toBase64()) > 0 && file.flush();
    file.close();
    return ok;
}

} // namespace solvane
