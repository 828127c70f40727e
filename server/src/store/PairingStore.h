#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace solvane::server {

class Db;

struct Pairing {
    qint64 id = 0;
    qint64 tvDeviceId = 0;
    qint64 approverAccountId = 0;
    QString status;
    QByteArray issuedToken; // sealed; handed to the TV once
    qint64 expiresSecs = 0;
    QString code;
    QString profileUuid;
    QString waitingPlatform; // of the device that asked for the pairing
    bool expired() const { return QDateTime::currentSecsSinceEpoch() >= expiresSecs; }
};

// TV pairings: a token (kept as its hash) and a short code the TV shows, the
// account that approves, and the device token the TV collects once.
class PairingStore {
public:
    explicit PairingStore(Db& db) : m_db(db) {}

    void create(const QByteArray& tokenHash, const QString& code, qint64 tvDeviceId, qint64 expiresSecs);
    std::optional<Pairing> byTokenHash(const QByteArray& tokenHash);
    // The newest pending, unexpired pairing with this code.
    std::optional<Pairing> pendingByCode(const QString& code, qint64 nowSecs);
    void setApprover(qint64 id, qint64 accountId);
    void complete(qint64 id, const QVariant& profileUuid, const QByteArray& sealedToken);
    void forgetIssuedToken(qint64 id);

private:
    Db& m_db;
};

} // namespace solvane::server
