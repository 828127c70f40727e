// Abuse limits and quotas: rate limits on registration, validation, imports and
// failed pairing attempts; profiles, imports in flight and sync rows per account;
// the device list and revocation.

#include "service/Service.h"

#include "store/Db.h"

namespace solvane::server {

namespace {

ApiError tooMany(const QString& message) {
    return ApiError(429, QStringLiteral("RATE_LIMITED"), message,
                    {{QStringLiteral("retry_after_seconds"), RateLimiter::retryAfterSeconds()}});
}

// For counts that have to drop before the request can pass, so it carries the limit and not a
// waiting time as tooMany() does.
ApiError quota(const QString& message, qint64 limit) {
    return ApiError(409, QStringLiteral("QUOTA_EXCEEDED"), message, {{QStringLiteral("limit"), limit}});
}

} // namespace

QString Service::clientAddress(const Request& req) const {
    if (m_config.trustForwardedFor) {
        // The proxy appends the address it saw; earlier entries come from the client.
        const QByteArray xff = req.header("X-Forwarded-For");
        if (!xff.isEmpty()) {
            const QString last = QString::fromLatin1(xff.split(',').last()).trimmed();
            QHostAddress a;
            if (a.setAddress(last)) {
                return addressKey(a);
            }
        }
    }
    // IPv6 per /64 (http/Http.h): one host cannot walk around a limit through its own /64.
    return addressKey(req.peer);
}

// Counts the request and tests it in one step, and throws when the allowance is used up, so call
// it before the work it protects.
void Service::rateLimit(const QString& key, int perMinute) {
    if (!m_limits.hit(key, perMinute)) {
        throw tooMany(QStringLiteral("Too many requests; try again in a minute."));
    }
}

// Throws if the import may not start. The quotas come first and the rate limit last, so a request
// refused by a quota does not use up one of the account's imports per minute. A quota of 0 or less
// is switched off, and the profile quota is skipped unless a profile is being added.
void Service::checkImportAllowed(Db& db, const Request& req, bool newProfile) {
    const qint64 account = req.caller.accountId;
    if (newProfile && m_config.maxProfilesPerAccount > 0) {
        const qint64 n =
            db.scalar(
                  QStringLiteral("SELECT count(*) FROM profiles WHERE account_id=? AND status!='deleted'"),
                  {account})
                .toLongLong();
        // Tested before the new profile exists, hence >=: with a limit of 5, the fifth is accepted
        // at a count of 4 and a sixth refused at 5.
        if (n >= m_config.maxProfilesPerAccount) {
            throw quota(QStringLiteral("This account has as many profiles as the server allows (%1).")
                            .arg(m_config.maxProfilesPerAccount),
                        m_config.maxProfilesPerAccount);
        }
    }
    if (m_config.maxImportsInFlightPerAccount > 0) {
        const qint64 n =
            db.scalar(QStringLiteral("SELECT count(*) FROM profiles WHERE account_id=? AND "
                                     "status!='deleted' AND import_state IN ('queued','running')"),
                      {account})
                .toLongLong();
        if (n >= m_config.maxImportsInFlightPerAccount) {
            throw quota(
                QStringLiteral(
                    "This account already has %1 imports waiting or running; try again when they end.")
                    .arg(n),
                m_config.maxImportsInFlightPerAccount);
        }
    }
    rateLimit(QStringLiteral("import:%1").arg(account), m_config.importsPerMinute);
}

void Service::checkSyncQuota(Db& db, const Request& req) {
    if (m_config.maxSyncRowsPerAccount <= 0) {
        return;
    }
    const qint64 account = req.caller.accountId;
    const qint64 n =
        // Every row takes room, deletions kept for other devices too (they are
        // compacted after sync_history_days).
        db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM favorites WHERE account_id=?) + "
                                 "(SELECT count(*) FROM progress WHERE account_id=?)"),
                  {account, account})
            .toLongLong();
    // A soft limit: a push is refused once the account is over it, so deletions
    // made while at the limit still go through.
    if (n > m_config.maxSyncRowsPerAccount) {
        throw quota(
            QStringLiteral("This account keeps more favourites and progress than the server allows (%1); "
                           "remove some first.")
                .arg(m_config.maxSyncRowsPerAccount),
            m_config.maxSyncRowsPerAccount);
    }
}

