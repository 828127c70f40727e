#include "features/player/PlayerController.h"

#include "features/player/MprisBridge.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPlayerScreen, "solvane.player.screen")

namespace solvane {

PlayerController::PlayerController(QObject* parent) : ScreenController(ServiceContainer::current(), parent) {
    m_hideTimer.setSingleShot(true);
    connect(&m_timeline, &Timeline::positionChanged, this, &PlayerController::positionChanged);
    connect(&m_timeline, &Timeline::durationChanged, this, &PlayerController::durationChanged);
    connect(&m_volume, &VolumeControl::changed, this, &PlayerController::volumeChanged);
    connect(&m_volume, &VolumeControl::shownChanged, this, &PlayerController::volumeShownChanged);
    connect(&m_volume, &VolumeControl::touched, this, [this] {
        m_volumeChosen = true;
        m_prefs.saveVolume(m_volume.volume(), m_volume.isMuted());
        showControls();
    });
    connect(&m_prefs, &PlayerPreferences::loaded, this, &PlayerController::applyPreferences);
    connect(&m_tracks, &TrackPicker::chosen, this, [this](TracksModel::Kind kind, const TrackOption& option) {
        kind == TracksModel::Kind::Audio ? chooseAudio(option) : chooseSubtitle(option);
    });
    connect(&m_tracks, &TrackPicker::closed, this, &PlayerController::pickerClosed);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_playing) {
            setControlsVisible(false); // paused: the controls stay
        }
    });
    connect(&m_nowNext, &NowNextTicker::changed, this, [this] {
        emit programmesChanged();
        emit nowProgressChanged();
        updateProgressTick();
    });
    connect(&m_progressTick, &QTimer::timeout, this, &PlayerController::nowProgressChanged);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &PlayerController::onApplicationStateChanged);
    }
}

PlayerController::~PlayerController() {
    close();
}

void PlayerController::setServices(std::shared_ptr<PlaybackServices> services) {
    m_services = std::move(services);
}

void PlayerController::setExtra(const QVariantMap& extra) {
    if (m_opened) {
        return;
    }
    m_extra = extra;
    setArgs(PlayerArgs::fromVariantMap(extra));
}

void PlayerController::setArgs(const PlayerArgs& args) {
    if (m_opened) {
        return; // the screen plays what it was opened with
    }
    m_args = args;
    m_ring = ChannelRing::of(args);
    m_channelList.setChannels(m_ring.channels(), m_ring.index());
    emit extraChanged();
    emit titleChanged();
    emit channelRefChanged();
}

QString PlayerController::heading() const {
    if (!isLive() || m_ring.index() < 0) {
        return m_args.title;
    }
    // The number in the display locale's digits, never grouped ("1284", not "1,284").
    const QLocale locale = Translations::locale();
    //: The player's heading of a channel: its number in the list, then its name.
    return QCoreApplication::translate("PlayerController", "%1 \u00B7 %2")
        .arg(locale.toString(m_ring.index() + 1), m_args.title);
}

void PlayerController::retranslate() {
    // The heading, the volume and the programme's times are composed on read.
    emit titleChanged();
    emit volumeChanged();
    emit programmesChanged();
}

void PlayerController::start() {
    if (m_opened || m_closed) {
        return;
    }
    m_opened = true;
    if (!m_services) {
        m_services = defaultPlaybackServices();
    }
    if (!m_services) {
        setErrorText(
            QCoreApplication::translate("PlayerController", "Failed to start playback: no player available"));
        return;
    }
    m_timings = m_services->timings();
    m_hideTimer.setInterval(m_timings.overlayHide);
    m_volume.setShowTime(m_timings.overlayHide);
    try {
        m_engine = m_services->createEngine();
    } catch (const std::exception&) {
        setErrorText(
            QCoreApplication::translate("PlayerController", "Failed to start playback: %1")
                .arg(solvane::errorText(lcPlayerScreen(), "Starting the player", std::current_exception())));
        return;
    }
    MediaPlayerEngine* engine = m_engine.get();
    engine->setLive(isLive());
    m_volume.attach(engine);
    m_timeline.attach(engine);
    connect(engine, &MediaPlayerEngine::playingChanged, this, [this](bool playing) {
        if (playing != m_playing) {
            m_playing = playing;
            emit playingChanged();
            updateKeepAwake();
        }
    });
    connect(engine, &MediaPlayerEngine::bufferingChanged, this, [this](bool buffering) {
        if (buffering != m_buffering) {
            m_buffering = buffering;
            emit bufferingChanged();
            emit spinnerChanged();
        }
    });
    connect(engine, &MediaPlayerEngine::errorOccurred, this, [this](const PlayerError& error) {
        // Recoverable reports mean the engine is on it: the spinner shows, not an error.
        setErrorText(error.recoverable ? QString() : error.message);
    });
    m_progress = std::make_unique<ProgressReporter>(m_services, m_timings.progressReport);
    m_progress->follow(m_args, engine);
    // The end of a film or a file: it stays on its last picture with the controls up, to
    // play again or leave.
    connect(engine, &MediaPlayerEngine::completed, this, [this] {
        m_progress->finished();
        setControlsVisible(true);
        m_hideTimer.stop();
    });
    m_starter = std::make_unique<StreamStarter>(m_services, engine);
    connect(m_starter.get(), &StreamStarter::busyChanged, this, &PlayerController::retryingChanged);
    connect(m_starter.get(), &StreamStarter::started, this, &PlayerController::onStarted);
    connect(m_starter.get(), &StreamStarter::failed, this, &PlayerController::setErrorText);
    m_nowNext.setSource(m_services, m_services->clock());
    m_progressTick.setInterval(m_timings.guideTick);
    m_channelList.setSource(m_services, m_args.profileUuid.value_or(QString()), m_services->clock(),
                            m_timings.guideTick);
    m_prefs.load(m_services);
    emit engineChanged();
    // The desktop's media keys and widgets reach the screen that plays.
    m_mpris = MprisBridge::publish(this);
    startPlayback();
    followProgrammes();
}

