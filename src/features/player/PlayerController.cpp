#include "features/player/PlayerController.h"

#include "features/player/ExternalPlayer.h"
#include "features/player/MprisBridge.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayerScreen, "solvane.player.screen")

namespace solvane {

PlayerController::PlayerController(QObject* parent) : ScreenController(ServiceContainer::current(), parent) {
    m_hideTimer.setSingleShot(true);
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] { showNotice({}); });
    connect(&m_options, &PlaybackOptions::changed, this, &PlayerController::optionsChanged);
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
    connect(&m_tracks, &TrackPicker::chosen, this, [this](TracksModel::Kind kind, const QString& id) {
        kind == TracksModel::Kind::Audio ? chooseAudio(id) : chooseSubtitle(id);
    });
    connect(&m_memory, &TrackMemory::loaded, this, [this] {
        if (m_memory.subtitleScale() != m_subtitleScale && m_engine && !m_closed) {
            m_subtitleScale = m_memory.subtitleScale();
            m_engine->setSubtitleScale(m_subtitleScale);
            emit subtitleStyleChanged();
        }
        applyRememberedTracks();
    });
    connect(&m_tracks, &TrackPicker::closed, this, &PlayerController::pickerClosed);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_playing && !m_controlsHeld) {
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
    // The heading, the volume, the programme's times, the subtitles' delay and size and the
    // menus are composed on read.
    emit titleChanged();
    emit volumeChanged();
    emit programmesChanged();
    emit subtitleStyleChanged();
    emit optionsChanged();
    findExternalPlayers();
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
    m_noticeTimer.setInterval(m_timings.overlayHide);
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
    m_options.setSpeedAllowed(!isLive());
    m_options.attach(engine);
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
    connect(engine, &MediaPlayerEngine::tracksChanged, this, &PlayerController::onTracksChanged);
    m_progress = std::make_unique<ProgressReporter>(m_services, m_timings.progressReport);
    m_progress->follow(m_args, engine);
    // A file of one's own reports to no one; this device keeps where it stopped.
    connect(m_progress.get(), &ProgressReporter::fileProgress, this,
            [this](qint64 position, qint64 duration) { m_memory.savePosition(position, duration); });
    connect(engine, &MediaPlayerEngine::completed, this, &PlayerController::onCompleted);
    m_starter = std::make_unique<StreamStarter>(m_services, engine);
    connect(m_starter.get(), &StreamStarter::sourceChanged, this, &PlayerController::externalPlayersChanged);
    connect(m_starter.get(), &StreamStarter::busyChanged, this, &PlayerController::retryingChanged);
    connect(m_starter.get(), &StreamStarter::started, this, &PlayerController::onStarted);
    connect(m_starter.get(), &StreamStarter::failed, this, &PlayerController::setErrorText);
    m_nowNext.setSource(m_services, m_services->clock());
    m_progressTick.setInterval(m_timings.guideTick);
    m_channelList.setSource(m_services, m_args.profileUuid.value_or(QString()), m_services->clock(),
                            m_timings.guideTick);
    m_prefs.load(m_services);
    m_memory.load(m_services, m_args);
    engine->setSubtitleScale(m_subtitleScale);
    m_subtitlePosition = -1; // told to the new engine
    updateSubtitlePosition();
    emit engineChanged();
    // The desktop's media keys and widgets reach the screen that plays.
    m_mpris = MprisBridge::publish(this);
    startPlayback();
    followProgrammes();
}

