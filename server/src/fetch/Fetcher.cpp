#include "fetch/Fetcher.h"

#include "util/Shutdown.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace solvane::server {

namespace {

QMutex g_resolverMutex;
Fetcher::Resolver g_resolver;

bool inV4(quint32 a, quint32 net, int bits) {
    const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
    return (a & mask) == (net & mask);
}

constexpr quint32 v4(int a, int b, int c, int d) {
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

bool publicV4(quint32 a) {
    struct Range {
        quint32 net;
        int bits;
    };
    static const Range special[] = {
        {v4(0, 0, 0, 0), 8},       {v4(10, 0, 0, 0), 8},     {v4(100, 64, 0, 0), 10},
        {v4(127, 0, 0, 0), 8},     {v4(169, 254, 0, 0), 16}, {v4(172, 16, 0, 0), 12},
        {v4(192, 0, 0, 0), 24},    {v4(192, 0, 2, 0), 24},   {v4(192, 31, 196, 0), 24},
        {v4(192, 52, 193, 0), 24}, {v4(192, 88, 99, 0), 24}, {v4(192, 168, 0, 0), 16},
        {v4(192, 175, 48, 0), 24}, {v4(198, 18, 0, 0), 15},  {v4(198, 51, 100, 0), 24},
        {v4(203, 0, 113, 0), 24},  {v4(224, 0, 0, 0), 4},    {v4(240, 0, 0, 0), 4},
    };
    for (const Range& r : special) {
        if (inV4(a, r.net, r.bits)) {
            return false;
        }
    }
    return true;
}

bool startsWith(const Q_IPV6ADDR& a, std::initializer_list<quint8> prefix, int bits) {
    int i = 0;
    for (quint8 b : prefix) {
        const int take = qMin(8, bits - i * 8);
        if (take <= 0) {
            break;
        }
        const quint8 mask = quint8(0xff << (8 - take));
        if ((a[i] & mask) != (b & mask)) {
            return false;
        }
        ++i;
    }
    return true;
}

bool publicV6(const Q_IPV6ADDR& a) {
    // Only global unicast (2000::/3) can be public at all.
    if ((a[0] & 0xe0) != 0x20) {
        return false; // also ::/128, ::1, ::ffff:0:0/96, ::/96, 64:ff9b::/96, 100::/64, fc00::/7, fe80::/10,
                      // ff00::/8
    }
    if (startsWith(a, {0x20, 0x01, 0x00},
                   23)) { // 2001::/23 IETF protocol assignments (Teredo, benchmarking, ORCHID)
        return false;
    }
    if (startsWith(a, {0x20, 0x01, 0x0d, 0xb8}, 32)) { // documentation
        return false;
    }
    if (startsWith(a, {0x20, 0x02}, 16)) { // 6to4 embeds any IPv4 address
        return false;
    }
    if (startsWith(a, {0x3f, 0xff}, 20)) { // documentation (RFC 9637)
        return false;
    }
    return true;
}

QString hostForUrl(const QHostAddress& a) {
    return a.toString(); // QUrl::setHost adds the brackets for IPv6
}

QString refusedMessage() {
    return QStringLiteral("Sources on local or private network addresses are not allowed here.");
}

} // namespace

void Fetcher::setResolverForTesting(Resolver resolver) {
    QMutexLocker lock(&g_resolverMutex);
    g_resolver = std::move(resolver);
}

bool Fetcher::isPublicAddress(const QHostAddress& a) {
    if (a.isNull()) {
        return false;
    }
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        return publicV4(a.toIPv4Address());
    }
    return publicV6(a.toIPv6Address());
}

bool Fetcher::redirectAllowed(const QUrl& from, const QUrl& to) {
    const QString a = from.scheme().toLower();
    const QString b = to.scheme().toLower();
    if (b != QLatin1String("http") && b != QLatin1String("https")) {
        return false;
    }
    return !(a == QLatin1String("https") && b == QLatin1String("http"));
}

