#pragma once

#include "http/Http.h"

#include <functional>
#include <vector>

namespace solvane::server {

// Method and path dispatch below the API base. Patterns are written like
// "/profiles/:uuid/channels"; a ":name" segment matches one percent-decoded
// path segment and lands in Request::params.
class Router {
public:
    using Handler = std::function<Response(Request&)>;
    using Authenticator = std::function<bool(Request&)>;

    // `slow` routes may wait on a source: the HTTP layer runs them on a bounded
    // pool of their own, never on a request worker.
    void add(const QByteArray& method, const QString& pattern, Handler handler, bool needsAuth = true,
             bool slow = false);
    bool isSlow(const QByteArray& method, const QString& path) const;
    void setAuthenticator(Authenticator auth) { m_auth = std::move(auth); }

    // Finds the route, checks the token and runs the handler. Never throws:
    // every failure becomes an error envelope.
    Response dispatch(Request& request) const;

    // Splits and percent-decodes a raw (encoded) path.
    static QStringList segments(const QString& encodedPath);

private:
    struct Route {
        QByteArray method;
        QStringList segs;
        Handler handler;
        bool needsAuth;
        bool slow;
    };
    const Route* find(const QByteArray& method, const QStringList& segs, QStringList* params, bool* pathKnown) const;
    std::vector<Route> m_routes;
    Authenticator m_auth;
};

} // namespace solvane::server
