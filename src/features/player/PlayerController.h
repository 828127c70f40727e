#pragma once

#include "features/player/ChannelListModel.h"
#include "features/player/ChannelRing.h"
#include "features/player/NowNextTicker.h"
#include "features/player/PlaybackOptions.h"
#include "features/player/PlaybackServices.h"
#include "features/player/PlayerKeyMap.h"
#include "features/player/PlayerPreferences.h"
#include "features/player/ProgressReporter.h"
#include "features/player/StreamStarter.h"
#include "features/player/Timeline.h"
#include "features/player/TrackMemory.h"
#include "features/player/TrackPicker.h"
#include "features/player/VolumeControl.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/player/MediaPlayerEngine.h"
#include "lib/player/ScreenSaverInhibitor.h"
#include "ui/screen/ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

class MprisBridge;

// The player screen: what PlayerScreen.qml lays out, and the one place its parts meet. It
// mirrors the engine's playing, buffering and errors for the view, hides the controls, asks
// for full screen and keeps the screen awake, and says which of its actions apply (no seeking
// on a live channel, nothing once closed); the rest is done by a part each:
//  - StreamStarter turns the arguments into a stream and opens it (again on retry or on
//    another channel);
//  - ProgressReporter reports watch progress of movies and episodes;
//  - ChannelRing is the list a channel was opened from, to switch through in place, and
//    ChannelListModel the same list shown beside the picture with each channel's programmes;
//  - NowNextTicker keeps the channel's programme now and next;
//  - the key map (PlayerKeyMap.h) says what each key does;
//  - Timeline mirrors the position and length and seeks within them;
//  - VolumeControl holds the volume, muting and its indicator;
//  - TrackPicker fills the audio and subtitle pickers (TracksModel) and asks for their sheet;
//  - PlaybackOptions holds the speed and the picture's shape;
//  - external_player (ExternalPlayer.h) hands the stream to another program;
//  - MprisBridge answers the desktop's media keys and widgets while the screen plays.
// It reaches the rest of the program only through PlaybackServices, so it needs no service
// container of its own.
class PlayerController : public solvane::ScreenController {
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
    // How far the programme on now has got, 0 to 1; -1 without one.
    Q_PROPERTY(double nowProgress READ nowProgress NOTIFY nowProgressChanged)
    // The side list of the channels, for switching without leaving the picture.
    Q_PROPERTY(solvane::ChannelListModel* channelList READ channelList CONSTANT)
    Q_PROPERTY(bool channelListOpen READ isChannelListOpen NOTIFY channelListOpenChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY volumeChanged)
    Q_PROPERTY(bool volumeShown READ volumeShown NOTIFY volumeShownChanged)
    // Playback speed: files and films only.
    Q_PROPERTY(bool canChangeSpeed READ canChangeSpeed NOTIFY extraChanged)
    Q_PROPERTY(double speed READ speed NOTIFY optionsChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY optionsChanged)
    // The menus' rows: {value, label} maps.
    Q_PROPERTY(QVariantList speedChoices READ speedChoices NOTIFY optionsChanged)
    Q_PROPERTY(int pictureShape READ pictureShapeValue NOTIFY optionsChanged)
    Q_PROPERTY(QString pictureShapeText READ pictureShapeText NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList pictureShapeChoices READ pictureShapeChoices NOTIFY optionsChanged)
    // How far the seek buttons go, in the display language's digits ("10").
    Q_PROPERTY(QString seekStepText READ seekStepText NOTIFY optionsChanged)
    // The programs the stream can be handed to, as findExternalPlayers() last found them:
    // {id, label} maps. Only while a stream address is known (canOpenExternally).
    Q_PROPERTY(QVariantList externalPlayers READ externalPlayers NOTIFY externalPlayersChanged)
    Q_PROPERTY(bool canOpenExternally READ canOpenExternally NOTIFY externalPlayersChanged)
    // A short message on what the last action did ("Opened in VLC"); empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // What the screen wants of its window; the view applies it and reports changes the
    // desktop made by itself through setFullScreen().
    Q_PROPERTY(bool fullScreen READ isFullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY extraChanged)
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    // The error view's retry is under way (the error stays until playback starts again).
    Q_PROPERTY(bool retrying READ isRetrying NOTIFY retryingChanged)
    // The picture of what plays (a channel's logo, a film's poster); empty without one.
    Q_PROPERTY(QString poster READ poster NOTIFY titleChanged)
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
    // The rows of the track pickers, filled from the engine when a picker opens.
    Q_PROPERTY(solvane::TracksModel* audioTracks READ audioTracks CONSTANT)
    Q_PROPERTY(solvane::TracksModel* subtitleTracks READ subtitleTracks CONSTANT)
    // The subtitle sheet's controls: how much later the subtitles come ("+0.5 s") and their
    // size ("120%"); both apply at once.
    Q_PROPERTY(double subtitleDelay READ subtitleDelay NOTIFY subtitleStyleChanged)
    Q_PROPERTY(QString subtitleDelayText READ subtitleDelayText NOTIFY subtitleStyleChanged)
    Q_PROPERTY(double subtitleScale READ subtitleScale NOTIFY subtitleStyleChanged)
    Q_PROPERTY(QString subtitleSizeText READ subtitleSizeText NOTIFY subtitleStyleChanged)
    // A subtitle file is being added.
    Q_PROPERTY(bool loadingSubtitle READ isLoadingSubtitle NOTIFY loadingSubtitleChanged)
    Q_PROPERTY(QStringList subtitleFilePatterns READ subtitleFilePatterns CONSTANT)
    // The share of the picture's height that the controls cover at its bottom, from the view:
    // while they show, the subtitles sit above them.
    Q_PROPERTY(double subtitleClearance READ subtitleClearance WRITE setSubtitleClearance NOTIFY
                   subtitleClearanceChanged)
public:
    explicit PlayerController(QObject* parent = nullptr);
    ~PlayerController() override;

