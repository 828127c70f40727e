#include "http/Router.h"

#include "store/Db.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcRouter, "solvane.server.http")

namespace solvane::server {

void Router::add(const QByteArray& method, const QString& pattern, Handler handler, bool needsAuth,
                 bool slow) {
    m_routes.push_back({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler),
                        needsAuth, slow, -1});
}

bool Router::isSlow(const QByteArray& method, const QString& path) const {
    QStringList params;
    bool known = false;
    QString routed;
    const std::vector<Route>& routes = routesFor(path, &routed);
    const Route* r = find(routes, method, segments(routed), &params, &known);
    return r && r->slow;
}

void Router::setBodyLimit(const QByteArray& method, const QString& pattern, qint64 maxBytes) {
    const QStringList segs = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (Route& r : m_routes) {
        if (r.method == method && r.segs == segs) {
            r.maxBody = maxBytes;
        }
    }
}

qint64 Router::bodyLimit(const QByteArray& method, const QString& path, qint64 fallback) const {
    QStringList params;
    bool known = false;
    QString routed;
    const std::vector<Route>& routes = routesFor(path, &routed);
    const Route* r = find(routes, method, segments(routed), &params, &known);
    return r && r->maxBody >= 0 ? r->maxBody : fallback;
}

qint64 Router::largestBodyLimit(qint64 fallback) const {
    qint64 largest = fallback;
    for (const Route& r : m_routes) {
        largest = qMax(largest, r.maxBody);
    }
    return largest;
}

QStringList Router::segments(const QString& encodedPath) {
    QStringList out;
    const auto parts = QStringView(encodedPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out.reserve(parts.size());
    for (QStringView p : parts) {
        out.append(p.contains(QLatin1Char('%')) ? QUrl::fromPercentEncoding(p.toUtf8()) : p.toString());
    }
    return out;
}

void Router::addPage(const QByteArray& method, const QString& pattern, Handler handler) {
    m_pages.push_back(
        {method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler), false, false, -1});
}

const std::vector<Router::Route>& Router::routesFor(const QString& path, QString* routedPath) const {
    if (m_apiBase.isEmpty()) {
        *routedPath = path;
        return m_routes;
    }
    if (path == m_apiBase || path.startsWith(m_apiBase + QLatin1Char('/'))) {
        *routedPath = path.mid(m_apiBase.size());
        return m_routes;
    }
    *routedPath = path;
    return m_pages;
}

const Router::Route* Router::find(const std::vector<Route>& routes, const QByteArray& method,
                                  const QStringList& segs, QStringList* params, bool* pathKnown) {
    for (const Route& r : routes) {
        if (r.segs.size() != segs.size()) {
            continue;
        }
        QStringList p;
        bool ok = true;
        for (qsizetype i = 0; i < segs.size(); ++i) {
            const QString& s = r.segs.at(i);
            if (s.startsWith(QLatin1Char(':'))) {
                p.append(segs.at(i));
            } else if (s != segs.at(i)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            continue;
        }
        *pathKnown = true;
        if (r.method == method || (method == "HEAD" && r.method == "GET")) {
            *params = p;
            return &r;
        }
    }
    return nullptr;
}

Response Router::dispatch(Request& request) const {
    QStringList params;
    bool pathKnown = false;
    QString routed;
    const std::vector<Route>& routes = routesFor(request.path, &routed);
    request.path = routed;
    const Route* match = find(routes, request.method, segments(request.path), &params, &pathKnown);
    try {
        if (!match) {
            if (pathKnown) {
                return fail(405, QStringLiteral("METHOD_NOT_ALLOWED"),
                            QStringLiteral("This method is not allowed here."));
            }
            return fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such endpoint."));
        }
        request.params = params;
        if (match->needsAuth && !(m_auth && m_auth(request))) {
            throw errors::unauthorized();
        }
        return match->handler(request);
    } catch (const ApiError& e) {
        return fail(e.status, e.code, e.message, e.details);
    } catch (const DbError& e) {
        qCWarning(lcRouter) << "database error:" << e.what();
        return fail(500, QStringLiteral("SERVER_ERROR"),
                    QStringLiteral("Something went wrong on the server."));
    } catch (const std::exception& e) {
        qCWarning(lcRouter) << "handler failed:" << e.what();
        return fail(500, QStringLiteral("SERVER_ERROR"),
                    QStringLiteral("Something went wrong on the server."));
    }
}

} // namespace solvane::server
