#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace solvane {

// The key that opens the stored tokens cannot be had now: the keyring is locked, a prompt
// was cancelled, no Secret Service runs, or the key is gone from where it was kept. The
// tokens are left as they are; asking again later may succeed.
class KeyUnavailable : public std::runtime_error {
public:
    // Locked: the keyring did not answer (locked, a cancelled prompt, none running); it may
    // answer later. Missing: the key is gone from where it was kept (the keyring was reset,
    // the key file deleted); only putting it back brings it.
    enum class Reason { Locked, Missing };
    explicit KeyUnavailable(const char* what, Reason reason = Reason::Locked)
        : std::runtime_error(what), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// The desktop keyring as the protector uses it (a seam for tests).
class KeyringAccess {
public:
    enum class Status { Found, NotFound, Unavailable };
    struct ReadResult {
        Status status = Status::Unavailable;
        QByteArray secret;
        QString error;
    };
    virtual ~KeyringAccess() = default;
    virtual QCoro::Task<ReadResult> read() = 0;
    virtual QCoro::Task<bool> write(QByteArray secret) = 0;

    // The user's keyring through the Secret Service.
    static std::shared_ptr<KeyringAccess> system();
};

// Protects secrets at rest with libsodium's secretbox. The key lives in the desktop
// keyring when a Secret Service answers, otherwise in a key file readable only by the
// user, kept beside the database and never inside it.
//
// A key is made only when none is known yet. Once values are sealed, their key is only
// ever read from the place it was kept: a keyring that does not answer makes reads fail
// with KeyUnavailable, never a new key (that would leave the sealed tokens unreadable).
class TokenProtector : public QObject {
    Q_OBJECT
public:
    enum class KeyStore { KeyringThenFile, FileOnly };
    enum class KeyLocation { Keyring, File };

    TokenProtector(QString keyFilePath, KeyStore store, QObject* parent = nullptr);

    // "sv1:" followed by base64 of nonce + ciphertext. `remembered`: where the key of the
    // values sealed so far lives; a key is made only when it is null and `mayCreate`.
    QCoro::Task<QString> protect(QString plain, std::optional<KeyLocation> remembered = std::nullopt,
                                 bool mayCreate = true);
    // Protected values are opened; any other text is a value stored before protection
    // existed and is returned as it is. A value that does not open with its key gives
    // nullopt; a key that cannot be had throws KeyUnavailable.
    QCoro::Task<std::optional<QString>> unprotect(QString stored,
                                                  std::optional<KeyLocation> remembered = std::nullopt);

    static bool isProtected(const QString& stored);
    static QString locationName(KeyLocation location);
    static std::optional<KeyLocation> locationFromName(const QString& name);

    QString keyFilePath() const { return m_keyFilePath; }
    // Where the key came from once loaded.
    std::optional<KeyLocation> keyLocation() const { return m_location; }
    // "keyring" or "file" once loaded, empty before.
    QString keySource() const { return m_location ? locationName(*m_location) : QString(); }

    // Drops the loaded key, so the next use looks for one again (or makes one, where the
    // caller allows it). Used once the values it sealed have been given up.
    void forgetKey();

    // Uses this keyring (and the keyring at all) from now on; for tests.
    void useKeyring(std::shared_ptr<KeyringAccess> keyring);

private:
    QCoro::Task<QByteArray> key(std::optional<KeyLocation> remembered, bool mayCreate);
    QCoro::Task<QByteArray> loadKey(std::optional<KeyLocation> remembered, bool mayCreate);
    std::optional<QByteArray> keyFromFile() const;
    bool saveToFile(const QByteArray& key) const;
    KeyringAccess& keyring();

    QString m_keyFilePath;
    KeyStore m_store;
    std::shared_ptr<KeyringAccess> m_keyring;
    QByteArray m_key;
    std::optional<KeyLocation> m_location;
    bool m_loading = false;
};

} // namespace solvane
