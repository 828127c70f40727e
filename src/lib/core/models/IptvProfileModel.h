#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvane {

// A playlist file the service keeps for a file profile, as it was sent.
struct PlaylistFileInfo {
    QString name;
    qint64 bytes = 0;
    QString sha256; // of the bytes as sent, lower-case hex
};

// What one programme guide source gave at the profile's last guide refresh.
struct GuideSourceResult {
    QString origin; // "playlist", "panel", "user" or "panel_streams"
    QString url;
    QString state; // "read", "unreachable" or "not_guide"
    QString reason;
    qint64 channels = 0; // the profile's channels it had programmes for
};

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
    // A file profile's playlist as the service keeps it.
    std::optional<PlaylistFileInfo> file;
    // The guide addresses the user set (used instead of the source's own) and what each
    // source gave last time.
    QStringList guideUrls;
    QList<GuideSourceResult> guideSources;

    bool isActive() const { return status == QLatin1String("active"); }
    bool isImporting() const {
        return importState == QLatin1String("queued") || importState == QLatin1String("running");
    }

    // Throws FormatError when a count is neither null nor an integer.
    static IptvProfileModel fromJson(const QJsonObject& json);
};

} // namespace solvane