    // Tests hand in their own services before start(); otherwise the program's are used.
    void setServices(std::shared_ptr<PlaybackServices> services);

    QVariantMap extra() const { return m_extra; }
    void setExtra(const QVariantMap& extra);
    // What the screen plays; only before start().
    void setArgs(const PlayerArgs& args);
    const PlayerArgs& args() const { return m_args; }

    QObject* engineObject() const { return m_engine.get(); }
    MediaPlayerEngine* engine() const { return m_engine.get(); }
    QString title() const { return m_args.title; }
    bool isLive() const { return m_args.isLive(); }
    bool isStarted() const { return m_started; }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    bool isRetrying() const { return hasError() && m_starter && m_starter->isBusy(); }
    QString poster() const { return m_args.poster.value_or(QString()); }
    bool controlsVisible() const { return m_controlsVisible; }
    bool isPlaying() const { return m_playing; }
    bool isBuffering() const { return m_buffering; }
    bool showSpinner() const { return !m_started || m_buffering; }
    int position() const { return m_timeline.position(); }
    int duration() const { return m_timeline.duration(); }
    QString positionText() const { return m_timeline.positionText(); }
    QString durationText() const { return m_timeline.durationText(); }
    int sliderMaximum() const { return m_timeline.sliderMaximum(); }
    int sliderValue() const { return m_timeline.sliderValue(); }
    bool keepAwake() const { return m_inhibitor.isActive(); }
    QString heading() const;
    // The reference of the channel playing; empty for anything else.
    QString channelRef() const { return isLive() ? m_args.itemRef.value_or(QString()) : QString(); }
    bool canSwitchChannels() const { return isLive() && m_ring.canStep(); }
    QString nowTitle() const { return m_nowNext.now() ? m_nowNext.now()->title : QString(); }
    QString nowTimeText() const { return m_nowNext.now() ? m_nowNext.now()->timeRangeText() : QString(); }
    QString nextTitle() const { return m_nowNext.next() ? m_nowNext.next()->title : QString(); }
    double nowProgress() const;
    ChannelListModel* channelList() { return &m_channelList; }
    bool isChannelListOpen() const { return m_channelListOpen; }
    int volume() const { return m_volume.volume(); }
    bool isMuted() const { return m_volume.isMuted(); }
    QString volumeText() const { return m_volume.text(); }
    bool volumeShown() const { return m_volume.isShown(); }
    bool isFullScreen() const { return m_fullScreen; }
    bool canChangeSpeed() const { return !isLive(); }
    double speed() const { return m_options.speed(); }
    QString speedText() const { return PlaybackOptions::speedText(m_options.speed()); }
    QVariantList speedChoices() const { return PlaybackOptions::speedChoices(); }
    PictureShape pictureShape() const { return m_options.pictureShape(); }
    int pictureShapeValue() const { return int(m_options.pictureShape()); }
    QString pictureShapeText() const { return PlaybackOptions::shapeText(m_options.pictureShape()); }
    QVariantList pictureShapeChoices() const { return PlaybackOptions::shapeChoices(); }
    QString seekStepText() const;
    QVariantList externalPlayers() const;
    bool canOpenExternally() const;
    QString notice() const { return m_notice; }
    // The user's choice, or the desktop's: both are kept for the next screen.
    void setFullScreen(bool fullScreen);

