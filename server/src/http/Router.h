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
    // A route that takes bodies larger than the server's limit (a playlist upload):
    // only its own requests may send that much.
    void setBodyLimit(const QByteArray& method, const QString& pattern, qint64 maxBytes);
    // The body limit of the route a request goes to, or `fallback` when it has none of its own.
    qint64 bodyLimit(const QByteArray& method, const QString& path, qint64 fallback) const;
    // The largest limit of any route, at least `fallback`.
    qint64 largestBodyLimit(qint64 fallback) const;
    void setAuthenticator(Authenticator auth) { m_auth = std::move(auth); }

    // With an API base set ("/api/v2"), the router sees whole paths: those under
    // the base go to the API routes (with Request::path made relative to the
    // base, as without one), every other path to the pages. Without a base every
    // path is an API path below it.
    void setApiBase(const QString& base) { m_apiBase = base; }
    // A page outside the API base (the operator's web pages, the pairing link);
    // never authenticated. The handler sets the content type.
    void addPage(const QByteArray& method, const QString& pattern, Handler handler);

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
        qint64 maxBody = -1; // -1: the server's limit
    };
    // The routes a whole path belongs to (API or pages), and the path they see.
    const std::vector<Route>& routesFor(const QString& path, QString* routedPath) const;
    static const Route* find(const std::vector<Route>& routes, const QByteArray& method,
                             const QStringList& segs, QStringList* params, bool* pathKnown);
    std::vector<Route> m_routes;
    std::vector<Route> m_pages;
    Authenticator m_auth;
    QString m_apiBase;
};

} // namespace solvane::server
