#include "ui/shell/Router.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "solvane.router")

namespace solvane {

namespace {
const QString appRoot = QStringLiteral("qrc:/Solvane/Shell/qml/");

// Splits "/a/b?x=1#f" into its path segments; the query and fragment are not routing's business.
QString pathOf(const QString& location) {
    qsizetype end = location.size();
    for (QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = location.indexOf(stop);
        if (at >= 0 && at < end) {
            end = at;
        }
    }
    return location.left(end);
}

// What the log may say about a location: its route, never its parameters (a pairing link
// carries a token).
QString logged(const RouteMatch& match) {
    return match.matched ? match.pattern : QStringLiteral("(no route)");
}

QList<Router::Route>& routeTable() {
    static QList<Router::Route> table;
    return table;
}

QHash<QString, QUrl>& viewTable() {
    static QHash<QString, QUrl> views;
    return views;
}

// A view in the resources that is not there (a file renamed without its registration).
bool missing(const QUrl& page) {
    return page.scheme() == QLatin1String("qrc") && !QFile::exists(QLatin1Char(':') + page.path());
}
} // namespace

Router::Router(QObject* parent) : QObject(parent) {}

void Router::addRoute(const Route& route) {
    QList<Route>& table = routeTable();
    for (Route& row : table) {
        if (row.pattern == route.pattern) {
            row = route;
            return;
        }
    }
    table.append(route);
}

const QList<Router::Route>& Router::routes() {
    return routeTable();
}

void Router::addView(const QString& name, const QUrl& page) {
    viewTable().insert(name, page);
}

RouteMatch Router::match(const QString& location) {
    RouteMatch result;
    result.location = location;
    result.path = pathOf(location);
    if (!result.path.startsWith(QLatin1Char('/'))) {
        return result;
    }
    const QStringList segments = result.path.split(QLatin1Char('/')).mid(1);
    for (const Route& route : routes()) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/')).mid(1);
        if (pattern.size() != segments.size()) {
            continue;
        }
        QVariantMap params;
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                // A required parameter: an empty segment ("/pair/") does not match.
                ok = !segments[i].isEmpty();
                params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                ok = pattern[i] == segments[i];
            }
        }
        if (ok) {
            result.matched = true;
            result.pattern = route.pattern;
            result.screen = route.screen;
            result.params = params;
            return result;
        }
    }
    return result;
}

QUrl Router::pageFor(const RouteMatch& match) {
    if (!match.matched) {
        return QUrl(appRoot + QStringLiteral("NotFoundPage.qml"));
    }
    for (const Route& route : routes()) {
        if (route.pattern == match.pattern && !route.page.isEmpty()) {
            if (!missing(route.page)) {
                return route.page;
            }
            qCWarning(lcRouter) << "the view of" << route.pattern << "is missing:" << route.page;
        }
    }
    return QUrl(appRoot + QStringLiteral("PlaceholderPage.qml"));
}

QVariantMap Router::pagePropertiesFor(const RouteMatch& match, const QVariant& extra) {
    QVariantMap properties = match.params;
    if (!match.matched) {
        properties.insert(QStringLiteral("location"), match.location);
        return properties;
    }
    if (pageFor(match).path().endsWith(QLatin1String("PlaceholderPage.qml"))) {
        properties.insert(QStringLiteral("screenName"), match.screen);
        return properties;
    }
    if (extra.isValid()) {
        properties.insert(QStringLiteral("extra"), extra);
    }
    return properties;
}

void Router::go(const QString& location, const QVariant& extra) {
    Entry entry{match(location), extra};
    qCDebug(lcRouter) << "go" << logged(entry.match);
    m_stack = {entry};
    emit pageReplacedAll(pageFor(entry.match), pagePropertiesFor(entry.match, extra));
    emit stackChanged();
}

void Router::push(const QString& location, const QVariant& extra) {
    Entry entry{match(location), extra};
    qCDebug(lcRouter) << "push" << logged(entry.match);
    m_stack.append(entry);
    emit pagePushed(pageFor(entry.match), pagePropertiesFor(entry.match, extra));
    emit stackChanged();
}

void Router::pushView(const QString& name, const QVariant& extra) {
    Entry entry;
    entry.match.matched = true;
    entry.match.location = location();
    entry.match.path = pathOf(entry.match.location);
    entry.match.screen = name;
    entry.extra = extra;
    qCDebug(lcRouter) << "push view" << name;
    m_stack.append(entry);
    QVariantMap properties;
    if (extra.isValid()) {
        properties.insert(QStringLiteral("extra"), extra);
    }
    QUrl page = viewTable().value(name);
    if (page.isEmpty() || missing(page)) {
        qCWarning(lcRouter) << "no view registered as" << name;
        page = QUrl(appRoot + QStringLiteral("NotFoundPage.qml"));
        properties.insert(QStringLiteral("location"), name);
    }
    emit pagePushed(page, properties);
    emit stackChanged();
}

bool Router::back() {
    if (m_stack.size() <= 1) {
        return false;
    }
    m_stack.removeLast();
    emit pagePopped();
    emit stackChanged();
    return true;
}

QString Router::location() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().match.location;
}

QString Router::screen() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().match.screen;
}

} // namespace solvane