void PlayerController::startPlayback() {
    // Every new stream starts without delay (the engine's own too) and on the remembered tracks.
    m_tracksPending = true;
    m_opening = true;
    if (m_subtitleDelay != 0) {
        m_subtitleDelay = 0;
        emit subtitleStyleChanged();
    }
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

void PlayerController::onCompleted() {
    m_progress->finished();
    if (m_prefs.values().leaveAtEnd) {
        leave();
        return;
    }
    // It stays on its last picture with the controls up, to play again or leave.
    setControlsVisible(true);
    m_hideTimer.stop();
}

void PlayerController::onStarted() {
    setErrorText({}); // a retry that worked
    setStarted(true);
    m_progress->start();
    scheduleHide();
    m_opening = false;
    applyRememberedTracks();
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
    m_noticeTimer.stop();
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

void PlayerController::holdControls(bool held) {
    m_controlsHeld = held;
    showControls();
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

void PlayerController::setVolume(int volume) {
    if (m_engine && !m_closed) {
        m_volume.set(volume);
    }
}

void PlayerController::setSpeed(double factor) {
    if (m_engine && !m_closed) {
        m_options.setSpeed(factor);
        showControls();
    }
}

void PlayerController::setPictureShape(int shape) {
    if (m_engine && !m_closed && shape >= int(PictureShape::Fit) && shape <= int(PictureShape::Standard)) {
        m_options.setPictureShape(PictureShape(shape));
        showControls();
    }
}

QString PlayerController::seekStepText() const {
    return Translations::locale().toString(player_keys::seekSeconds);
}

QString PlayerController::timeAt(double fraction) const {
    if (duration() < 1 || !std::isfinite(fraction)) {
        return {};
    }
    return Timeline::formatTime(qRound64(std::clamp(fraction, 0.0, 1.0) * duration()));
}

QVariantList PlayerController::externalPlayers() const {
    return canOpenExternally() ? m_externalPlayers : QVariantList();
}

bool PlayerController::canOpenExternally() const {
    return !m_closed && m_starter && !m_starter->source().url.isEmpty();
}

void PlayerController::findExternalPlayers() {
    QVariantList found;
    for (const external_player::Choice& choice : external_player::available()) {
        const QString label =
            choice.kind == external_player::Kind::Desktop
                ? QCoreApplication::translate("PlayerController", "Open in the default application")
                : QCoreApplication::translate("PlayerController", "Open in %1")
                      .arg(external_player::nameOf(choice.kind));
        found.push_back(QVariantMap{{QStringLiteral("id"), external_player::idOf(choice.kind)},
                                    {QStringLiteral("label"), label}});
    }
    if (found != m_externalPlayers) {
        m_externalPlayers = found;
        emit externalPlayersChanged();
    }
}

void PlayerController::openExternally(const QString& id) {
    if (!canOpenExternally()) {
        return;
    }
    const std::optional<external_player::Choice> choice = external_player::find(id);
    if (!choice) {
        findExternalPlayers(); // it has gone since the menu was filled
        showNotice(QCoreApplication::translate("PlayerController", "That player is no longer installed."));
        return;
    }
    const StreamSource source = m_starter->source();
    const QString name = external_player::nameOf(choice->kind);
    if (!external_player::open(*choice, source.url, source.headers)) {
        showNotice(
            choice->kind == external_player::Kind::Desktop
                ? QCoreApplication::translate("PlayerController", "No application opens this stream.")
                : QCoreApplication::translate("PlayerController", "%1 could not be started.").arg(name));
        return;
    }
    // One of them plays: the other would only compete for the sound and the network.
    if (m_playing) {
        m_engine->pause();
    }
    showNotice(choice->kind == external_player::Kind::Desktop
                   ? QCoreApplication::translate("PlayerController", "Opened in the default application.")
                   : QCoreApplication::translate("PlayerController", "Opened in %1.").arg(name));
}

void PlayerController::showNotice(const QString& text) {
    if (!text.isEmpty()) {
        m_noticeTimer.start();
    }
    if (text != m_notice) {
        m_notice = text;
        emit noticeChanged();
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
        present(m_tracks.subtitleSheet(*m_engine, this));
    }
}

void PlayerController::chooseAudio(const QString& id) {
    if (!m_engine || m_closed) {
        return;
    }
    m_engine->setAudioTrack(id);
    if (const std::optional<MediaTrack> track = m_tracks.audio()->track(id)) {
        m_memory.rememberAudio(*track);
    }
}

void PlayerController::chooseSubtitle(const QString& id) {
    if (!m_engine || m_closed) {
        return;
    }
    m_engine->setSubtitleTrack(id);
    if (id == TracksModel::offId()) {
        MediaTrack none;
        none.id = id;
        none.type = QStringLiteral("sub");
        m_memory.rememberSubtitles(none);
    } else if (const std::optional<MediaTrack> track = m_tracks.subtitles()->track(id)) {
        m_memory.rememberSubtitles(*track);
    }
}

void PlayerController::onTracksChanged() {
    if (m_engine && !m_closed) {
        m_tracks.refresh(*m_engine);
        applyRememberedTracks();
    }
}

void PlayerController::applyRememberedTracks() {
    // Once per stream, when both its tracks and the remembered choices are known; later changes
    // of the list (a choice, a subtitle file) are the user's.
    // Not before the stream has opened: until then the list may still be the last stream's.
    if (!m_tracksPending || m_opening || !m_memory.isLoaded() || !m_engine || m_closed) {
        return;
    }
    const QList<MediaTrack> tracks = m_engine->tracks();
    if (tracks.isEmpty()) {
        return;
    }
    m_tracksPending = false;
    if (const auto id = TrackMemory::pick(tracks, QStringLiteral("audio"), m_memory.audio())) {
        m_engine->setAudioTrack(*id);
    }
    if (const auto id = TrackMemory::pick(tracks, QStringLiteral("sub"), m_memory.subtitles())) {
        m_engine->setSubtitleTrack(*id);
    }
}

QString PlayerController::subtitleDelayText() const {
    const QLocale locale = Translations::locale();
    const QString number = locale.toString(std::abs(m_subtitleDelay), 'f', 1);
    const QString sign = m_subtitleDelay > 0.0001    ? locale.positiveSign()
                         : m_subtitleDelay < -0.0001 ? locale.negativeSign()
                                                     : QString();
    //: The subtitles' delay in seconds, with its sign: "+0.5 s".
    return QCoreApplication::translate("PlayerController", "%1 s").arg(sign + number);
}

QString PlayerController::subtitleSizeText() const {
    const QLocale locale = Translations::locale();
    return locale.toString(qRound(m_subtitleScale * 100)) + locale.percent();
}

QStringList PlayerController::subtitleFilePatterns() {
    return {QStringLiteral("*.srt"), QStringLiteral("*.ass"), QStringLiteral("*.ssa"),
            QStringLiteral("*.vtt")};
}

void PlayerController::changeSubtitleDelay(double seconds) {
    if (!m_engine || m_closed) {
        return;
    }
    // In tenths, so that steps add up to round figures.
    const double next = std::clamp(std::round((m_subtitleDelay + seconds) * 10) / 10, -600.0, 600.0);
    if (next != m_subtitleDelay) {
        m_subtitleDelay = next;
        m_engine->setSubtitleDelay(next);
        emit subtitleStyleChanged();
    }
}

void PlayerController::resetSubtitleDelay() {
    changeSubtitleDelay(-m_subtitleDelay);
}

void PlayerController::changeSubtitleSize(int percent) {
    if (!m_engine || m_closed) {
        return;
    }
    const double next = std::clamp(std::round(m_subtitleScale * 100 + percent) / 100, 0.5, 2.0);
    if (next != m_subtitleScale) {
        m_subtitleScale = next;
        m_engine->setSubtitleScale(next);
        m_memory.saveSubtitleScale(next);
        emit subtitleStyleChanged();
    }
}

void PlayerController::loadSubtitleFile(const QUrl& file) {
    runDetached(this, addSubtitleFile(file), "Adding a subtitle file");
}

QCoro::Task<> PlayerController::addSubtitleFile(QUrl file) {
    if (!m_engine || m_closed || m_loadingSubtitle || file.isEmpty()) {
        co_return;
    }
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    const QFileInfo info(path);
    const QString pattern = QStringLiteral("*.") + info.suffix().toLower();
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile() || !subtitleFilePatterns().contains(pattern)) {
        showMessage(QCoreApplication::translate(
            "PlayerController", "Pick a subtitle file (.srt, .ass, .ssa or .vtt) on this computer."));
        co_return;
    }
    QPointer<PlayerController> self(this);
    m_loadingSubtitle = true;
    emit loadingSubtitleChanged();
    QString failure;
    try {
        co_await m_engine->addSubtitleFile(info.absoluteFilePath());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) {
        co_return;
    }
    m_loadingSubtitle = false;
    emit loadingSubtitleChanged();
    if (!failure.isNull() && !m_closed) {
        qCWarning(lcPlayerScreen).noquote() << "a subtitle file could not be added:" << failure;
        showMessage(QCoreApplication::translate("PlayerController", "Could not load the subtitle file: %1")
                        .arg(failure));
    }
}

void PlayerController::setSubtitleClearance(double share) {
    share = std::clamp(share, 0.0, 0.5);
    if (share != m_subtitleClearance) {
        m_subtitleClearance = share;
        emit subtitleClearanceChanged();
        updateSubtitlePosition();
    }
}

int PlayerController::subtitlePosition() const {
    return m_subtitlePosition;
}

void PlayerController::updateSubtitlePosition() {
    const bool covered = m_controlsVisible && m_errorText.isEmpty();
    const int position = covered ? 100 - int(std::ceil(m_subtitleClearance * 100)) : 100;
    if (position == m_subtitlePosition) {
        return;
    }
    m_subtitlePosition = position;
    if (m_engine && !m_closed) {
        m_engine->setSubtitlePosition(position);
    }
}

void PlayerController::setErrorText(const QString& text) {
    if (text != m_errorText) {
        m_errorText = text;
        emit errorTextChanged();
        updateKeepAwake();
        updateSubtitlePosition();
    }
}

void PlayerController::setControlsVisible(bool visible) {
    if (visible != m_controlsVisible) {
        m_controlsVisible = visible;
        emit controlsVisibleChanged();
        updateSubtitlePosition();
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
