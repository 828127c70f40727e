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
    // The source as the service shows it to its owner (never the password), and the headers
    // its streams are played with; empty when none.
    QString serverUrl;
    QString username;
    QString m3uUrl;
    QString userAgent;
    QString referrer;
    // The service's import: "queued", "running", "done" or "failed", its last message, and
    // while it runs, how many entries it has read so far (when the service says).
    QString importState;
    QString importMessage;
    std::optional<qint64> importEntries;

    bool isActive() const { return status == QLatin1String("active"); }
    bool isImporting() const {
        return importState == QLatin1String("queued") || importState == QLatin1String("running");
    }

    // Throws FormatError when a count is neither null nor an integer.
    static IptvProfileModel fromJson(const QJsonObject& json);
};

} // namespace solvane