    TracksModel* audioTracks() { return m_tracks.audio(); }
    TracksModel* subtitleTracks() { return m_tracks.subtitles(); }

    double subtitleDelay() const { return m_subtitleDelay; }
    QString subtitleDelayText() const;
    double subtitleScale() const { return m_subtitleScale; }
    QString subtitleSizeText() const;
    bool isLoadingSubtitle() const { return m_loadingSubtitle; }
    static QStringList subtitleFilePatterns();
    double subtitleClearance() const { return m_subtitleClearance; }
    void setSubtitleClearance(double share);
    // Where the engine is told the subtitles sit now, in percent of the picture's height.
    int subtitlePosition() const;
    const TrackMemory& trackMemory() const { return m_memory; }

    static QString formatTime(qint64 seconds) { return Timeline::formatTime(seconds); }

    // Creates the engine and starts playback; runs once.
    Q_INVOKABLE void start();
    // The error view's retry: plays again on the same engine; the error shows, busy, until
    // playback has started again or failed anew.
    Q_INVOKABLE void retry();
    // Leaving the screen: last progress report, then the engine is released. Runs once.
    Q_INVOKABLE void close();

    // Leaving as the Back button does: closes, then the page goes.
    Q_INVOKABLE void leave();

    Q_INVOKABLE void toggleControls();
    // Shows the controls and starts their hide delay again (a key, a mouse move).
    Q_INVOKABLE void showControls();
    // A menu of the overlay is open: the controls stay until it closes, then hide as usual.
    Q_INVOKABLE void holdControls(bool held);
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void rewind() { seekBy(-player_keys::seekSeconds); }
    Q_INVOKABLE void forward() { seekBy(player_keys::seekSeconds); }
    // Relative to where playback is, kept within the media; live channels do not seek.
    Q_INVOKABLE void seekBy(int seconds);
    Q_INVOKABLE void seekTo(int seconds);
    Q_INVOKABLE void changeVolume(int delta);
    // The volume slider: to this level, unmuted.
    Q_INVOKABLE void setVolume(int volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setSpeed(double factor);
    // A PictureShape, as the menu's values give it.
    Q_INVOKABLE void setPictureShape(int shape);
    // The time at this share (0 to 1) of the media, for the seek bar under the pointer
    // ("1:04:07"); empty while the length is unknown.
    Q_INVOKABLE QString timeAt(double fraction) const;
    // Looks for the external players again (one may have been installed since).
    Q_INVOKABLE void findExternalPlayers();
    // Hands what plays to the program of this id (of externalPlayers), with the headers the
    // stream wants, and pauses here; the notice says whether it started.
    Q_INVOKABLE void openExternally(const QString& id);
    Q_INVOKABLE void toggleFullScreen() { setFullScreen(!m_fullScreen); }
    // Leaves full screen first; out of it, leaves the player.
    Q_INVOKABLE void escape();
    // The neighbours in the list the channel was opened from, wrapping around at its ends.
    Q_INVOKABLE void nextChannel() { switchChannel(1); }
    Q_INVOKABLE void previousChannel() { switchChannel(-1); }
    // The side list: opens on the channel playing, with the controls out of its way; only
    // for a channel opened from a list of several.
    Q_INVOKABLE void openChannelList();
    Q_INVOKABLE void closeChannelList();
    Q_INVOKABLE void toggleChannelList();
    // Plays the list's channel at `row` and closes the list; the channel playing only closes it.
    Q_INVOKABLE void playChannelAt(int row);

    // Whether the player acts on this key (Qt::Key, Qt::KeyboardModifiers): such keys are
    // taken before the window's shortcuts see them (Escape).
    Q_INVOKABLE bool handlesKey(int key, int modifiers) const;
    // Every key shows the controls; returns whether it did something else as well.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

    // The track pickers: a sheet of the engine's tracks ("tracks" dialog, its `tracks` detail
    // the model); a row chosen applies at once and closes it, dismissing it changes nothing.
    // No audio picker opens while the engine lists no audio tracks.
    Q_INVOKABLE void pickAudio();
    Q_INVOKABLE void pickSubtitles();
    // A track of the list, or "off" for subtitles: plays at once and is remembered.
    Q_INVOKABLE void chooseAudio(const QString& id);
    Q_INVOKABLE void chooseSubtitle(const QString& id);
    // Subtitles later (positive) or earlier, in steps of a tenth of a second; back to none.
    Q_INVOKABLE void changeSubtitleDelay(double seconds);
    Q_INVOKABLE void resetSubtitleDelay();
    // Larger or smaller by `percent` points, between half and twice the media's size.
    Q_INVOKABLE void changeSubtitleSize(int percent);
    // A subtitle file from the file dialog (a local .srt, .ass, .ssa or .vtt): added to what
    // plays and shown; a message says why when it cannot be.
    Q_INVOKABLE void loadSubtitleFile(const QUrl& file);
    // The step behind loadSubtitleFile(), awaitable for tests.
    QCoro::Task<> addSubtitleFile(QUrl file);

signals:
    void extraChanged();
    void titleChanged();
    void channelRefChanged();
    void programmesChanged();
    void nowProgressChanged();
    void channelListOpenChanged();
    void volumeChanged();
    void volumeShownChanged();
    void fullScreenChanged();
    void engineChanged();
    void startedChanged();
    void errorTextChanged();
    void retryingChanged();
    void controlsVisibleChanged();
    void playingChanged();
    void bufferingChanged();
    void spinnerChanged();
    void positionChanged();
    void durationChanged();
    void keepAwakeChanged();
    void optionsChanged();
    void externalPlayersChanged();
    void noticeChanged();
    void subtitleStyleChanged();
    void loadingSubtitleChanged();
    void subtitleClearanceChanged();
    // A track picker has closed: the keys go back to the player.
    void pickerClosed();

protected:
    void retranslate() override;

private:
    PlayerAction actionFor(int key, int modifiers) const;
    void act(PlayerAction action);
    void switchChannel(int step);
    void playChannel(const PlayerChannel& channel);
    void actOnList(ChannelListAction action);
    void updateProgressTick();
    void startPlayback();
    void onStarted();
    void followProgrammes();
    void scheduleHide();
    void setErrorText(const QString& text);
    void setControlsVisible(bool visible);
    void setStarted(bool started);
    void updateKeepAwake();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void applyPreferences();
    void onCompleted();
    void showNotice(const QString& text);
    void onTracksChanged();
    void applyRememberedTracks();
    void updateSubtitlePosition();

    std::shared_ptr<PlaybackServices> m_services;
    Timings m_timings;
    QVariantMap m_extra;
    PlayerArgs m_args;
    std::unique_ptr<MediaPlayerEngine> m_engine;
    ScreenSaverInhibitor m_inhibitor;
    // Declared after the engine, so they go before it.
    std::unique_ptr<StreamStarter> m_starter;
    std::unique_ptr<ProgressReporter> m_progress;
    ChannelRing m_ring;
    NowNextTicker m_nowNext;
    ChannelListModel m_channelList;
    QTimer m_progressTick;
    bool m_channelListOpen = false;
    Timeline m_timeline;
    VolumeControl m_volume;
    TrackPicker m_tracks;
    PlaybackOptions m_options;
    QVariantList m_externalPlayers;
    QString m_notice;
    QTimer m_noticeTimer;
    TrackMemory m_memory;
    QTimer m_hideTimer;
    PlayerPreferences m_prefs;
    std::unique_ptr<MprisBridge> m_mpris; // on the session bus while the screen plays
    bool m_fullScreen = false;            // inside the window, until the user's choice is read
    bool m_screenChosen = false;          // full screen was toggled before that choice arrived
    bool m_volumeChosen = false;
    QString m_errorText;
    bool m_opened = false;
    bool m_closed = false;
    bool m_started = false;
    bool m_controlsVisible = true;
    bool m_controlsHeld = false;
    bool m_playing = true;
    bool m_buffering = true;
    bool m_tracksPending = false; // the remembered choices wait for the stream's tracks
    bool m_opening = false;       // a start is under way: its stream has not opened yet
    bool m_loadingSubtitle = false;
    double m_subtitleDelay = 0;
    double m_subtitleScale = 1;
    double m_subtitleClearance = 0;
    int m_subtitlePosition = 100;
};

} // namespace solvane
