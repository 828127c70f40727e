#include "core/models/AppVersionInfo.h"

#include "core/models/Json.h"

namespace solvane {

AppVersionInfo AppVersionInfo::fromJson(const QJsonObject& json) {
    AppVersionInfo info;
    info.latestVersion = json::optionalText(json.value(QStringLiteral("latest_version"))).value_or(info.latestVersion);
    info.latestBuild = json::strictInt(json.value(QStringLiteral("latest_build")), 1, u"latest_build");
    info.downloadUrl = json::optionalText(json.value(QStringLiteral("download_url")));
    info.storeUrl = json::optionalText(json.value(QStringLiteral("store_url")));
    info.releaseNotes = json::optionalText(json.value(QStringLiteral("release_notes")));
    info.updateAvailable = json.value(QStringLiteral("update_available")) == QJsonValue(true);
    info.mandatory = json.value(QStringLiteral("mandatory")) == QJsonValue(true);
    return info;
}

QString AppVersionInfo::versionLine() const {
    return QStringLiteral("Version %1 (build %2)").arg(latestVersion).arg(latestBuild);
}

std::optional<QUrl> AppVersionInfo::updateUrl() const {
    if (storeUrl && !storeUrl->isEmpty()) {
        return QUrl(*storeUrl);
    }
    if (downloadUrl) {
        return QUrl(*downloadUrl);
    }
    return std::nullopt;
}

} // namespace solvane
