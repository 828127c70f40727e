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

namespace {
bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// What may stand in a URL's path and query as it is: unreserved characters and the
// delimiters. Square brackets belong in the host only (IPv6).
bool keptAsIs(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    return u < 0x80 && QStringView(u"-._~:/?#@!$&'()*+,;=").contains(c);
}

void appendEncoded(QString& out, QStringView c) {
    for (const char byte : c.toUtf8()) {
        out +=
            QLatin1Char('%') + QString::number(uchar(byte), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
}
} // namespace

std::optional<QString> normalizedNetworkUrl(const QString& address) {
    if (address.isEmpty() || address.size() > maxAddressLength) {
        return std::nullopt;
    }
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0) {
        return std::nullopt;
    }
    QString out;
    out.reserve(address.size() + 16);
    const qsizetype hostStart = schemeEnd + 3;
    bool inHost = true;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return std::nullopt; // a line break or a NUL is never part of an address
        }
        if (i >= hostStart && inHost &&
            (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))) {
            inHost = false;
        }
        if (i < hostStart || inHost) {
            if (c.isSpace()) {
                return std::nullopt; // no host has a space in it
            }
            out += c; // the host is QUrl's to judge; encoding it would change the server
            continue;
        }
        if (c == QLatin1Char('%')) {
            // An escape that is already there stays one: an address is never encoded twice.
            const bool escape =
                i + 2 < address.size() && isHex(address.at(i + 1)) && isHex(address.at(i + 2));
            out += escape ? QStringLiteral("%") : QStringLiteral("%25");
            continue;
        }
        if (keptAsIs(c)) {
            out += c;
        } else {
            // A letter beyond the first plane is two UTF-16 units, encoded as one.
            const qsizetype units =
                c.isHighSurrogate() && i + 1 < address.size() && address.at(i + 1).isLowSurrogate() ? 2 : 1;
            appendEncoded(out, QStringView(address).mid(i, units));
            i += units - 1;
        }
    }
    const QUrl url(out, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !networkSchemes().contains(url.scheme().toLower())) {
        return std::nullopt;
    }
    return out;
}

bool isNetworkUrl(const QString& address) {
    return normalizedNetworkUrl(address).has_value();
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
