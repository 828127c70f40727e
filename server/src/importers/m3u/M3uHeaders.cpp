#include "importers/m3u/M3uHeaders.h"

#include <QUrl>

namespace solvane::server::m3u_headers {

QString clean(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() > maxValueLength) {
        return {};
    }
    for (const QChar c : v) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return {};
        }
    }
    return v;
}

bool set(M3uEntry* entry, QStringView name, const QString& value) {
    const QString v = clean(value);
    if (v.isEmpty()) {
        return false;
    }
    const QString key = name.trimmed().toString().toLower();
    if (key == QLatin1String("user-agent")) {
        entry->userAgent = v;
    } else if (key == QLatin1String("referer") || key == QLatin1String("referrer")) {
        entry->referrer = v;
    } else if (key == QLatin1String("origin")) {
        entry->origin = v;
    } else if (key == QLatin1String("cookie")) {
        entry->cookie = v;
    } else {
        return false;
    }
    return true;
}

void setList(M3uEntry* entry, QStringView pairs) {
    for (const QStringView pair : pairs.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0) {
            set(entry, pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).trimmed().toUtf8()));
        }
    }
}

} // namespace solvane::server::m3u_headers