// Pairing codes are short: failed look-ups, through the API and through the
// /pair page alike, are limited per address and per account, so guessing a code
// within its lifetime is hopeless. Never for the whole server: failures from
// many addresses must not lock everyone else out.
Router::Handler Service::pairingGuard(Router::Handler handler) {
    return [this, handler = std::move(handler)](Request& req) {
        const int perMinute = m_config.pairingAttemptsPerMinute;
        const QString byAddress = QStringLiteral("pair-fail:") + clientAddress(req);
        // Pages are not signed in: they count by address only.
        const QString byAccount = req.caller.accountId != 0
                                      ? QStringLiteral("pair-fail-account:%1").arg(req.caller.accountId)
                                      : QString();
        if (perMinute > 0 && (m_limits.exhausted(byAddress, perMinute) ||
                              (!byAccount.isEmpty() && m_limits.exhausted(byAccount, perMinute)))) {
            throw tooMany(QStringLiteral("Too many pairing attempts; try again in a minute."));
        }
        auto failed = [&] {
            m_limits.hit(byAddress, perMinute);
            if (!byAccount.isEmpty()) {
                m_limits.hit(byAccount, perMinute);
            }
        };
        try {
            Response r = handler(req);
            // The page answers an unknown or used code with a page of its own.
            if (r.status == 404 || r.status == 410) {
                failed();
            }
            return r;
        } catch (const ApiError& e) {
            if (e.status == 404 || e.status == 410) {
                failed();
            }
            throw;
        }
    };
}

Response Service::listDevices(Request& req) {
    Db db(dbPath());
    Query& q =
        db.run(QStringLiteral("SELECT id, uuid, name, platform, model, os_version, app_version, created_at, "
                              "last_seen_at FROM devices WHERE account_id=? ORDER BY id"),
               {req.caller.accountId});
    QJsonArray out;
    while (q.next()) {
        out.append(QJsonObject{{QStringLiteral("uuid"), q.value(1).toString()},
                               {QStringLiteral("name"), q.value(2).toString()},
                               {QStringLiteral("platform"), q.value(3).toString()},
                               {QStringLiteral("model"), q.value(4).toString()},
                               {QStringLiteral("os_version"), q.value(5).toString()},
                               {QStringLiteral("app_version"), q.value(6).toString()},
                               {QStringLiteral("created_at"), q.value(7).toString()},
                               {QStringLiteral("last_seen_at"), q.value(8).toString()},
                               {QStringLiteral("current"), q.value(0).toLongLong() == req.caller.deviceId}});
    }
    q.finish();
    return ok(out);
}

// Removes a device of the caller's account with all its tokens; the next
// request with one of them is refused (tokens are checked on every request).
Response Service::revokeDevice(Request& req) {
    Db db(dbPath());
    Transaction tx(db);
    const QVariant id = db.scalar(QStringLiteral("SELECT id FROM devices WHERE uuid=? AND account_id=?"),
                                  {req.params.value(0), req.caller.accountId});
    // The query also matches the account, so another account's device gives the same 404 as one
    // that does not exist.
    if (!id.isValid()) {
        throw errors::notFound(QStringLiteral("This device does not exist."));
    }
    // The rows that point at the device go first and the device last, all in one transaction, so
    // no token or pairing is left referring to a missing device. The caller's own device is not
    // excluded, and revoking it ends the token used for this request.
    db.run(QStringLiteral("DELETE FROM tokens WHERE device_id=?"), {id});
    db.run(QStringLiteral("DELETE FROM pairings WHERE tv_device_id=?"), {id});
    db.run(QStringLiteral("DELETE FROM devices WHERE id=?"), {id});
    tx.commit();
    return ok(QJsonObject{{QStringLiteral("uuid"), req.params.value(0)}, {QStringLiteral("revoked"), true}});
}

} // namespace solvane::server
