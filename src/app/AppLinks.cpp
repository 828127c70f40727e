#include "app/AppLinks.h"

#include "ui/shell/Router.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLinks, "solvane.links")

namespace solvane {

namespace {
const QString startLocation = QStringLiteral("/");

// The one path segment after "/pair/", or nothing.
std::optional<QString> pairingToken(const QString& path) {
    static const QString prefix = QStringLiteral("/pair/");
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    QString token = path.mid(prefix.size());
    if (token.endsWith(QLatin1Char('/'))) {
        token.chop(1);
    }
    if (token.isEmpty() || token.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return token;
}

int defaultPort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

AppLinks::AppLinks(Router* router, QUrl operatorUrl, QObject* parent)
    : QObject(parent), m_router(router), m_operator(std::move(operatorUrl)) {
    connect(router, &Router::stackChanged, this, &AppLinks::deliver);
}

std::optional<QString> AppLinks::locationFor(const QString& link, const QUrl& operatorUrl) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    std::optional<QString> token;
    if (url.scheme() == QLatin1String("solvane")) {
        // solvane://pair/<token>: "pair" is the host part.
        if (url.host() == QLatin1String("pair") && url.userInfo().isEmpty() && url.port() == -1) {
            token = pairingToken(QStringLiteral("/pair") + url.path(QUrl::FullyDecoded));
        }
    } else if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
               url.scheme() == operatorUrl.scheme() &&
               url.host().compare(operatorUrl.host(), Qt::CaseInsensitive) == 0 &&
               defaultPort(url) == defaultPort(operatorUrl) && url.userInfo().isEmpty()) {
        token = pairingToken(url.path(QUrl::FullyDecoded));
    }
    if (!token) {
        return std::nullopt;
    }
    // The token is one path segment of the program's location, whatever it holds.
    return QStringLiteral("/pair/") + QString::fromLatin1(QUrl::toPercentEncoding(*token));
}

int AppLinks::open(const QStringList& links) {
    int accepted = 0;
    for (const QString& link : links) {
        if (const std::optional<QString> location = locationFor(link, m_operator)) {
            m_pending.append(*location);
            ++accepted;
        } else {
            // The link itself may carry a secret: say only that it was refused.
            qCWarning(lcLinks) << "Ignored a link that Solvane does not open";
            emit refused();
        }
    }
    deliver();
    return accepted;
}

void AppLinks::deliver() {
    if (!m_router || m_pending.isEmpty()) {
        return;
    }
    // Start-up registers the device and checks for maintenance first; links wait for it.
    if (m_router->depth() == 0 || m_router->location() == startLocation) {
        return;
    }
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& location : pending) {
        // The same link opened twice in a row shows one page.
        if (m_router->location() != location) {
            m_router->push(location);
        }
    }
}

} // namespace solvane
