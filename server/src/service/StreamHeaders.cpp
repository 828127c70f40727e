#include "service/StreamHeaders.h"

#include "importers/m3u/M3uHeaders.h"
#include "store/ProfileStore.h"

namespace solvane::server {

QJsonObject streamHeaders(Db& db, qint64 profileId, const QJsonObject& e) {
    QJsonObject headers;
    // Checked again on the way out: catalogues imported before values were checked may hold
    // anything.
    const std::pair<const char*, const char*> names[] = {
        {"user_agent", "User-Agent"}, {"referrer", "Referer"}, {"origin", "Origin"}, {"cookie", "Cookie"}};
    for (const auto& [stored, header] : names) {
        const QString value = m3u_headers::clean(e.value(QLatin1String(stored)).toString());
        if (!value.isEmpty()) {
            headers.insert(QLatin1String(header), value);
        }
    }
    // The user agent and referrer set on the profile stand in where the playlist names none:
    // the playlist knows its own streams better than a setting for all of them.
    const ProfileHeaders own = ProfileStore(db).headers(profileId);
    for (const auto& [value, header] :
         {std::pair{&own.userAgent, "User-Agent"}, std::pair{&own.referrer, "Referer"}}) {
        const QString clean = m3u_headers::clean(*value);
        if (!clean.isEmpty() && !headers.contains(QLatin1String(header))) {
            headers.insert(QLatin1String(header), clean);
        }
    }
    return headers;
}

} // namespace solvane::server
