#include "store/PairingStore.h"

#include "store/Db.h"

namespace solvane::server {

namespace {

constexpr Sql kCreate{
    "INSERT INTO pairings(token_hash, code, tv_device_id, expires_secs, created_at) VALUES(?,?,?,?,?)",
    "INSERT INTO pairings(token_hash, code, tv_device_id, expires_secs, created_at) VALUES($1,$2,$3,$4,$5)"};

#define SV_PAIRING                                                                                           \
    "SELECT p.id, p.tv_device_id, p.approver_account_id, p.status, p.issued_token, p.expires_secs, p.code, " \
    "p.profile_uuid, d.platform FROM pairings p LEFT JOIN devices d ON d.id=p.tv_device_id "
constexpr Sql kByToken{SV_PAIRING "WHERE p.token_hash=?", SV_PAIRING "WHERE p.token_hash=$1"};
constexpr Sql kByCode{
    SV_PAIRING "WHERE p.code=? AND p.status='pending' AND p.expires_secs>? ORDER BY p.id DESC LIMIT 1",
    SV_PAIRING "WHERE p.code=$1 AND p.status='pending' AND p.expires_secs>$2 ORDER BY p.id DESC LIMIT 1"};
#undef SV_PAIRING

constexpr Sql kSetApprover{"UPDATE pairings SET approver_account_id=? WHERE id=?",
                           "UPDATE pairings SET approver_account_id=$1 WHERE id=$2"};
constexpr Sql kComplete{
    "UPDATE pairings SET status='completed', profile_uuid=?, issued_token=? WHERE id=?",
    "UPDATE pairings SET status='completed', profile_uuid=$1, issued_token=$2 WHERE id=$3"};
constexpr Sql kForgetIssued{"UPDATE pairings SET issued_token=NULL WHERE id=?",
                            "UPDATE pairings SET issued_token=NULL WHERE id=$1"};

std::optional<Pairing> pairingFrom(Query& q) {
    enum { Id, TvDevice, Approver, Status, IssuedToken, Expires, Code, ProfileUuid, WaitingPlatform };
    std::optional<Pairing> out;
    if (q.next()) {
        Pairing p;
        p.id = q.value(Id).toLongLong();
        p.tvDeviceId = q.value(TvDevice).toLongLong();
        p.approverAccountId = q.value(Approver).toLongLong();
        p.status = q.value(Status).toString();
        p.issuedToken = q.value(IssuedToken).toByteArray();
        p.expiresSecs = q.value(Expires).toLongLong();
        p.code = q.value(Code).toString();
        p.profileUuid = q.value(ProfileUuid).toString();
        p.waitingPlatform = q.value(WaitingPlatform).toString();
        out = std::move(p);
    }
    q.finish();
    return out;
}

} // namespace

void PairingStore::create(const QByteArray& tokenHash, const QString& code, qint64 tvDeviceId,
                          qint64 expiresSecs) {
    m_db.run(kCreate, {tokenHash, code, tvDeviceId, expiresSecs, nowIso()});
}

std::optional<Pairing> PairingStore::byTokenHash(const QByteArray& tokenHash) {
    return pairingFrom(m_db.run(kByToken, {tokenHash}));
}

std::optional<Pairing> PairingStore::pendingByCode(const QString& code, qint64 nowSecs) {
    return pairingFrom(m_db.run(kByCode, {code, nowSecs}));
}

void PairingStore::setApprover(qint64 id, qint64 accountId) {
    m_db.run(kSetApprover, {accountId, id});
}

void PairingStore::complete(qint64 id, const QVariant& profileUuid, const QByteArray& sealedToken) {
    m_db.run(kComplete, {profileUuid, sealedToken, id});
}

void PairingStore::forgetIssuedToken(qint64 id) {
    m_db.run(kForgetIssued, {id});
}

} // namespace solvane::server
