#include "service/Service.h"

#include "store/Db.h"
#include "util/Json.h"

#include <QDateTime>

namespace solvane::server {

namespace {

struct Pairing {
    qint64 id = 0;
    qint64 tvDeviceId = 0;
    qint64 approverAccountId = 0;
    QString status;
    QByteArray issuedToken;
    qint64 expiresSecs = 0;
    QString code;
    bool expired() const { return QDateTime::currentSecsSinceEpoch() >= expiresSecs; }
};

// Finds a pairing by its token or, for people typing it, by its short code.
Pairing findPairing(Db& db, const QString& tokenOrCode) {
    const QString t = tokenOrCode.trimmed();
    if (t.isEmpty()) {
        throw errors::validation(QStringLiteral("A pairing token is required."),
                                 {{QStringLiteral("token"), QStringLiteral("required")}});
    }
    const QString sql = QStringLiteral("SELECT id, tv_device_id, approver_account_id, status, issued_token, "
                                       "expires_secs, code FROM pairings WHERE ");
    Query* q = &db.run(sql + QStringLiteral("token_hash=?"), {Secrets::hashToken(t.toUtf8())});
    if (!q->next()) {
        q->finish();
        QString code = t.toUpper();
        code.remove(QLatin1Char('-'));
        code.remove(QLatin1Char(' '));
        q = &db.run(
            sql + QStringLiteral("code=? AND status='pending' AND expires_secs>? ORDER BY id DESC LIMIT 1"),
            {code, QDateTime::currentSecsSinceEpoch()});
        if (!q->next()) {
            q->finish();
            throw errors::notFound(QStringLiteral("This pairing does not exist."));
        }
    }
    Pairing p;
    p.id = q->value(0).toLongLong();
    p.tvDeviceId = q->value(1).toLongLong();
    p.approverAccountId = q->value(2).toLongLong();
    p.status = q->value(3).toString();
    p.issuedToken = q->value(4).toByteArray();
    p.expiresSecs = q->value(5).toLongLong();
    p.code = q->value(6).toString();
    q->finish();
    return p;
}

void checkOpen(const Pairing& p) {
    if (p.status == QLatin1String("completed")) {
        throw errors::conflict(QStringLiteral("PAIRING_USED"),
                               QStringLiteral("This pairing has already been used."));
    }
    if (p.expired()) {
        throw ApiError(410, QStringLiteral("PAIRING_EXPIRED"),
                       QStringLiteral("This pairing has expired. Generate a new QR code on the TV."));
    }
}

QJsonObject tvDevice(Db& db, qint64 deviceId) {
    Query& q = db.run(QStringLiteral("SELECT name, platform, model FROM devices WHERE id=?"), {deviceId});
    QJsonObject o;
    if (q.next()) {
        QString name = q.value(0).toString();
        o = QJsonObject{{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("TV") : name},
                        {QStringLiteral("platform"), q.value(1).toString()},
                        {QStringLiteral("model"), q.value(2).toString()}};
    }
    q.finish();
    return o;
}

} // namespace

Response Service::pairingCreate(Request& req) {
    Db db(dbPath());
    const QString token = Secrets::newToken();
    const QString code = Secrets::newCode(6);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + m_config.pairingTtlSeconds;
    db.run(QStringLiteral("INSERT INTO pairings(token_hash, code, tv_device_id, expires_secs, created_at) "
                          "VALUES(?,?,?,?,?)"),
           {Secrets::hashToken(token.toUtf8()), code, req.caller.deviceId, expires, nowIso()});
    const QString base = m_config.effectivePublicUrl();
    Response r = ok(QJsonObject{{QStringLiteral("token"), token},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("qr_url"), base + QStringLiteral("/pair/") + token},
                                {QStringLiteral("pair_url"), base + QStringLiteral("/pair")},
                                {QStringLiteral("expires_at"), isoFromSecs(expires)},
                                {QStringLiteral("expires_in"), m_config.pairingTtlSeconds},
                                {QStringLiteral("status"), QStringLiteral("pending")}});
    r.status = 201;
    return r;
}

