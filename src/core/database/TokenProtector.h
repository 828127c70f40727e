#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

// Protects secrets at rest with libsodium's secretbox. The key lives in the desktop
// keyring when a Secret Service answers, otherwise in a key file readable only by the
// user, kept beside the database and never inside it.
class TokenProtector : public QObject {
    Q_OBJECT
public:
    enum class KeyStore { KeyringThenFile, FileOnly };

    TokenProtector(QString keyFilePath, KeyStore store, QObject* parent = nullptr);

    // "sv1:" followed by base64 of nonce + ciphertext.
    QCoro::Task<QString> protect(QString plain);
    // Protected values are opened; any other text is a value stored before protection
    // existed and is returned as it is. A value that cannot be opened gives nullopt.
    QCoro::Task<std::optional<QString>> unprotect(QString stored);

    static bool isProtected(const QString& stored);
    QString keyFilePath() const { return m_keyFilePath; }
    // Where the key came from once loaded: "keyring" or "file" (empty before).
    QString keySource() const { return m_keySource; }

private:
    QCoro::Task<QByteArray> key();
    QCoro::Task<std::optional<QByteArray>> keyFromKeyring();
    QCoro::Task<bool> saveToKeyring(QByteArray key);
    std::optional<QByteArray> keyFromFile() const;
    bool saveToFile(const QByteArray& key) const;

    QString m_keyFilePath;
    KeyStore m_store;
    QByteArray m_key;
    QString m_keySource;
    bool m_loading = false;
};

} // namespace solvane
