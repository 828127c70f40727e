#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace solvane {

// The newest version of the program as the service announces it. The service alone decides
// whether an update is available for the platform and build we sent.
struct AppVersionInfo {
    QString latestVersion = QStringLiteral("1.0.0");
    qint64 latestBuild = 1;
    std::optional<QString> downloadUrl;
    std::optional<QString> storeUrl;
    std::optional<QString> releaseNotes;
    bool updateAvailable = false;
    bool mandatory = false;

    // Throws FormatError when "latest_build" is present and not an integer.
    static AppVersionInfo fromJson(const QJsonObject& json);

    // "Version 2.1.0 (build 42)"
    QString versionLine() const;
    // Where "Update now" leads: the store page when there is one, else the download.
    std::optional<QUrl> updateUrl() const;
};

} // namespace solvane
