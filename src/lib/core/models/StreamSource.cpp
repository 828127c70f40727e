#include "lib/core/models/StreamSource.h"

#include <QJsonValue>

#include <algorithm>

namespace solvane {

namespace {
bool isTokenChar(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    return u < 0x80 && QStringView(u"!#$%&'*+-.^_`|~").contains(c);
}
} // namespace

bool StreamSource::isValidHeader(const QString& name, const QString& value) {
    if (name.isEmpty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
        return false;
    }
    if (value.isEmpty() || value.size() > maxHeaderValue) {
        return false;
    }
    return std::none_of(value.begin(), value.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

StreamSource StreamSource::fromJson(const QJsonObject& answer) {
    StreamSource out;
    out.url = answer.value(QLatin1String("url")).toString();
    const QJsonObject headers = answer.value(QLatin1String("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end() && out.headers.size() < maxHeaders; ++it) {
        // Looked at before trimming: a value that came with a line break is not trusted.
        const QString value = it.value().toString();
        if (isValidHeader(it.key(), value) && !value.trimmed().isEmpty()) {
            out.headers.append({it.key(), value.trimmed()});
        }
    }
    return out;
}

} // namespace solvane