void PlayerController::startPlayback() {
    m_starter->start(m_args);
}

void PlayerController::applyPreferences() {
    // Each engine starts on hardware decoding; switching is only needed to turn it off.
    if (m_engine && !m_closed && !m_prefs.values().hardwareDecoding) {
        m_engine->setHardwareDecoding(false);
    }
    if (!m_screenChosen && !m_closed) {
        const bool wanted = m_prefs.values().fullScreen;
        if (wanted != m_fullScreen) {
            m_fullScreen = wanted;
            emit fullScreenChanged();
        }
    }
    if (!m_volumeChosen) {
        m_volume.restore(m_prefs.values().volume, m_prefs.values().muted);
    }
}

void PlayerController::onStarted() {
    setErrorText({}); // a retry that worked
    setStarted(true);
    m_progress->start();
    scheduleHide();
}

void PlayerController::followProgrammes() {
    if (isLive()) {
        m_nowNext.follow(m_args.profileUuid.value_or(QString()), m_args.itemRef.value_or(QString()));
    }
}

void PlayerController::retry() {
    if (!m_engine || m_closed || isRetrying()) {
        return;
    }
    startPlayback();
}

void PlayerController::close() {
    if (m_closed) {
        return;
    }
    m_hideTimer.stop();
    m_volume.stop();
    m_nowNext.stop();
    m_progressTick.stop();
    m_channelList.stop();
    if (m_starter) {
        m_starter->cancel();
    }
    // The last report reads the engine's position, so it goes before the engine.
    if (m_progress) {
        m_progress->stop();
        m_progress->report();
    }
    m_closed = true;
    m_mpris.reset();
    m_inhibitor.setActive(false);
    if (m_engine) {
        m_timeline.detach();
        disconnect(m_engine.get(), nullptr, this, nullptr);
        m_engine->dispose();
    }
}

void PlayerController::leave() {
    close();
    if (Router* r = router()) {
        r->back();
    }
}

void PlayerController::scheduleHide() {
    if (!m_closed) {
        m_hideTimer.start();
    }
}

void PlayerController::toggleControls() {
    if (m_channelListOpen) {
        closeChannelList(); // a click on the picture beside the list puts it away
        return;
    }
    setControlsVisible(!m_controlsVisible);
    if (m_controlsVisible) {
        scheduleHide();
    }
}

void PlayerController::showControls() {
    if (m_channelListOpen) {
        return; // the list has the room the controls would take
    }
    setControlsVisible(true);
    scheduleHide();
}

void PlayerController::playOrPause() {
    if (m_engine && !m_closed) {
        m_engine->playOrPause();
        scheduleHide();
    }
}

void PlayerController::seekBy(int seconds) {
    if (m_engine && !m_closed && !isLive()) {
        m_timeline.seekBy(seconds);
    }
}

void PlayerController::seekTo(int seconds) {
    if (m_engine && !m_closed) {
        m_timeline.seekTo(seconds);
    }
}

void PlayerController::changeVolume(int delta) {
    if (m_engine && !m_closed) {
        m_volume.change(delta);
    }
}

void PlayerController::toggleMute() {
    if (m_engine && !m_closed) {
        m_volume.toggleMute();
    }
}

void PlayerController::setFullScreen(bool fullScreen) {
    if (!m_closed) { // the window going back to how it was when the player closes is no choice
        m_screenChosen = true;
        m_prefs.saveFullScreen(fullScreen);
    }
    if (fullScreen != m_fullScreen) {
        m_fullScreen = fullScreen;
        emit fullScreenChanged();
    }
}

void PlayerController::escape() {
    if (m_fullScreen) {
        setFullScreen(false);
    } else {
        leave();
    }
}

