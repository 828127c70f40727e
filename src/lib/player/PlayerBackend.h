#pragma once

#include "lib/core/models/StreamSource.h"
#include "lib/player/PlayerTypes.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace solvane {

// The raw media player under an engine: loads, pauses, seeks and reports what it sees.
// It has no policy of its own; the engine decides what a stall or an end means. libmpv
// provides the real one; tests drive a scripted one.
class PlayerBackend : public QObject {
    Q_OBJECT
public:
    enum class EndReason { Eof, Error };
    Q_ENUM(EndReason)

    using QObject::QObject;
    ~PlayerBackend() override = default;

    // Loads `address` (replacing what plays) and starts playing, from `startAt` seconds
    // when given. Completes once the media is open; throws PlaybackFailure when it cannot
    // be opened. A load replaced by a newer one before it opened completes quietly.
    virtual QCoro::Task<> load(QString address, std::optional<double> startAt) = 0;

    // The headers every later load sends, its segments' requests included.
    virtual void setHeaders(const QList<StreamHeader>& headers) { Q_UNUSED(headers); }
    // Decoding on the GPU where it works (the default), or in software only.
    virtual void setHardwareDecoding(bool on) { Q_UNUSED(on); }
    virtual void setPaused(bool paused) = 0;
    virtual void seek(double seconds) = 0;
    // `type` "audio" or "sub"; the id of a track, "auto" or "no". Kept for later loads.
    virtual void selectTrack(const QString& type, const QString& id) = 0;
    // Adds a subtitle file to what plays and shows it; throws PlaybackFailure when it cannot
    // be read.
    virtual QCoro::Task<> addSubtitleFile(QString path) {
        Q_UNUSED(path);
        co_return;
    }
    // Seconds the subtitles are shown later (earlier when negative).
    virtual void setSubtitleDelay(double seconds) { Q_UNUSED(seconds); }
    // Their size, 1 as the media has it.
    virtual void setSubtitleScale(double scale) { Q_UNUSED(scale); }
    // Where their bottom line sits, in percent of the picture's height (100: the bottom).
    virtual void setSubtitlePosition(int percent) { Q_UNUSED(percent); }
    // Percent, 0 to 100; kept across loads.
    virtual void setVolume(int percent) = 0;
    virtual void setMuted(bool muted) = 0;
    // Both kept across loads.
    virtual void setSpeed(double factor) { Q_UNUSED(factor); }
    virtual void setPictureShape(PictureShape shape) { Q_UNUSED(shape); }

    // Last known values; the position is kept after the media ends or fails.
    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isBuffering() const = 0;
    virtual QList<MediaTrack> tracks() const = 0;

    // Stops playback and lets the player go. Pending loads fail; nothing is emitted after.
    virtual void release() = 0;

signals:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void pausedChanged(bool paused);
    void bufferingChanged(bool buffering);
    void tracksChanged();
    // The opened media ended by itself: reached its end (which may be a dead source) or
    // failed while playing. Not emitted for loads that are still being awaited.
    void ended(solvane::PlayerBackend::EndReason reason, const QString& errorText);
};

} // namespace solvane
