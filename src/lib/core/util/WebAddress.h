#pragma once

#include <QString>
#include <QUrl>

namespace solvane::web_address {

// True for an absolute http or https address with a host: the only addresses that posters,
// logos and links from the service or a playlist may load or open. Anything else
// ("file:", "qrc:", "javascript:", relative paths, text with spaces) is refused.
// Inline so that the QML modules can use it without linking the core library.
inline bool isHttpUrl(const QString& address) {
    if (address.isEmpty() || address.trimmed() != address) {
        return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

inline bool isHttpUrl(const QUrl& url) {
    return isHttpUrl(url.toString(QUrl::FullyEncoded));
}

} // namespace solvane::web_address
