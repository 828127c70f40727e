// What the areas share: client addresses, rate limits on registration,
// validation, imports and failed pairing attempts, the profile check and the
// quotas on profiles and imports in flight per account.

#include "service/ServiceContext.h"

#include "store/Db.h"
#include "store/ProfileStore.h"

namespace solvane::server {

ServiceContext::ServiceContext(ServerConfig cfg) : config(std::move(cfg)) {
    config.finalize();
}

ApiError tooManyRequests(const QString& message) {
    return ApiError(429, QStringLiteral("RATE_LIMITED"), message,
                    {{QStringLiteral("retry_after_seconds"), RateLimiter::retryAfterSeconds()}});
}

ApiError quotaExceeded(const QString& message, qint64 limit) {
    return ApiError(409, QStringLiteral("QUOTA_EXCEEDED"), message, {{QStringLiteral("limit"), limit}});
}

QString ServiceContext::clientAddress(const Request& req) const {
    if (config.trustForwardedFor) {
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

void ServiceContext::rateLimit(const QString& key, int perMinute) {
    if (!limits.hit(key, perMinute)) {
        throw tooManyRequests(QStringLiteral("Too many requests; try again in a minute."));
    }
}

ProfileRef ServiceContext::profileFor(Db& db, const Request& req, const QString& uuid) {
    std::optional<ProfileRef> p = ProfileStore(db).ref(uuid, req.caller.accountId);
    if (!p) {
        throw errors::notFound(QStringLiteral("This profile does not exist."));
    }
    return std::move(*p);
}

void ServiceContext::checkImportAllowed(Db& db, const Request& req, bool newProfile) {
    const qint64 account = req.caller.accountId;
    ProfileStore store(db);
    if (newProfile && config.maxProfilesPerAccount > 0) {
        if (store.liveCount(account) >= config.maxProfilesPerAccount) {
            throw quotaExceeded(QStringLiteral("This account has as many profiles as the server allows (%1).")
                                    .arg(config.maxProfilesPerAccount),
                                config.maxProfilesPerAccount);
        }
    }
    if (config.maxImportsInFlightPerAccount > 0) {
        const qint64 n = store.importsInFlight(account);
        if (n >= config.maxImportsInFlightPerAccount) {
            throw quotaExceeded(
                QStringLiteral(
                    "This account already has %1 imports waiting or running; try again when they end.")
                    .arg(n),
                config.maxImportsInFlightPerAccount);
        }
    }
    rateLimit(QStringLiteral("import:%1").arg(account), config.importsPerMinute);
}

// Pairing codes are short: failed look-ups, through the API and through the
// /pair page alike, are limited per address and per account, so guessing a code
// within its lifetime is hopeless. Never for the whole server: failures from
// many addresses must not lock everyone else out.
Router::Handler ServiceContext::pairingGuard(Router::Handler handler) {
    return [this, handler = std::move(handler)](Request& req) {
        const int perMinute = config.pairingAttemptsPerMinute;
        const QString byAddress = QStringLiteral("pair-fail:") + clientAddress(req);
        // Pages are not signed in: they count by address only.
        const QString byAccount = req.caller.accountId != 0
                                      ? QStringLiteral("pair-fail-account:%1").arg(req.caller.accountId)
                                      : QString();
        if (perMinute > 0 && (limits.exhausted(byAddress, perMinute) ||
                              (!byAccount.isEmpty() && limits.exhausted(byAccount, perMinute)))) {
            throw tooManyRequests(QStringLiteral("Too many pairing attempts; try again in a minute."));
        }
        auto failed = [&] {
            limits.hit(byAddress, perMinute);
            if (!byAccount.isEmpty()) {
                limits.hit(byAccount, perMinute);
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

} // namespace solvane::server
