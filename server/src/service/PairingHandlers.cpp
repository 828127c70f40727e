#include "service/PairingHandlers.h"

#include "service/ProfileHandlers.h"
#include "store/AccountStore.h"
#include "store/Db.h"
#include "store/PairingStore.h"
#include "util/Json.h"

#include <QDateTime>

namespace solvane::server {

namespace {

// Finds a pairing by its token or, for people typing it, by its short code.
Pairing findPairing(Db& db, const QString& tokenOrCode) {
    const QString t = tokenOrCode.trimmed();
    if (t.isEmpty()) {
        throw errors::validation(QStringLiteral("A pairing token is required."),
                                 {{QStringLiteral("token"), QStringLiteral("required")}});
    }
    PairingStore store(db);
    std::optional<Pairing> p = store.byTokenHash(Secrets::hashToken(t.toUtf8()));
    if (!p) {
        QString code = t.toUpper();
        code.remove(QLatin1Char('-'));
        code.remove(QLatin1Char(' '));
        p = store.pendingByCode(code, QDateTime::currentSecsSinceEpoch());
    }
    if (!p) {
        throw errors::notFound(QStringLiteral("This pairing does not exist."));
    }
    return std::move(*p);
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
    const std::optional<DeviceRow> d = AccountStore(db).device(deviceId);
    if (!d) {
        return {};
    }
    return QJsonObject{{QStringLiteral("name"), d->name.isEmpty() ? QStringLiteral("TV") : d->name},
                       {QStringLiteral("platform"), d->platform},
                       {QStringLiteral("model"), d->model}};
}

} // namespace

void PairingHandlers::addRoutes(Router& r) {
    r.add("POST", QStringLiteral("/pairing/create"), bindHandler(this, &PairingHandlers::create));
    // The TV asks after its own pairing only (another's is "not found" all the
    // same), so its polling is never counted or locked out.
    r.add("GET", QStringLiteral("/pairing/status"), bindHandler(this, &PairingHandlers::status));
    r.add("POST", QStringLiteral("/pairing/approve"),
          m_ctx.pairingGuard(bindHandler(this, &PairingHandlers::approve)));
    r.add("POST", QStringLiteral("/pairing/complete"),
          m_ctx.pairingGuard(bindHandler(this, &PairingHandlers::complete)));
}

Response PairingHandlers::create(Request& req) {
    Db db(m_ctx.dbPath());
    const QString token = Secrets::newToken();
    const QString code = Secrets::newCode(6);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + m_ctx.config.pairingTtlSeconds;
    PairingStore(db).create(Secrets::hashToken(token.toUtf8()), code, req.caller.deviceId, expires);
    const QString base = m_ctx.config.effectivePublicUrl();
    Response r = ok(QJsonObject{{QStringLiteral("token"), token},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("qr_url"), base + QStringLiteral("/pair/") + token},
                                {QStringLiteral("pair_url"), base + QStringLiteral("/pair")},
                                {QStringLiteral("expires_at"), isoFromSecs(expires)},
                                {QStringLiteral("expires_in"), m_ctx.config.pairingTtlSeconds},
                                {QStringLiteral("status"), QStringLiteral("pending")}});
    r.status = 201;
    return r;
}

Response PairingHandlers::status(Request& req) {
    Db db(m_ctx.dbPath());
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
        out.insert(QStringLiteral("profile_uuid"), json::orNull(p.profileUuid));
        if (!p.issuedToken.isEmpty()) {
            // Handed over once, then forgotten.
            QByteArray token;
            if (m_ctx.secrets.open(p.issuedToken, &token)) {
                out.insert(QStringLiteral("device_token"), QString::fromUtf8(token));
            }
            PairingStore(db).forgetIssuedToken(p.id);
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
Response PairingHandlers::approve(Request& req) {
    const QJsonObject body = req.jsonBody();
    Db db(m_ctx.dbPath());
    Transaction tx(db);
    const Pairing p = findPairing(db, json::text(body.value(QLatin1String("token"))));
    checkOpen(p);
    if (p.approverAccountId && p.approverAccountId != req.caller.accountId) {
        throw errors::conflict(QStringLiteral("PAIRING_TAKEN"),
                               QStringLiteral("Another account is already approving this TV."));
    }
    PairingStore(db).setApprover(p.id, req.caller.accountId);
    const QJsonObject tv = tvDevice(db, p.tvDeviceId);
    const QJsonArray profiles = m_profiles.profilesOf(db, req.caller.accountId);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("tv_device"), tv},
                          {QStringLiteral("profiles"), profiles},
                          {QStringLiteral("expires_at"), isoFromSecs(p.expiresSecs)}});
}

Response PairingHandlers::complete(Request& req) {
    const QJsonObject body = req.jsonBody();
    if (body.value(QLatin1String("confirm")) != QJsonValue(true)) {
        throw errors::validation(QStringLiteral("The pairing must be confirmed."),
                                 {{QStringLiteral("confirm"), QStringLiteral("must be true")}});
    }
    Db db(m_ctx.dbPath());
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
        m_ctx.profileFor(db, req, json::text(pv));
        profileUuid = json::text(pv);
    }
    // The TV joins the approver's account as a device of its own.
    AccountStore accounts(db);
    DeviceFacts facts;
    if (const std::optional<DeviceFacts> tv = accounts.facts(p.tvDeviceId)) {
        facts = *tv;
    } else {
        facts.name = QStringLiteral("TV");
    }
    const qint64 deviceId = accounts.createDevice(req.caller.accountId, Secrets::newUuid(), facts);
    const QString token = Secrets::newToken();
    accounts.addToken(Secrets::hashToken(token.toLatin1()), deviceId, QStringLiteral("device"));
    PairingStore(db).complete(p.id, profileUuid, m_ctx.secrets.seal(token.toUtf8()));
    const QJsonObject tvInfo = tvDevice(db, p.tvDeviceId);
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                          {QStringLiteral("tv_device"), tvInfo},
                          {QStringLiteral("profile_uuid"), json::orNull(profileUuid)}});
}

} // namespace solvane::server
