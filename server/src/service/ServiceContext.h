#pragma once

#include "config/ServerConfig.h"
#include "http/Http.h"
#include "http/Router.h"
#include "service/ImportManager.h"
#include "store/ProfileStore.h"
#include "util/RateLimiter.h"
#include "util/Secrets.h"

#include <memory>

namespace solvane::server {

class Db;

// What the handlers of every area share: the configuration, the rate limits,
// the secret key and the import manager (all thread-safe), and the checks that
// more than one area makes. Handlers run on the HTTP worker threads; each opens
// that thread's own database connection.
class ServiceContext {
public:
    explicit ServiceContext(ServerConfig cfg);

    const QString& dbPath() const { return config.databasePath; }
    // The client's address as the rate limits count it (IPv6 per /64).
    QString clientAddress(const Request& req) const;
    // Counts one event; 429 once `perMinute` is passed.
    void rateLimit(const QString& key, int perMinute);
    // The caller's profile with this uuid; 404 for unknown and foreign ones alike.
    ProfileRef profileFor(Db& db, const Request& req, const QString& uuid);
    // 409 or 429 when the caller may not start another import now.
    void checkImportAllowed(Db& db, const Request& req, bool newProfile);
    // Counts the handler's "not found" and "gone" answers as failed pairing
    // look-ups, per address and per account; refuses with 429 past the limit.
    Router::Handler pairingGuard(Router::Handler handler);

    ServerConfig config;
    RateLimiter limits;
    Secrets secrets;
    std::unique_ptr<ImportManager> imports;
};

// 429 with the seconds until the limit's window ends.
ApiError tooManyRequests(const QString& message);
// 409 QUOTA_EXCEEDED naming the limit.
ApiError quotaExceeded(const QString& message, qint64 limit);

// A route handler that calls a member function of `self`.
template <class T> Router::Handler bindHandler(T* self, Response (T::*fn)(Request&)) {
    return [self, fn](Request& req) { return (self->*fn)(req); };
}

} // namespace solvane::server