Response Service::pairingStatus(Request& req) {
    Db db(dbPath());
    Transaction tx(db);
    const Pairing p = findPairing(db, req.queryValue(QStringLiteral("token")));
    // Only the TV that asked for the pairing may watch it.
    if (p.tvDeviceId != req.caller.deviceId) {
        throw errors::notFound(QStringLiteral("This pairing does not exist."));
    }
    QJsonObject out{{QStringLiteral("expires_at"), isoFromSecs(p.expiresSecs)}};
    if (p.status == QLatin1String("completed")) {
        out.insert(QStringLiteral("status"), QStringLiteral("completed"));
        // The profile the approving user chose for the TV, to make it the active one.
        out.insert(
            QStringLiteral("profile_uuid"),
            json::orNull(db.scalar(QStringLiteral("SELECT profile_uuid FROM pairings WHERE id=?"), {p.id})
                             .toString()));
        if (!p.issuedToken.isEmpty()) {
            // Handed over once, then forgotten.
            QByteArray token;
            if (m_secrets.open(p.issuedToken, &token)) {
                out.insert(QStringLiteral("device_token"), QString::fromUtf8(token));
            }
            db.run(QStringLiteral("UPDATE pairings SET issued_token=NULL WHERE id=?"), {p.id});
        }
    } else if (p.expired()) {
        out.insert(QStringLiteral("status"), QStringLiteral("expired"));
    } else {
        out.insert(QStringLiteral("status"), QStringLiteral("pending"));
        out.insert(QStringLiteral("approved"), p.approverAccountId != 0);
    }
    tx.commit();
    return ok(out);
}

// The approving side signs in with the token it already holds: its own device
// token (every device belongs to an account) or an account token. No separate
// account sign-in is needed; the TV joins the approving device's account.
Response Service::pairingApprove(Request& req) {
    const QJsonObject body = req.jsonBody();
    Db db(dbPath());
    Transaction tx(db);
    const Pairing p = findPairing(db, json::text(body.value(QLatin1String("token"))));
    checkOpen(p);
    if (p.approverAccountId && p.approverAccountId != req.caller.accountId) {
        throw errors::conflict(QStringLiteral("PAIRING_TAKEN"),
                               QStringLiteral("Another account is already approving this TV."));
    }
    db.run(QStringLiteral("UPDATE pairings SET approver_account_id=? WHERE id=?"),
           {req.caller.accountId, p.id});
    const QJsonObject tv = tvDevice(db, p.tvDeviceId);
    const QJsonArray profiles = profilesOf(db, req.caller.accountId);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("tv_device"), tv},
                          {QStringLiteral("profiles"), profiles},
                          {QStringLiteral("expires_at"), isoFromSecs(p.expiresSecs)}});
}

Response Service::pairingComplete(Request& req) {
    const QJsonObject body = req.jsonBody();
    if (body.value(QLatin1String("confirm")) != QJsonValue(true)) {
        throw errors::validation(QStringLiteral("The pairing must be confirmed."),
                                 {{QStringLiteral("confirm"), QStringLiteral("must be true")}});
    }
    Db db(dbPath());
    Transaction tx(db);
    const Pairing p = findPairing(db, json::text(body.value(QLatin1String("token"))));
    checkOpen(p);
    if (p.approverAccountId != req.caller.accountId) {
        throw errors::conflict(QStringLiteral("PAIRING_NOT_APPROVED"),
                               QStringLiteral("Open the pairing link and approve it first."));
    }
    QVariant profileUuid;
    const QJsonValue pv = body.value(QLatin1String("profile_uuid"));
    if (!pv.isUndefined() && !pv.isNull()) {
        profileFor(db, req, json::text(pv));
        profileUuid = json::text(pv);
    }
    // The TV joins the approver's account as a device of its own.
    Query& tv =
        db.run(QStringLiteral("SELECT install_id, name, platform, model, os_version, app_version, build "
                              "FROM devices WHERE id=?"),
               {p.tvDeviceId});
    QVariantList facts;
    if (tv.next()) {
        for (int i = 0; i < 7; ++i) {
            facts << tv.value(i);
        }
    } else {
        facts = {QVariant(), QStringLiteral("TV"), QVariant(), QVariant(),
                 QVariant(), QVariant(),           QVariant()};
    }
    tv.finish();
    const QString deviceUuid = Secrets::newUuid();
    Query& d = db.run(
        QStringLiteral("INSERT INTO devices(uuid, account_id, install_id, name, platform, model, os_version, "
                       "app_version, build, created_at, last_seen_at) VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
        QVariantList{deviceUuid, req.caller.accountId} + facts + QVariantList{nowIso(), nowIso()});
    const qint64 deviceId = d.lastInsertId().toLongLong();
    const QString token = Secrets::newToken();
    db.run(QStringLiteral("INSERT INTO tokens(hash, device_id, kind, created_at) VALUES(?,?,'device',?)"),
           {Secrets::hashToken(token.toLatin1()), deviceId, nowIso()});
    db.run(
        QStringLiteral("UPDATE pairings SET status='completed', profile_uuid=?, issued_token=? WHERE id=?"),
        {profileUuid, m_secrets.seal(token.toUtf8()), p.id});
    const QJsonObject tvInfo = tvDevice(db, p.tvDeviceId);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                          {QStringLiteral("tv_device"), tvInfo},
                          {QStringLiteral("profile_uuid"), json::orNull(profileUuid)}});
}

} // namespace solvane::server
