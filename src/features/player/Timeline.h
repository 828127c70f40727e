#pragma once

#include "lib/player/MediaPlayerEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>

namespace solvane {

// Where playback is in the media, and moving in it: the position and length the engine
// reports, in whole seconds for the view, and seeks kept within the media. Presses in quick
// succession add up even before the engine reports the new position.
class Timeline : public QObject {
    Q_OBJECT
public:
    explicit Timeline(QObject* parent = nullptr);

    // Follows this engine's reports; detach() stops them (a closed screen).
    void attach(MediaPlayerEngine* engine);
    void detach();
    // Another stream on the same engine: nothing of the earlier one counts.
    void restart();

    int position() const { return m_position; }
    int duration() const { return m_duration; }
    QString positionText() const { return formatTime(m_position); }
    QString durationText() const { return formatTime(m_duration); }
    // The seek bar's range: at least one, so a stream of unknown length draws an empty bar.
    int sliderMaximum() const { return m_duration < 1 ? 1 : m_duration; }
    int sliderValue() const { return m_duration < 1 ? 0 : std::clamp(m_position, 0, m_duration); }

    // Relative to where playback is, within the media.
    void seekBy(int seconds);
    void seekTo(int seconds);

    // "04:07", or "1:04:07" from one hour on.
    static QString formatTime(qint64 seconds);

signals:
    void positionChanged();
    void durationChanged();

private:
    QPointer<MediaPlayerEngine> m_engine;
    int m_position = 0;
    int m_duration = 0;
    double m_lastPosition = 0;
    double m_lastDuration = 0;
};

} // namespace solvane
