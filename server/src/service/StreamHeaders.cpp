#include "service/StreamHeaders.h"

#include "importers/m3u/M3uHeaders.h"
#include "store/Db.h"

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
    Query& h = db.run(QStringLiteral("SELECT user_agent, referrer FROM profile_headers WHERE profile_id=?"),
                      {profileId});
    if (h.next()) {
        const std::pair<int, const char*> own[] = {{0, "User-Agent"}, {1, "Referer"}};
        for (const auto& [column, header] : own) {
            const QString value = m3u_headers::clean(h.value(column).toString());
            if (!value.isEmpty() && !headers.contains(QLatin1String(header))) {
                headers.insert(QLatin1String(header), value);
            }
        }
    }
    h.finish();
    return headers;
}

} // namespace solvane::server
