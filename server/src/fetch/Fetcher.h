#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileDevice>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace solvane::server {

struct FetchPolicy {
    // Sources on loopback, private, link-local and other special addresses.
    bool allowPrivate = false;
    qint64 maxBytes = qint64(512) << 20;
    int idleTimeoutMs = 30000;
    int totalTimeoutMs = 600000;
    // Beside the time-out of each fetch: when the work the fetch is part of (an
    // import, a guide) runs out of time.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    int lookupTimeoutMs = 10000;
    int maxRedirects = 5;
    // What is read (and thrown away) of an error answer before giving up on it.
    qint64 maxErrorBodyBytes = 64 * 1024;
    // Tests only: a name whose addresses are not checked (to reach a hostile
    // test host on loopback while judging where it redirects to).
    QString exemptHostForTesting;
};

struct FetchError {
    QString message; // a sentence for the user
    int httpStatus = 0;
};

// Blocking HTTP GET for pool threads (runs its own event loop; never call it on
// a request worker). Every fetch is bounded in size and time and accepts only
// http and https. The host is looked up once per hop and the connection goes to
// the address that was checked (no second lookup, so no DNS rebinding); unless
// the policy allows them, special addresses are refused on the first request and
// after every redirect. Redirects are followed by hand: at most maxRedirects,
// never from https to http.
class Fetcher {
public:
    explicit Fetcher(FetchPolicy policy) : m_policy(policy) {}

    // Streams the body to `sink`; a sink that returns false stops the fetch.
    bool get(const QUrl& url, const std::function<bool(QByteArrayView)>& sink, FetchError* error);
    // The whole body, for small answers; at most `limit` bytes of it when given.
    bool getAll(const QUrl& url, QByteArray* body, FetchError* error, qint64 limit = -1);
    // Streams the body into `file` (open for writing) and flushes it. `stored` tells a
    // fetch that failed from a file that could not take what arrived (a full disk).
    bool saveTo(const QUrl& url, QFileDevice& file, FetchError* error, bool* stored);

    // Checks the scheme and, for literal addresses, the address.
    bool checkUrl(const QUrl& url, FetchError* error) const;
    // False for every address that is not global unicast: loopback, private,
    // shared (CGNAT), link-local, multicast, documentation and benchmark ranges,
    // 192.0.0/24, NAT64, 6to4, Teredo, IPv4-mapped and -compatible IPv6, ...
    static bool isPublicAddress(const QHostAddress& address);
    // Whether a redirect from `from` to `to` may be followed: http(s) only, and
    // never from https to http.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);

    // Tests replace name look-ups with this (nullptr restores the system's).
    using Resolver = std::function<QList<QHostAddress>(const QString& host)>;
    static void setResolverForTesting(Resolver resolver);

private:
    bool resolve(const QString& host, QList<QHostAddress>* out, FetchError* error);
    FetchPolicy m_policy;
};

} // namespace solvane::server
