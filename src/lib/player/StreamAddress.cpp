#include "lib/player/StreamAddress.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace solvane::stream_address {

namespace {
const QStringList& networkSchemes() {
    static const QStringList schemes = {
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtmp"), QStringLiteral("rtmps"),
        QStringLiteral("rtmpe"), QStringLiteral("rtmpt"), QStringLiteral("rtsp"), QStringLiteral("rtsps"),
        QStringLiteral("rtp"),   QStringLiteral("udp"),   QStringLiteral("srt"),  QStringLiteral("mms"),
        QStringLiteral("mmsh"),  QStringLiteral("mmst"),
    };
    return schemes;
}
} // namespace

bool isNetworkUrl(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed != address || address.isEmpty()) {
        return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    return networkSchemes().contains(url.scheme().toLower());
}

bool isLocalPath(const QString& address) {
    if (address.isEmpty() || address.contains(QChar(0))) {
        return false;
    }
    // "C:/x" on Windows is a path, not a URL with scheme "c"; elsewhere a path starts with "/".
    if (!QDir::isAbsolutePath(address)) {
        return false;
    }
    return !address.contains(QStringLiteral("://"));
}

QString redactUrls(const QString& text) {
    static const QRegularExpression urlPattern(
        QStringLiteral(R"(([a-zA-Z][a-zA-Z0-9+.-]*)://([^/\s'"()]*)[^\s'"()]*)"));
    QString out;
    qsizetype last = 0;
    auto it = urlPattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        QString authority = m.captured(2);
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            authority = authority.mid(at + 1); // drop user:password@
        }
        out += m.captured(1) + QStringLiteral("://") + authority + QStringLiteral("/…");
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

} // namespace solvane::stream_address
