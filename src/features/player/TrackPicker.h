#pragma once

#include "features/player/TracksModel.h"
#include "lib/player/MediaPlayerEngine.h"

#include <QObject>

namespace solvane {

class DialogRequest;

// The audio and subtitle pickers: their rows, which follow the engine's tracks, and the
// sheet that shows them (a "tracks" dialog whose `tracks` detail is the model; the subtitle
// sheet's `player` detail is the screen, for the delay, size and file controls). A row
// chosen is reported and closes the sheet; dismissing it changes nothing.
class TrackPicker : public QObject {
    Q_OBJECT
public:
    explicit TrackPicker(QObject* parent = nullptr);

    TracksModel* audio() { return &m_audio; }
    TracksModel* subtitles() { return &m_subtitles; }

    // The rows as the engine lists its tracks now.
    void refresh(const MediaPlayerEngine& engine);
    // The sheet of the engine's audio tracks; null while it lists none (no picker then).
    DialogRequest* audioSheet(const MediaPlayerEngine& engine);
    // The sheet of its subtitles, which always offers "Off".
    DialogRequest* subtitleSheet(const MediaPlayerEngine& engine, QObject* player);

signals:
    void chosen(solvane::TracksModel::Kind kind, const QString& id);
    // The sheet has gone, whatever the answer.
    void closed();

private:
    DialogRequest* sheetFor(TracksModel& model, const char* title);

    TracksModel m_audio{TracksModel::Kind::Audio};
    TracksModel m_subtitles{TracksModel::Kind::Subtitles};
};

} // namespace solvane
