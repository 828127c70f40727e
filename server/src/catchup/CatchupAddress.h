#pragma once

#include <QJsonObject>
#include <QString>

namespace solvane::server::catchup {

// What the catalogue keeps about one channel's archive, as the source gave it.
struct ChannelArchive {
    // The channel's live address, whole (for a panel: with its credentials).
    QString liveUrl;
    // Playlists: the catchup, catchup-source and catchup-days attributes as written.
    QString mode;
    QString source;
    QString days;
    // Panels: the account, the stream and the panel's archive facts.
    bool xtream = false;
    QString server; // scheme://host[:port][/path], no trailing slash
    QString username;
    QString password;
    QString streamId;
    qint64 archiveDays = 0; // tv_archive_duration
    QString panelTimeZone;  // the login answer's server_info.timezone (IANA name)
    bool queryForm = false; // streaming/timeshift.php instead of the /timeshift/ path
};

// What to play: `duration` seconds from `start` (epoch seconds), asked at `now`.
struct ArchiveRequest {
    qint64 start = 0;
    qint64 duration = 0;
    qint64 now = 0;
    QString catchupId; // the programme's id in the source's guide, where it has one
};

enum class Refusal { None, NoArchive, OutsideArchive, InFuture, BadRequest, BadTemplate };

struct ArchiveAddress {
    QString url;
    Refusal refusal = Refusal::None;
    QString message; // why, for the refusal's answer
    bool ok() const { return refusal == Refusal::None; }
};

// The window a playlist entry with an archive but no catchup-days gets.
constexpr qint64 kDefaultDays = 7;
// Longer asks are no programme.
constexpr qint64 kMaxDurationSecs = 24 * 3600;

// How many days back the channel's archive reaches; 0 when it has none.
qint64 archiveDays(const ChannelArchive& channel);
// The same from a stored channel's `extra` alone (a panel's or a playlist's).
qint64 storedArchiveDays(const QJsonObject& extra);

// A playable address for the request, or why there is none. Pure: the clock is the request's.
ArchiveAddress buildAddress(const ChannelArchive& channel, const ArchiveRequest& request);

// The archive facts of a stored channel: its `extra` column read back, and its live address
// (a panel's item keeps "<stream id>.<extension>", completed with the account given here).
ChannelArchive archiveOfPlaylistEntry(const QString& liveUrl, const QJsonObject& extra);
ChannelArchive archiveOfPanelStream(const QString& server, const QString& username, const QString& password,
                                    const QString& storedUrl, const QJsonObject& extra);

// The answer's error code and HTTP status for a refusal.
QString refusalCode(Refusal refusal);
int refusalStatus(Refusal refusal);

} // namespace solvane::server::catchup
