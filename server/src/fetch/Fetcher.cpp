#include "fetch/Fetcher.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace solvane::server {

bool Fetcher::isPublicAddress(const QHostAddress& a) {
    if (a.isNull() || a.isLoopback() || a.isMulticast() || a.isLinkLocal() || a.isBroadcast() ||
        a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6) {
        return false;
    }
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);  // also unwraps ::ffff:a.b.c.d
    if (isV4) {
        const quint8 b0 = v4 >> 24, b1 = (v4 >> 16) & 0xff;
        if (b0 == 0 || b0 == 10 || b0 == 127 || (b0 == 169 && b1 == 254) || (b0 == 172 && (b1 & 0xf0) == 16) ||
            (b0 == 192 && b1 == 168) || (b0 == 100 && (b1 & 0xc0) == 64) || b0 >= 224) {
            return false;
        }
        return true;
    }
    const Q_IPV6ADDR v6 = a.toIPv6Address();
    if ((v6[0] & 0xfe) == 0xfc) {  // unique local
        return false;
    }
    if (v6[0] == 0xfe && (v6[1] & 0xc0) == 0xc0) {  // site local (deprecated)
        return false;
    }
    return !a.isUniqueLocalUnicast() && !a.isSiteLocal();
}

bool Fetcher::checkUrl(const QUrl& url, FetchError* error) const {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        error->message = QStringLiteral("The address must start with http:// or https://.");
        return false;
    }
    if (m_policy.allowPrivate) {
        return true;
    }
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(url.host())) {
        addresses.append(literal);
    } else {
        const QHostInfo info = QHostInfo::fromName(url.host());
        addresses = info.addresses();
        if (addresses.isEmpty()) {
            error->message = QStringLiteral("The server %1 could not be found.").arg(url.host());
            return false;
        }
    }
    for (const QHostAddress& a : std::as_const(addresses)) {
        if (!isPublicAddress(a)) {
            error->message = QStringLiteral("Sources on local or private network addresses are not allowed here.");
            return false;
        }
    }
    return true;
}

bool Fetcher::get(const QUrl& url, const std::function<bool(QByteArrayView)>& sink, FetchError* error) {
    if (!checkUrl(url, error)) {
        return false;
    }
    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest req(url);
    req.setMaximumRedirectsAllowed(m_policy.maxRedirects);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Solvane-Server/" SOLVANE_SERVER_VERSION));
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = nam.get(req);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QTimer total;
    total.setSingleShot(true);
    qint64 received = 0;
    QString failure;
    bool stoppedBySink = false;

    auto abortWith = [&](const QString& why) {
        if (failure.isEmpty()) {
            failure = why;
        }
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop,
                     [&] { abortWith(QStringLiteral("The source stopped answering (time-out).")); });
    QObject::connect(&total, &QTimer::timeout, &loop,
                     [&] { abortWith(QStringLiteral("The source took too long to download.")); });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        FetchError e;
        if (!checkUrl(target, &e)) {
            abortWith(e.message);
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        idle.start(m_policy.idleTimeoutMs);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) {
            return;  // error bodies are not the source
        }
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > m_policy.maxBytes) {
            abortWith(QStringLiteral("The source is larger than this server accepts."));
            return;
        }
        if (!sink(chunk)) {
            stoppedBySink = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(m_policy.idleTimeoutMs);
    total.start(m_policy.totalTimeoutMs);
    loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!stoppedBySink && failure.isEmpty() && reply->error() == QNetworkReply::NoError && status < 300) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty()) {
            received += rest.size();
            if (received > m_policy.maxBytes) {
                failure = QStringLiteral("The source is larger than this server accepts.");
            } else {
                sink(rest);
            }
        }
    }
    reply->deleteLater();
    if (stoppedBySink) {
        return true;
    }
    if (!failure.isEmpty()) {
        error->message = failure;
        error->httpStatus = status;
        return false;
    }
    if (status >= 400) {
        error->httpStatus = status;
        error->message = QStringLiteral("The source answered with HTTP status %1.").arg(status);
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        error->httpStatus = status;
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
            error->message = QStringLiteral("The source refused the connection.");
            break;
        case QNetworkReply::HostNotFoundError:
            error->message = QStringLiteral("The server %1 could not be found.").arg(url.host());
            break;
        case QNetworkReply::TooManyRedirectsError:
            error->message = QStringLiteral("The source redirected too many times.");
            break;
        case QNetworkReply::SslHandshakeFailedError:
            error->message = QStringLiteral("The source's secure connection could not be verified.");
            break;
        default:
            // Not errorString(): it repeats the URL, and panel URLs carry passwords.
            error->message = QStringLiteral("The source could not be downloaded (network error %1).")
                                 .arg(int(reply->error()));
        }
        return false;
    }
    return true;
}

bool Fetcher::getAll(const QUrl& url, QByteArray* body, FetchError* error) {
    body->clear();
    return get(
        url,
        [body](QByteArrayView chunk) {
            body->append(chunk);
            return true;
        },
        error);
}

} // namespace solvane::server