bool Fetcher::checkUrl(const QUrl& url, FetchError* error) const {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        error->message = QStringLiteral("The address must start with http:// or https://.");
        return false;
    }
    if (!url.userName().isEmpty() || !url.password().isEmpty()) {
        // Credentials in the authority are often used to disguise the real host.
        error->message = QStringLiteral("Addresses with a user name before the host are not supported.");
        return false;
    }
    QHostAddress literal;
    if (!m_policy.allowPrivate && literal.setAddress(url.host()) && !isPublicAddress(literal)) {
        error->message = refusedMessage();
        return false;
    }
    return true;
}

bool Fetcher::resolve(const QString& host, QList<QHostAddress>* out, FetchError* error) {
    QHostAddress literal;
    if (literal.setAddress(host)) {
        *out = {literal};
    } else {
        Resolver custom;
        {
            QMutexLocker lock(&g_resolverMutex);
            custom = g_resolver;
        }
        if (custom) {
            *out = custom(host);
        } else {
            // Asynchronous, so that a resolver that never answers is bounded too.
            QEventLoop loop;
            bool done = false;
            QHostInfo info;
            const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& i) {
                info = i;
                done = true;
                loop.quit();
            });
            QTimer::singleShot(m_policy.lookupTimeoutMs, &loop, &QEventLoop::quit);
            if (!done) {
                loop.exec();
            }
            if (!done) {
                QHostInfo::abortHostLookup(id);
                error->message = QStringLiteral("The server %1 could not be found (time-out).").arg(host);
                return false;
            }
            *out = info.addresses();
        }
    }
    if (out->isEmpty()) {
        error->message = QStringLiteral("The server %1 could not be found.").arg(host);
        return false;
    }
    if (!m_policy.allowPrivate && !(host == m_policy.exemptHostForTesting && !host.isEmpty())) {
        // One special address among the answers is enough to refuse: a name that
        // mixes them is either misconfigured or an attack.
        for (const QHostAddress& a : std::as_const(*out)) {
            if (!isPublicAddress(a)) {
                error->message = refusedMessage();
                return false;
            }
        }
    }
    return true;
}

