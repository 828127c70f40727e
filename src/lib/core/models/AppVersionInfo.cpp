#include "lib/core/models/AppVersionInfo.h"

#include "lib/core/util/WebAddress.h"

#include "lib/core/models/Json.h"

#include <QCoreApplication>

namespace solvane {

AppVersionInfo AppVersionInfo::fromJson(const QJsonObject& json) {
    AppVersionInfo info;
    info.latestVersion =
        json::optionalText(json.value(QStringLiteral("latest_version"))).value_or(info.latestVersion);
    info.latestBuild = json::strictInt(json.value(QStringLiteral("latest_build")), 1, u"latest_build");
    info.downloadUrl = json::optionalText(json.value(QStringLiteral("download_url")));
    info.storeUrl = json::optionalText(json.value(QStringLiteral("store_url")));
    info.releaseNotes = json::optionalText(json.value(QStringLiteral("release_notes")));
    info.updateAvailable = json.value(QStringLiteral("update_available")) == QJsonValue(true);
    info.mandatory = json.value(QStringLiteral("mandatory")) == QJsonValue(true);
    return info;
}

QString AppVersionInfo::versionLine() const {
    return QCoreApplication::translate("AppVersionInfo", "Version %1 (build %2)")
        .arg(latestVersion)
        .arg(latestBuild);
}

std::optional<QUrl> AppVersionInfo::updateUrl() const {
    // Only web addresses are opened: the service's text could name a local file or a program.
    if (storeUrl && web_address::isHttpUrl(*storeUrl)) {
        return QUrl(*storeUrl);
    }
    if (downloadUrl && web_address::isHttpUrl(*downloadUrl)) {
        return QUrl(*downloadUrl);
    }
    return std::nullopt;
}

} // namespace solvane
