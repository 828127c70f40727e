#pragma once

#include "lib/core/util/Timings.h"
#include "lib/player/MediaPlayerEngine.h"
#include "lib/player/PlayerBackend.h"

#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace solvane {

// The engine's own policy over a raw player: a stall watchdog and reconnection with
// exponential back-off, resuming where the stream stopped, up to five attempts without
// progress before one final error.
//
// A dead source rarely looks like an error in libmpv: it plays what it has buffered and then
// ends as if the media were over. So an end is taken as a failure when the source is a
// network stream and either it is live (said so by the caller) or it ended well short of its
// known length. For live streams mpv's length is only an estimate. The end of a network VOD
// whose length is unknown, or of a local file, completes playback.
class ReconnectingPlayerEngine : public MediaPlayerEngine {
    Q_OBJECT
    QML_ANONYMOUS
public:
    static constexpr int maxAttempts = 5;

    ReconnectingPlayerEngine(std::unique_ptr<PlayerBackend> backend, Timings timings,
                             QObject* parent = nullptr);
    ~ReconnectingPlayerEngine() override;

    QCoro::Task<> open(QString address, std::optional<double> startAt = std::nullopt) override;
    void setLive(bool live) override { m_live = live; }
    bool isLive() const override { return m_live; }
    void setHardwareDecoding(bool on) override {
        if (!m_disposed) {
            m_backend->setHardwareDecoding(on);
        }
    }
    void setHeaders(const QList<StreamHeader>& headers) override {
        if (!m_disposed) {
            m_backend->setHeaders(headers);
        }
    }
    void playOrPause() override;
    void pause() override;
    void seek(double seconds) override;

    double position() const override;
    double duration() const override;
    bool isPlaying() const override;
    bool isBuffering() const override;

    QList<MediaTrack> tracks() const override;
    void setAudioTrack(const QString& id) override;
    void setSubtitleTrack(const QString& id) override;
    QCoro::Task<> addSubtitleFile(QString path) override;
    void setSubtitleDelay(double seconds) override;
    void setSubtitleScale(double scale) override;
    void setSubtitlePosition(int percent) override;
    void setVolume(int percent) override;
    void setMuted(bool muted) override;
    void setSpeed(double factor) override;
    void setPictureShape(PictureShape shape) override;

    void dispose() override;

    bool isDisposed() const { return m_disposed; }
    int attempts() const { return m_attempts; }
    // Whether a stall check or a reconnection is still to come. Once neither is, the engine
    // does nothing more until the player reports something or it is told to.
    bool hasScheduledWork() const { return m_watchdog.isActive() || m_pendingRecoveries > 0; }
    double resumePosition() const { return m_resume; }
    bool isFinished() const { return m_finished; }
    PlayerBackend* backend() const { return m_backend.get(); }

    // Delay before reconnection attempt `attempt` (0-based): base·2ⁿ within [base, max].
    static std::chrono::milliseconds backoffDelay(int attempt, const Timings& timings);

signals:
    // A reconnection was scheduled: the attempt number (1-based) and its delay.
    void recoveryScheduled(int attempt, std::chrono::milliseconds delay);
    // A reconnection is about to reload the stream.
    void reconnecting(double resumeAt);
    void disposed();

private:
    void onPosition(double seconds);
    void onEnded(PlayerBackend::EndReason reason, const QString& errorText);
    void onWatchdog();
    void armWatchdog();
    void cancelWatchdog();
    void scheduleRecovery();
    QCoro::Task<> recover(quint64 session);
    bool isPrematureEnd() const;
    void report(const QString& message, bool recoverable);
    void refreshBuffering();
    bool hasTrack(const QString& type, const QString& id) const;

    std::unique_ptr<PlayerBackend> m_backend;
    Timings m_timings;
    QTimer m_watchdog;
    QString m_url;
    double m_resume = 0;
    double m_lastPosition = 0;
    int m_attempts = 0;
    int m_pendingRecoveries = 0;
    int m_reloads = 0;
    int m_positionsSinceLoad = 0;
    std::optional<double> m_lastFailedEnd; // position of the last end taken as a failure
    quint64 m_session = 0;                 // bumped by every open; older recoveries step aside
    bool m_live = false;
    bool m_reloading = false; // a reconnection's load is under way
    bool m_finished = false;  // the media played to its end and waits on its last picture
    bool m_disposed = false;
    bool m_buffering = false;
    bool m_playing = false;
};

} // namespace solvane