bool Fetcher::get(const QUrl& startUrl, const std::function<bool(QByteArrayView)>& sink, FetchError* error) {
    QElapsedTimer clock;
    clock.start();
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy); // the connection goes to the checked address, not a proxy's choice
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    nam.setAutoDeleteReplies(false);

    QUrl url = startUrl;
    for (int hop = 0;; ++hop) {
        if (!checkUrl(url, error)) {
            return false;
        }
        const QString host = url.host();
        QList<QHostAddress> addresses;
        if (!resolve(host, &addresses, error)) {
            return false;
        }
        qint64 left = m_policy.totalTimeoutMs - clock.elapsed();
        if (!m_policy.deadline.isForever()) {
            left = qMin(left, m_policy.deadline.remainingTime());
        }
        if (left <= 0) {
            error->message = QStringLiteral("The source took too long to download.");
            return false;
        }
        // Connect to the address that was checked; the name travels in the Host
        // header and, for https, in SNI and the certificate check.
        const QHostAddress target = addresses.first();
        QUrl pinned = url;
        pinned.setHost(hostForUrl(target));
        QNetworkRequest req(pinned);
        QByteArray hostHeader = QUrl::toAce(host);
        if (hostHeader.isEmpty()) {
            hostHeader = host.toLatin1();
        }
        if (host.contains(QLatin1Char(':'))) {
            hostHeader = '[' + host.toLatin1() + ']';
        }
        if (url.port() != -1) {
            hostHeader += ':' + QByteArray::number(url.port());
        }
        req.setRawHeader("Host", hostHeader);
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            req.setPeerVerifyName(host);
        }
        req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Solvane-Server/" SOLVANE_SERVER_VERSION));
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setTransferTimeout(0);
        QNetworkReply* reply = nam.get(req);
        reply->setReadBufferSize(1 << 20);

        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        QTimer total;
        total.setSingleShot(true);
        qint64 received = 0;
        qint64 errorBytes = 0;
        QString failure;
        bool stoppedBySink = false;

        auto abortWith = [&](const QString& why) {
            if (failure.isEmpty()) {
                failure = why;
            }
            reply->abort();
        };
        auto statusOf = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
        QObject::connect(&idle, &QTimer::timeout, &loop,
                         [&] { abortWith(QStringLiteral("The source stopped answering (time-out).")); });
        QObject::connect(&total, &QTimer::timeout, &loop,
                         [&] { abortWith(QStringLiteral("The source took too long to download.")); });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            idle.start(m_policy.idleTimeoutMs);
            const int status = statusOf();
            const QByteArray chunk = reply->readAll();
            if (status >= 300) {
                // Error and redirect bodies are not the source: read and drop a
                // little of them, never an endless stream.
                errorBytes += chunk.size();
                if (errorBytes > m_policy.maxErrorBodyBytes) {
                    abortWith(QStringLiteral("The source answered with HTTP status %1.").arg(status));
                }
                return;
            }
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
        // The process is stopping (util/Shutdown.h): no fetch holds it up.
        QTimer stopping;
        QObject::connect(&stopping, &QTimer::timeout, &loop, [&] {
            if (shutdown::requested()) {
                abortWith(QStringLiteral("The server is stopping."));
            }
        });
        stopping.start(50);
        idle.start(m_policy.idleTimeoutMs);
        total.start(int(qMin<qint64>(left, INT_MAX)));
        if (!reply->isFinished()) {
            loop.exec();
        }

        const int status = statusOf();
        if (!stoppedBySink && failure.isEmpty() && reply->error() == QNetworkReply::NoError && status < 300) {
            const QByteArray rest = reply->readAll();
            if (!rest.isEmpty()) {
                received += rest.size();
                if (received > m_policy.maxBytes) {
                    failure = QStringLiteral("The source is larger than this server accepts.");
                } else if (!sink(rest)) {
                    stoppedBySink = true;
                }
            }
        }
        const QNetworkReply::NetworkError netError = reply->error();
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        delete reply;

        if (stoppedBySink) {
            return true;
        }
        if (!failure.isEmpty()) {
            error->message = failure;
            error->httpStatus = status;
            return false;
        }
        if (status >= 300 && status < 400 && status != 304 && location.isValid() && !location.isEmpty()) {
            if (hop >= m_policy.maxRedirects) {
                error->message = QStringLiteral("The source redirected too many times.");
                error->httpStatus = status;
                return false;
            }
            const QUrl next = url.resolved(location);
            if (!redirectAllowed(url, next)) {
                error->message =
                    QStringLiteral("The source redirected from a secure to an insecure address.");
                error->httpStatus = status;
                return false;
            }
            url = next;
            continue;
        }
        if (status >= 300) {
            error->httpStatus = status;
            error->message = QStringLiteral("The source answered with HTTP status %1.").arg(status);
            return false;
        }
        if (netError != QNetworkReply::NoError) {
            error->httpStatus = status;
            switch (netError) {
            case QNetworkReply::ConnectionRefusedError:
                error->message = QStringLiteral("The source refused the connection.");
                break;
            case QNetworkReply::HostNotFoundError:
                error->message = QStringLiteral("The server %1 could not be found.").arg(host);
                break;
            case QNetworkReply::SslHandshakeFailedError:
                error->message = QStringLiteral("The source's secure connection could not be verified.");
                break;
            default:
                // Not errorString(): it repeats the URL, and panel URLs carry passwords.
                error->message = QStringLiteral("The source could not be downloaded (network error %1).")
                                     .arg(int(netError));
            }
            return false;
        }
        return true;
    }
}

bool Fetcher::getAll(const QUrl& url, QByteArray* body, FetchError* error, qint64 limit) {
    body->clear();
    bool over = false;
    const bool got = get(
        url,
        [&](QByteArrayView chunk) {
            if (limit >= 0 && body->size() + chunk.size() > limit) {
                over = true;
                return false;
            }
            body->append(chunk);
            return true;
        },
        error);
    if (over) {
        body->clear();
        error->message = QStringLiteral("The source is larger than this server accepts.");
        return false;
    }
    return got;
}

bool Fetcher::saveTo(const QUrl& url, QFileDevice& file, FetchError* error, bool* stored) {
    bool writeFailed = false;
    const bool fetched = get(
        url,
        [&](QByteArrayView chunk) {
            if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
                writeFailed = true;
                return false;
            }
            return true;
        },
        error);
    *stored = !writeFailed && file.flush() && file.error() == QFileDevice::NoError;
    return fetched && *stored;
}

} // namespace solvane::server