void PlayerController::switchChannel(int step) {
    if (!canSwitchChannels() || !m_engine || m_closed) {
        return;
    }
    playChannel(m_ring.step(step));
}

void PlayerController::playChannel(const PlayerChannel& channel) {
    m_args.title = channel.name;
    m_args.itemRef = channel.ref;
    m_args.poster = channel.logo.isEmpty() ? std::nullopt : std::optional<QString>(channel.logo);
    m_args.streamUrl.reset();
    m_channelList.setCurrentRow(m_ring.index());
    m_timeline.restart();
    setErrorText({});
    emit titleChanged();
    emit channelRefChanged();
    showControls(); // the new channel's name stays up a while
    startPlayback();
    followProgrammes();
}

double PlayerController::nowProgress() const {
    const std::optional<ProgrammeModel>& now = m_nowNext.now();
    return now ? now->progressAt(nowFrom(m_services ? m_services->clock() : Clock{})) : -1.0;
}

void PlayerController::updateProgressTick() {
    if (m_nowNext.now() && !m_closed) {
        if (!m_progressTick.isActive()) {
            m_progressTick.start();
        }
    } else {
        m_progressTick.stop();
    }
}

void PlayerController::openChannelList() {
    if (m_channelListOpen || !canSwitchChannels() || m_closed) {
        return;
    }
    m_channelList.highlight(m_ring.index());
    m_channelListOpen = true;
    m_hideTimer.stop();
    setControlsVisible(false);
    emit channelListOpenChanged();
}

void PlayerController::closeChannelList() {
    if (!m_channelListOpen) {
        return;
    }
    m_channelListOpen = false;
    emit channelListOpenChanged();
    if (!m_closed) {
        showControls();
    }
}

void PlayerController::toggleChannelList() {
    m_channelListOpen ? closeChannelList() : openChannelList();
}

void PlayerController::playChannelAt(int row) {
    if (!canSwitchChannels() || !m_engine || m_closed || row < 0 || row >= m_ring.size()) {
        return;
    }
    const bool other = row != m_ring.index();
    closeChannelList();
    if (other) {
        playChannel(m_ring.moveTo(row));
    }
}

void PlayerController::actOnList(ChannelListAction action) {
    switch (action) {
    case ChannelListAction::None:
        break;
    case ChannelListAction::Up:
        m_channelList.moveHighlight(-1);
        break;
    case ChannelListAction::Down:
        m_channelList.moveHighlight(1);
        break;
    case ChannelListAction::PageUp:
        m_channelList.moveHighlight(-player_keys::listPage);
        break;
    case ChannelListAction::PageDown:
        m_channelList.moveHighlight(player_keys::listPage);
        break;
    case ChannelListAction::First:
        m_channelList.highlight(0);
        break;
    case ChannelListAction::Last:
        m_channelList.highlight(m_channelList.count() - 1);
        break;
    case ChannelListAction::Choose:
        playChannelAt(m_channelList.highlightedRow());
        break;
    case ChannelListAction::Close:
        closeChannelList();
        break;
    }
}

void PlayerController::pickAudio() {
    if (m_engine && !m_closed) {
        if (DialogRequest* sheet = m_tracks.audioSheet(*m_engine)) {
            present(sheet);
        }
    }
}

void PlayerController::pickSubtitles() {
    if (m_engine && !m_closed) {
        present(m_tracks.subtitleSheet(*m_engine));
    }
}

void PlayerController::chooseAudio(const TrackOption& option) {
    if (m_engine && !m_closed) {
        m_engine->setAudioTrack(option);
    }
}

void PlayerController::chooseSubtitle(const TrackOption& option) {
    if (m_engine && !m_closed) {
        m_engine->setSubtitleTrack(option);
    }
}

void PlayerController::setErrorText(const QString& text) {
    if (text != m_errorText) {
        m_errorText = text;
        emit errorTextChanged();
        updateKeepAwake();
    }
}

void PlayerController::setControlsVisible(bool visible) {
    if (visible != m_controlsVisible) {
        m_controlsVisible = visible;
        emit controlsVisibleChanged();
    }
}

void PlayerController::setStarted(bool started) {
    if (started != m_started) {
        m_started = started;
        emit startedChanged();
        emit spinnerChanged();
        updateKeepAwake();
    }
}

void PlayerController::updateKeepAwake() {
    const bool awake = m_started && m_playing && m_errorText.isEmpty() && !m_closed;
    if (awake != m_inhibitor.isActive()) {
        m_inhibitor.setActive(awake);
        emit keepAwakeChanged();
    }
}

void PlayerController::onApplicationStateChanged(Qt::ApplicationState state) {
    // Leaving the foreground for good pauses; coming back does not resume on its own.
    if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) && m_engine && !m_closed &&
        m_playing) {
        m_engine->pause();
    }
}

} // namespace solvane
