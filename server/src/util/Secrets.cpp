#include "util/Secrets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>

#include <sodium.h>

namespace solvane::server {

bool Secrets::init() {
    return sodium_init() >= 0;
}

QString Secrets::newToken() {
    QByteArray raw(32, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString Secrets::newCode(int length) {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        out.append(QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]));
    }
    return out;
}

QString Secrets::newUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(b), 16).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

QByteArray Secrets::hashToken(QByteArrayView token) {
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                       reinterpret_cast<const unsigned char*>(token.data()), size_t(token.size()));
    return out;
}

bool Secrets::loadOrCreateKey(const QString& path, QString* error) {
    QFile f(path);
    if (f.exists()) {
        // Older installs may have a looser mode; tighten it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read key file %1: %2").arg(path, f.errorString());
            return false;
        }
        const QByteArray key = f.readAll();
        if (key.size() != crypto_secretbox_KEYBYTES) {
            *error = QStringLiteral("key file %1 has the wrong size").arg(path);
            return false;
        }
        m_key = key;
        return true;
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // Created 0600 (never readable by others, not even for a moment).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || !f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
        }
        *error = QStringLiteral("cannot create key file %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (f.write(key) != key.size() || !f.flush()) {
        *error = QStringLiteral("cannot write key file %1").arg(path);
        return false;
    }
    m_key = key;
    return true;
}

QByteArray Secrets::seal(const QByteArray& plain) const {
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
    return out;
}

bool Secrets::open(const QByteArray& sealed, QByteArray* plain) const {
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead || m_key.isEmpty()) {
        return false;
    }
    QByteArray out(sealed.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(m_key.constData())) != 0) {
        return false;
    }
    *plain = out;
    return true;
}

} // namespace solvane::server
