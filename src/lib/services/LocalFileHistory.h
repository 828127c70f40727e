#pragma once

#include "lib/services/ResumePoints.h"

#include <QList>
#include <QString>

#include <optional>

namespace solvane {

// What this device remembers of one file of one's own that it played: where it stopped, and
// the audio and subtitle tracks chosen in it (the track's id, "off" for no subtitles, and
// the track's language). Files never report to the service; this stays on the device.
struct LocalFileState {
    QString path{};
    qint64 positionSeconds = 0;
    qint64 durationSeconds = 0;
    QString audioTrack{};
    QString audioLanguage{};
    QString subtitleTrack{};
    QString subtitleLanguage{};

    // How far it was watched, by the same rules as a movie's progress.
    ResumePoint resumePoint() const;

    bool operator==(const LocalFileState&) const = default;
};

// The remembered files, newest first, each path once and at most `limit`, kept as one value
// of the settings table.
namespace local_file_history {

inline constexpr char setting[] = "player.local_files";
inline constexpr int limit = 200;

// Anything unreadable gives no files.
QList<LocalFileState> decode(const QString& stored);
QString encode(const QList<LocalFileState>& files);
std::optional<LocalFileState> find(const QList<LocalFileState>& files, const QString& path);
// `state` goes to the front, in place of what was kept of its path; the oldest fall off.
void put(QList<LocalFileState>& files, const LocalFileState& state);

} // namespace local_file_history

} // namespace solvane
