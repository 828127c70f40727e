#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace solvane {

// One IPTV source of the user, as the service keeps it.
struct IptvProfileModel {
    QString uuid;
    QString name = QStringLiteral("Profile");
    QString type = QStringLiteral("xtream"); // "xtream", "m3u_url" or "m3u_file"
    QString status = QStringLiteral("active");
    bool isDefault = false;
    std::optional<QDateTime> lastSyncAt;
    qint64 channelCount = 0;
    qint64 movieCount = 0;
    qint64 seriesCount = 0;

    bool isActive() const { return status == QLatin1String("active"); }

    // Throws FormatError when a count is neither null nor an integer.
    static IptvProfileModel fromJson(const QJsonObject& json);
};

} // namespace solvane
