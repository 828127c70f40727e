#pragma once

#include "features/player/PlaybackServices.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/player/MediaPlayerEngine.h"
#include "lib/player/ScreenSaverInhibitor.h"
#include "ui/screen/ScreenController.h"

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
//
// The keyboard is read here too (handleKey), so the view only forwards key presses. A
// channel opened from a list ("channels": [{ref, name, logo}], "channelIndex" in the route's
// map) can be switched to its neighbours in place, on the same engine. A channel shows what
// it has on now and next under its name, asked again when it changes channel and when the
// programme on now ends.
class PlayerController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap extra READ extra WRITE setExtra NOTIFY extraChanged)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY engineChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The overlay's heading: a channel's number in its list and its name ("12 · BBC One").
    Q_PROPERTY(QString heading READ heading NOTIFY titleChanged)
    Q_PROPERTY(QString channelRef READ channelRef NOTIFY channelRefChanged)
    Q_PROPERTY(bool canSwitchChannels READ canSwitchChannels NOTIFY extraChanged)
    // The programme guide of the channel playing: the title now on and its times
    // ("20:00 – 21:30"), and the title next; empty when unknown.
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY programmesChanged)
    Q_PROPERTY(QString nowTimeText READ nowTimeText NOTIFY programmesChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY programmesChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY volumeChanged)
    Q_PROPERTY(bool volumeShown READ volumeShown NOTIFY volumeShownChanged)
    // What the screen wants of its window; the view applies it and reports changes the
    // desktop made by itself through setFullScreen().
    Q_PROPERTY(bool fullScreen READ isFullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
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

    QObject* engineObject() const { return m_engine.get(); }
    MediaPlayerEngine* engine() const { return m_engine.get(); }
    QString title() const { return m_args.title; }
    bool isLive() const { return m_args.isLive(); }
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
    QString heading() const;
    // The reference of the channel playing; empty for anything else.
    QString channelRef() const { return isLive() ? m_args.itemRef.value_or(QString()) : QString(); }
    bool canSwitchChannels() const { return isLive() && m_channels.size() > 1; }
    QString nowTitle() const { return m_now ? m_now->title : QString(); }
    QString nowTimeText() const;
    QString nextTitle() const { return m_next ? m_next->title : QString(); }
    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    QString volumeText() const;
    bool volumeShown() const { return m_volumeShown; }
    bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);

    static constexpr int keySeekSeconds = 10;
    static constexpr int volumeStep = 5;

    // "04:07", or "1:04:07" from one hour on.
    static QString formatTime(qint64 seconds);

    // Creates the engine and starts playback; runs once.
    Q_INVOKABLE void start();
    // The error view's retry: plays again on the same engine.
    Q_INVOKABLE void retry();
    // Leaving the screen: last progress report, then the engine is released. Runs once.
    Q_INVOKABLE void close();

    // Leaving as the Back button does: closes, then the page goes.
    Q_INVOKABLE void leave();

    Q_INVOKABLE void toggleControls();
    // Shows the controls and starts their hide delay again (a key, a mouse move).
    Q_INVOKABLE void showControls();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void rewind();
    Q_INVOKABLE void forward();
    // Relative to where playback is, kept within the media; live channels do not seek.
    Q_INVOKABLE void seekBy(int seconds);
    Q_INVOKABLE void seekTo(int seconds);
    Q_INVOKABLE void changeVolume(int delta);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFullScreen();
    // Leaves full screen first; out of it, leaves the player.
    Q_INVOKABLE void escape();
    // The neighbours in the list the channel was opened from, wrapping around at its ends.
    Q_INVOKABLE void nextChannel();
    Q_INVOKABLE void previousChannel();

    // Whether the player acts on this key (Qt::Key, Qt::KeyboardModifiers): such keys are
    // taken before the window's shortcuts see them (Escape).
    Q_INVOKABLE bool handlesKey(int key, int modifiers) const;
    // Every key shows the controls; returns whether it did something else as well. The
    // arrows mean time and loudness, not directions on screen, so they are the same in a
    // right-to-left layout.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

    // Picker rows as {id, label}. Audio is empty when the engine lists no tracks (no picker);
    // subtitles always start with "Off".
    Q_INVOKABLE QVariantList audioOptions() const;
    Q_INVOKABLE QVariantList subtitleOptions() const;
    Q_INVOKABLE void chooseAudio(const QString& id, const QString& label);
    Q_INVOKABLE void chooseSubtitle(const QString& id, const QString& label);

signals:
    void extraChanged();
    void titleChanged();
    void channelRefChanged();
    void programmesChanged();
    void volumeChanged();
    void volumeShownChanged();
    void fullScreenChanged();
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

protected:
    void retranslate() override;

private:
    struct Channel {
        QString ref;
        QString name;
        QString logo;
    };
    enum class KeyAction {
        None,
        PlayPause,
        SeekBack,
        SeekForward,
        VolumeUp,
        VolumeDown,
        Mute,
        FullScreen,
        Escape,
        PreviousChannel,
        NextChannel
    };
    static KeyAction actionFor(int key, int modifiers);
    void readChannelList();
    void switchChannel(int step);
    void flashVolume();
    // Asks for the channel's now and next; an answer for an earlier request is dropped.
    void requestProgrammes();
    QCoro::Task<> loadProgrammes();
    void setProgrammes(std::optional<ProgrammeModel> now, std::optional<ProgrammeModel> next);
    // An ended programme gives way to the next; says whether anything moved.
    bool rollOverProgrammes();
    // Wakes when the programme on now ends (or the next one starts, in a gap).
    void scheduleProgrammeEnd();
    void onProgrammeTimer();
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
    QTimer m_volumeTimer;
    QTimer m_programmeTimer;
    Clock m_clock;
    std::optional<ProgrammeModel> m_now;
    std::optional<ProgrammeModel> m_next;
    // Bumped by every request for now and next.
    quint64 m_programmeRequest = 0;
    QList<Channel> m_channels;
    int m_channelIndex = -1;
    // Bumped by every start of playback: an answer for an older one is not acted on.
    quint64 m_playback = 0;
    int m_volume = 100;
    bool m_muted = false;
    bool m_volumeShown = false;
    bool m_fullScreen = true; // the player opens full screen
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
