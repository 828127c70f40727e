#pragma once

#include "core/models/CatalogModels.h"
#include "features/player/PlaybackServices.h"
#include "player/MediaPlayerEngine.h"
#include "player/ScreenSaverInhibitor.h"
#include "shared/screen/ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

// The player screen's state and rules: it turns the route's arguments into a stream,
// plays it, reports watch progress of movies and episodes, hides its controls, seeks and
// offers the track pickers. PlayerScreen.qml only lays this out. It reaches the rest of the
// program only through PlaybackServices, so it needs no service container of its own.
class PlayerController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap extra READ extra WRITE setExtra NOTIFY extraChanged)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY engineChanged)
    Q_PROPERTY(QString title READ title NOTIFY extraChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY extraChanged)
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY spinnerChanged)
    Q_PROPERTY(int position READ position NOTIFY positionChanged)
    Q_PROPERTY(int duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    Q_PROPERTY(int sliderMaximum READ sliderMaximum NOTIFY durationChanged)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY positionChanged)
    Q_PROPERTY(bool keepAwake READ keepAwake NOTIFY keepAwakeChanged)
public:
    explicit PlayerController(QObject* parent = nullptr);
    ~PlayerController() override;

    // Tests hand in their own services before start(); otherwise the program's are used.
    void setServices(std::shared_ptr<PlaybackServices> services);

    QVariantMap extra() const { return m_extra; }
    void setExtra(const QVariantMap& extra);
    const PlayerArgs& args() const { return m_args; }
    static PlayerArgs argsFromMap(const QVariantMap& map);

    QObject* engineObject() const { return m_engine.get(); }
    MediaPlayerEngine* engine() const { return m_engine.get(); }
    QString title() const { return m_args.title; }
    bool isLive() const { return m_args.itemType == QLatin1String("channel"); }
    bool isStarted() const { return m_started; }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    bool controlsVisible() const { return m_controlsVisible; }
    bool isPlaying() const { return m_playing; }
    bool isBuffering() const { return m_buffering; }
    bool showSpinner() const { return !m_started || m_buffering; }
    int position() const { return m_position; }
    int duration() const { return m_duration; }
    QString positionText() const { return formatTime(m_position); }
    QString durationText() const { return formatTime(m_duration); }
    int sliderMaximum() const { return m_duration < 1 ? 1 : m_duration; }
    int sliderValue() const { return m_duration < 1 ? 0 : std::clamp(m_position, 0, m_duration); }
    bool keepAwake() const { return m_inhibitor.isActive(); }

    // "04:07", or "1:04:07" from one hour on.
    static QString formatTime(qint64 seconds);

    // Creates the engine and starts playback; runs once.
    Q_INVOKABLE void start();
    // The error view's retry: plays again on the same engine.
    Q_INVOKABLE void retry();
    // Leaving the screen: last progress report, then the engine is released. Runs once.
    Q_INVOKABLE void close();

    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void rewind();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void seekTo(int seconds);

    // Picker rows as {id, label}. Audio is empty when the engine lists no tracks (no picker);
    // subtitles always start with "Off".
    Q_INVOKABLE QVariantList audioOptions() const;
    Q_INVOKABLE QVariantList subtitleOptions() const;
    Q_INVOKABLE void chooseAudio(const QString& id, const QString& label);
    Q_INVOKABLE void chooseSubtitle(const QString& id, const QString& label);

signals:
    void extraChanged();
    void engineChanged();
    void startedChanged();
    void errorTextChanged();
    void controlsVisibleChanged();
    void playingChanged();
    void bufferingChanged();
    void spinnerChanged();
    void positionChanged();
    void durationChanged();
    void keepAwakeChanged();

private:
    QCoro::Task<> startPlayback();
    void syncPosition();
    void scheduleHide();
    void setErrorText(const QString& text);
    void setControlsVisible(bool visible);
    void setStarted(bool started);
    void updateKeepAwake();
    void onApplicationStateChanged(Qt::ApplicationState state);

    std::shared_ptr<PlaybackServices> m_services;
    Timings m_timings;
    QVariantMap m_extra;
    PlayerArgs m_args;
    std::unique_ptr<MediaPlayerEngine> m_engine;
    ScreenSaverInhibitor m_inhibitor;
    QTimer m_progressTimer;
    QTimer m_hideTimer;
    QString m_errorText;
    bool m_opened = false;
    bool m_closed = false;
    bool m_started = false;
    bool m_controlsVisible = true;
    bool m_playing = true;
    bool m_buffering = true;
    int m_position = 0;
    int m_duration = 0;
    double m_lastPosition = 0;
    double m_lastDuration = 0;
};

} // namespace solvane
