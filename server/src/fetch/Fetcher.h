#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QHostAddress;

namespace solvane::server {

struct FetchPolicy {
    bool allowPrivate = false;
    qint64 maxBytes = qint64(512) << 20;
    int idleTimeoutMs = 30000;
    int totalTimeoutMs = 600000;
    int maxRedirects = 5;
};

struct FetchError {
    QString message;   // a sentence for the user
    int httpStatus = 0;
};

// Blocking HTTP GET for worker threads (runs its own event loop). Every fetch
// is bounded in size and time, accepts only http and https, and refuses hosts
// that resolve to loopback or private addresses unless the policy allows them,
// on the first request and after every redirect.
class Fetcher {
public:
    explicit Fetcher(FetchPolicy policy) : m_policy(policy) {}

    // Streams the body to `sink`; a sink that returns false stops the fetch.
    bool get(const QUrl& url, const std::function<bool(QByteArrayView)>& sink, FetchError* error);
    // The whole body, for small answers.
    bool getAll(const QUrl& url, QByteArray* body, FetchError* error);

    // Checks scheme and host; on failure fills `error`.
    bool checkUrl(const QUrl& url, FetchError* error) const;
    static bool isPublicAddress(const QHostAddress& address);

private:
    FetchPolicy m_policy;
};

} // namespace solvane::server
