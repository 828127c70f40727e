#include "lib/core/models/IptvProfileModel.h"

#include "lib/core/models/Json.h"

namespace solvane {

namespace {
QString textOr(const QJsonValue& value, const QString& fallback) {
    return value.isNull() || value.isUndefined() ? fallback : json::text(value);
}
} // namespace

IptvProfileModel IptvProfileModel::fromJson(const QJsonObject& json) {
    const QJsonValue countsValue = json.value(QStringLiteral("counts"));
    const QJsonObject counts = countsValue.isObject() ? countsValue.toObject() : QJsonObject();

    IptvProfileModel m;
    m.uuid = json::text(json.value(QStringLiteral("uuid")));
    m.name = textOr(json.value(QStringLiteral("name")), m.name);
    m.type = textOr(json.value(QStringLiteral("type")), m.type);
    m.status = textOr(json.value(QStringLiteral("status")), m.status);
    const QJsonValue isDefault = json.value(QStringLiteral("is_default"));
    m.isDefault = isDefault.isBool() && isDefault.toBool();
    m.lastSyncAt = json::isoDateTime(json.value(QStringLiteral("last_sync_at")));
    m.channelCount = json::strictInt(counts.value(QStringLiteral("channels")), 0, u"counts.channels");
    m.movieCount = json::strictInt(counts.value(QStringLiteral("movies")), 0, u"counts.movies");
    m.seriesCount = json::strictInt(counts.value(QStringLiteral("series")), 0, u"counts.series");
    m.serverUrl = textOr(json.value(QStringLiteral("server_url")), QString());
    m.username = textOr(json.value(QStringLiteral("username")), QString());
    m.m3uUrl = textOr(json.value(QStringLiteral("m3u_url")), QString());
    m.userAgent = textOr(json.value(QStringLiteral("user_agent")), QString());
    m.referrer = textOr(json.value(QStringLiteral("referrer")), QString());
    const QJsonValue importValue = json.value(QStringLiteral("import"));
    if (importValue.isObject()) {
        const QJsonObject import = importValue.toObject();
        m.importState = textOr(import.value(QStringLiteral("state")), QString());
        m.importMessage = textOr(import.value(QStringLiteral("message")), QString());
        const QJsonValue entries = import.value(QStringLiteral("entries"));
        if (!entries.isNull() && !entries.isUndefined()) {
            m.importEntries = json::strictInt(entries, 0, u"import.entries");
        }
    }
    const QJsonValue fileValue = json.value(QStringLiteral("file"));
    if (fileValue.isObject()) {
        const QJsonObject f = fileValue.toObject();
        m.file = PlaylistFileInfo{textOr(f.value(QStringLiteral("name")), QString()),
                                  json::strictInt(f.value(QStringLiteral("bytes")), 0, u"file.bytes"),
                                  textOr(f.value(QStringLiteral("sha256")), QString())};
    }
    const QJsonObject guide = json.value(QStringLiteral("guide")).toObject();
    for (const QJsonValue& u : guide.value(QStringLiteral("urls")).toArray()) {
        if (u.isString()) {
            m.guideUrls.append(u.toString());
        }
    }
    for (const QJsonValue& v : guide.value(QStringLiteral("sources")).toArray()) {
        const QJsonObject s = v.toObject();
        m.guideSources.append(GuideSourceResult{
            textOr(s.value(QStringLiteral("origin")), QString()),
            textOr(s.value(QStringLiteral("url")), QString()),
            textOr(s.value(QStringLiteral("state")), QString()),
            textOr(s.value(QStringLiteral("reason")), QString()),
            json::strictInt(s.value(QStringLiteral("channels")), 0, u"guide.sources.channels")});
    }
    return m;
}

} // namespace solvane
