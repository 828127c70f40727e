#pragma once

#include <QByteArray>
#include <QString>

namespace solvane::server {

// Random values, token hashing and the secret box that keeps source passwords
// encrypted at rest. The key lives in a 0600 file in the data folder, never in
// the database.
class Secrets {
public:
    static bool init();

    // A new bearer token: 256 random bits, URL-safe base64 without padding.
    static QString newToken();
    // Short random text from an unambiguous alphabet, for pairing codes.
    static QString newCode(int length);
    // Lower-case 8-4-4-4-12 version 4 uuid.
    static QString newUuid();
    // What we store instead of a token.
    static QByteArray hashToken(QByteArrayView token);

    // Loads the key from `path`, creating it (mode 0600) when missing.
    bool loadOrCreateKey(const QString& path, QString* error);
    void setKey(const QByteArray& key) { m_key = key; }
    bool hasKey() const { return !m_key.isEmpty(); }

    QByteArray seal(const QByteArray& plain) const;
    // Returns false when the box was tampered with or made with another key.
    bool open(const QByteArray& sealed, QByteArray* plain) const;

private:
    QByteArray m_key;
};

} // namespace solvane::server
