#pragma once

#include "lib/core/models/StreamSource.h"
#include "lib/player/PlayerTypes.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvane {

// Plays one stream or file for one player screen. Positions and durations are seconds.
class MediaPlayerEngine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaPlayerEngine)
    QML_UNCREATABLE("Created by the player screen")
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
public:
    using QObject::QObject;
    ~MediaPlayerEngine() override = default;

    // Completes when the media is loaded; a failure of this first load is thrown to the caller.
    // May be called again on the same engine (retry).
    virtual QCoro::Task<> open(QString address, std::optional<double> startAt = std::nullopt) = 0;
    // A live channel has no end: when it ends, its source failed. Set before `open`.
    virtual void setLive(bool live) = 0;
    virtual bool isLive() const = 0;
    // The request headers the stream's server wants, for it and its segments; set before
    // `open`, and kept for reconnections. Empty: the player's own.
    virtual void setHeaders(const QList<StreamHeader>& headers) { Q_UNUSED(headers); }
    // Decoding on the GPU where it works (the default), or in software only; applies at once.
    virtual void setHardwareDecoding(bool on) { Q_UNUSED(on); }

    virtual void playOrPause() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;

    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;

    // What plays: its video, audio and subtitle tracks in the player's order, each saying
    // whether it is the one shown or heard; empty until the media has opened. `tracksChanged`
    // follows every change, a new choice included.
    virtual QList<MediaTrack> tracks() const = 0;
    // The audio track of that id; an id the player does not list selects the automatic choice.
    virtual void setAudioTrack(const QString& id) = 0;
    // The subtitle track of that id, or "off".
    virtual void setSubtitleTrack(const QString& id) = 0;
    // Adds a subtitle file (a local path) and shows it; throws PlaybackFailure when it cannot.
    virtual QCoro::Task<> addSubtitleFile(QString path) {
        Q_UNUSED(path);
        co_return;
    }
    // Seconds the subtitles come later (earlier when negative); 0 on every new stream.
    virtual void setSubtitleDelay(double seconds) { Q_UNUSED(seconds); }
    // Their size, 1 as the media has it.
    virtual void setSubtitleScale(double scale) { Q_UNUSED(scale); }
    // Where their bottom line sits, in percent of the picture's height (100: at the bottom).
    virtual void setSubtitlePosition(int percent) { Q_UNUSED(percent); }

    // Loudness in percent, 0 to 100; muting keeps it for when sound comes back.
    virtual void setVolume(int percent) = 0;
    virtual void setMuted(bool muted) = 0;
    // Playback rate, 1 the normal one; kept across reloads.
    virtual void setSpeed(double factor) { Q_UNUSED(factor); }
    virtual void setPictureShape(PictureShape shape) { Q_UNUSED(shape); }

    // Releases the player. Nothing happens after this, not even pending reconnections.
    virtual void dispose() = 0;

signals:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void errorOccurred(const solvane::PlayerError& error);
    void tracksChanged();
    void completed();
};

} // namespace solvane
