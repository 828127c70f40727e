#include "features/player/PlayerController.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"
#include "lib/player/StreamAddress.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayerScreen, "solvane.player.screen")

namespace solvane {

namespace {
// Progress reports outlive the screen (the last one is sent as it closes), so they hold
// only the services and the values, never the controller.
QCoro::Task<> sendProgress(std::shared_ptr<PlaybackServices> services, WatchProgress progress) {
    try {
        co_await services->updatePosition(std::move(progress));
    } catch (const std::exception& e) {
        qCDebug(lcPlayerScreen) << "progress report failed:" << e.what();
    }
}

// The longest the programme timer sleeps at once; it checks the clock again then.
constexpr qint64 maxProgrammeWaitMs = 60 * 60 * 1000;

QVariantList toVariantList(const QList<TrackOption>& options) {
    QVariantList out;
    for (const auto& o : options) {
        out.push_back(QVariantMap{{QStringLiteral("id"), o.id}, {QStringLiteral("label"), o.label}});
    }
    return out;
}
} // namespace

PlayerController::PlayerController(QObject* parent) : ScreenController(ServiceContainer::current(), parent) {
    m_progressTimer.setSingleShot(false);
    m_hideTimer.setSingleShot(true);
    m_volumeTimer.setSingleShot(true);
    m_programmeTimer.setSingleShot(true);
    // One wake-up per programme: it is worth being on time for.
    m_programmeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_programmeTimer, &QTimer::timeout, this, &PlayerController::onProgrammeTimer);
    connect(&m_volumeTimer, &QTimer::timeout, this, [this] {
        m_volumeShown = false;
        emit volumeShownChanged();
    });
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerController::syncPosition);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_playing) {
            setControlsVisible(false); // paused: the controls stay
        }
    });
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
        return; // the screen plays what it was opened with
    }
    m_extra = extra;
    m_args = PlayerArgs::fromVariantMap(extra);
    readChannelList();
    emit extraChanged();
    emit titleChanged();
    emit channelRefChanged();
}

void PlayerController::readChannelList() {
    m_channels.clear();
    m_channelIndex = -1;
    if (!isLive() || !m_args.itemRef) {
        return;
    }
    for (const PlayerChannel& row : std::as_const(m_args.channels)) {
        Channel c{row.ref, row.name, row.logo};
        if (!c.ref.isEmpty()) {
            m_channels.push_back(std::move(c));
        }
    }
    // The index is a hint: the list must hold the channel that was asked for.
    int index = m_args.channelIndex;
    if (index < 0 || index >= m_channels.size() || m_channels.at(index).ref != *m_args.itemRef) {
        const auto it = std::find_if(m_channels.cbegin(), m_channels.cend(),
                                     [&](const Channel& c) { return c.ref == *m_args.itemRef; });
        index = it == m_channels.cend() ? -1 : int(it - m_channels.cbegin());
    }
    if (index < 0) {
        m_channels.clear();
        return;
    }
    m_channelIndex = index;
}

QString PlayerController::heading() const {
    if (!isLive() || m_channelIndex < 0) {
        return m_args.title;
    }
    // The number in the display locale's digits, never grouped ("1284", not "1,284").
    const QLocale locale = Translations::locale();
    //: The player's heading of a channel: its number in the list, then its name.
    return QCoreApplication::translate("PlayerController", "%1 \u00B7 %2")
        .arg(locale.toString(m_channelIndex + 1), m_args.title);
}

QString PlayerController::volumeText() const {
    if (m_muted) {
        return QCoreApplication::translate("PlayerController", "Muted");
    }
    return QCoreApplication::translate("PlayerController", "Volume %1%")
        .arg(Translations::locale().toString(m_volume));
}

void PlayerController::retranslate() {
    // The heading, the volume and the programme's times are composed on read.
    emit titleChanged();
    emit volumeChanged();
    emit programmesChanged();
}

QString PlayerController::formatTime(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    const QString ms =
        QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + ms : ms;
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
    m_clock = m_services->clock();
    m_progressTimer.setInterval(m_timings.progressReport);
    m_hideTimer.setInterval(m_timings.overlayHide);
    m_volumeTimer.setInterval(m_timings.overlayHide);
    try {
        m_engine = m_services->createEngine();
    } catch (const std::exception& e) {
        setErrorText(QCoreApplication::translate("PlayerController", "Failed to start playback: %1")
                         .arg(QString::fromUtf8(e.what())));
        return;
    }
    MediaPlayerEngine* engine = m_engine.get();
    engine->setLive(isLive());
    engine->setVolume(m_volume);
    engine->setMuted(m_muted);
    connect(engine, &MediaPlayerEngine::positionChanged, this, [this](double seconds) {
        m_lastPosition = seconds;
        const int whole = int(std::floor(std::max(0.0, seconds)));
        if (whole != m_position) {
            m_position = whole;
            emit positionChanged();
        }
    });
    connect(engine, &MediaPlayerEngine::durationChanged, this, [this](double seconds) {
        m_lastDuration = seconds;
        const int whole = int(std::floor(std::max(0.0, seconds)));
        if (whole != m_duration) {
            m_duration = whole;
            emit durationChanged();
        }
    });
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
    emit engineChanged();
    runDetached(this, startPlayback(), "Starting playback");
    requestProgrammes();
}

QString PlayerController::nowTimeText() const {
    if (!m_now) {
        return {};
    }
    return m_now->timeRangeText();
}

void PlayerController::requestProgrammes() {
    ++m_programmeRequest;
    if (m_closed || !m_services || !isLive() || !m_args.profileUuid || !m_args.itemRef) {
        return;
    }
    runDetached(this, loadProgrammes(), "Loading now and next");
}

QCoro::Task<> PlayerController::loadProgrammes() {
    QPointer<PlayerController> self(this);
    const quint64 request = m_programmeRequest;
    auto services = m_services;
    std::optional<NowNextModel> answer;
    try {
        answer = co_await services->nowNext(*m_args.profileUuid, *m_args.itemRef);
    } catch (const std::exception& e) {
        // Nothing depends on it: the overlay goes on without a programme.
        qCDebug(lcPlayerScreen) << "now and next failed:" << e.what();
    }
    // Another channel (or a later request for this one) has been asked for since.
    if (!self || self->m_closed || self->m_programmeRequest != request || !answer) {
        co_return;
    }
    setProgrammes(std::move(answer->now), std::move(answer->next));
}

void PlayerController::setProgrammes(std::optional<ProgrammeModel> now, std::optional<ProgrammeModel> next) {
    m_now = std::move(now);
    m_next = std::move(next);
    rollOverProgrammes(); // one already over by our clock is not shown
    emit programmesChanged();
    scheduleProgrammeEnd();
}

bool PlayerController::rollOverProgrammes() {
    const QDateTime time = nowFrom(m_clock);
    bool moved = false;
    if (m_now && m_now->hasEndedAt(time)) {
        m_now.reset();
        moved = true;
    }
    if (!m_now && m_next && m_next->start <= time) {
        m_now = std::move(m_next);
        m_next.reset();
        moved = true;
        if (m_now->hasEndedAt(time)) {
            m_now.reset();
        }
    }
    return moved;
}

void PlayerController::scheduleProgrammeEnd() {
    m_programmeTimer.stop();
    if (m_closed) {
        return;
    }
    std::optional<QDateTime> due;
    if (m_now) {
        due = m_now->end;
    } else if (m_next) {
        due = m_next->start;
    }
    if (!due) {
        return;
    }
    const qint64 wait = nowFrom(m_clock).msecsTo(*due);
    m_programmeTimer.start(int(std::clamp<qint64>(wait, 0, maxProgrammeWaitMs)));
}

void PlayerController::onProgrammeTimer() {
    if (m_closed) {
        return;
    }
    if (!rollOverProgrammes()) {
        scheduleProgrammeEnd(); // woke early, or after the longest sleep
        return;
    }
    emit programmesChanged();
    scheduleProgrammeEnd();
    // What comes after: asked again, while the programme that began shows.
    requestProgrammes();
}

QCoro::Task<> PlayerController::startPlayback() {
    QPointer<PlayerController> self(this);
    // A newer start (another channel, a retry) supersedes this one: its answers are dropped.
    const quint64 playback = ++m_playback;
    const auto superseded = [&] { return !self || self->m_closed || self->m_playback != playback; };
    try {
        QString url = m_args.streamUrl.value_or(QString());
        const bool fromService = url.isEmpty();
        if (fromService && m_args.profileUuid && m_args.itemRef) {
            auto services = m_services;
            url = co_await services->resolveStream(*m_args.profileUuid, itemTypeName(m_args.itemType),
                                                   *m_args.itemRef);
            if (superseded()) {
                co_return;
            }
            // What the service hands out must be a network stream, never something local.
            if (!url.isEmpty() && !stream_address::isNetworkUrl(url)) {
                throw PlaybackFailure(
                    QCoreApplication::translate("PlayerController", "unsupported stream address"));
            }
        }
        if (url.isEmpty()) {
            setErrorText(
                QCoreApplication::translate("PlayerController", "No playable source for this item."));
            co_return;
        }
        const auto startAt =
            m_args.startAt.count() > 0 ? std::optional<double>(double(m_args.startAt.count())) : std::nullopt;
        co_await m_engine->open(url, startAt);
        if (superseded()) {
            co_return;
        }
        setStarted(true);
        if (!isLive()) {
            m_progressTimer.start();
        }
        scheduleHide();
    } catch (const std::exception& e) {
        if (!superseded()) {
            setErrorText(QCoreApplication::translate("PlayerController", "Failed to start playback: %1")
                             .arg(stream_address::redactUrls(QString::fromUtf8(e.what()))));
        }
    }
}

void PlayerController::retry() {
    if (!m_engine || m_closed) {
        return;
    }
    setErrorText({});
    runDetached(this, startPlayback(), "Starting playback again");
}

void PlayerController::syncPosition() {
    if (isLive() || !m_args.profileUuid || !m_args.itemRef || !m_engine || !m_services) {
        return;
    }
    WatchProgress p;
    p.positionSeconds = qint64(std::floor(std::max(0.0, m_engine->position())));
    p.durationSeconds = qint64(std::floor(std::max(0.0, m_engine->duration())));
    if (p.durationSeconds == 0) {
        return;
    }
    p.profileUuid = *m_args.profileUuid;
    p.itemType = itemTypeName(m_args.itemType);
    p.itemRef = *m_args.itemRef;
    p.seriesRef = m_args.seriesRef;
    p.season = m_args.season;
    p.episode = m_args.episode;
    p.title = m_args.title;
    p.poster = m_args.poster;
    runDetached(this, sendProgress(m_services, std::move(p)), "Reporting the position");
}

void PlayerController::close() {
    if (m_closed) {
        return;
    }
    m_progressTimer.stop();
    m_hideTimer.stop();
    m_volumeTimer.stop();
    m_programmeTimer.stop();
    // The last report reads the engine's position, so it goes before the engine.
    if (m_opened) {
        syncPosition();
    }
    m_closed = true;
    m_inhibitor.setActive(false);
    if (m_engine) {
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
    setControlsVisible(!m_controlsVisible);
    if (m_controlsVisible) {
        scheduleHide();
    }
}

void PlayerController::showControls() {
    setControlsVisible(true);
    scheduleHide();
}

void PlayerController::playOrPause() {
    if (m_engine && !m_closed) {
        m_engine->playOrPause();
        scheduleHide();
    }
}

void PlayerController::rewind() {
    seekBy(-10);
}

void PlayerController::forward() {
    seekBy(30);
}

void PlayerController::seekBy(int seconds) {
    if (!m_engine || m_closed || isLive()) {
        return;
    }
    double target = std::max(0.0, m_lastPosition + seconds);
    if (m_lastDuration > 0) {
        target = std::min(target, m_lastDuration);
    }
    m_engine->seek(target);
    // Presses in quick succession add up even before the engine reports the new position.
    m_lastPosition = target;
}

void PlayerController::seekTo(int seconds) {
    if (m_engine && !m_closed) {
        m_engine->seek(std::max(0, seconds));
        m_lastPosition = std::max(0, seconds);
    }
}

void PlayerController::changeVolume(int delta) {
    if (!m_engine || m_closed) {
        return;
    }
    const int volume = std::clamp(m_volume + delta, 0, 100);
    const bool changed = volume != m_volume || m_muted;
    if (m_muted) {
        m_muted = false; // turning it up or down means wanting to hear it
        m_engine->setMuted(false);
    }
    if (volume != m_volume) {
        m_volume = volume;
        m_engine->setVolume(volume);
    }
    if (changed) {
        emit volumeChanged();
    }
    flashVolume(); // at either end too, so the limit is seen
}

void PlayerController::toggleMute() {
    if (!m_engine || m_closed) {
        return;
    }
    m_muted = !m_muted;
    m_engine->setMuted(m_muted);
    emit volumeChanged();
    flashVolume();
}

void PlayerController::flashVolume() {
    if (!m_volumeShown) {
        m_volumeShown = true;
        emit volumeShownChanged();
    }
    m_volumeTimer.start();
    showControls();
}

void PlayerController::setFullScreen(bool fullScreen) {
    if (fullScreen != m_fullScreen) {
        m_fullScreen = fullScreen;
        emit fullScreenChanged();
    }
}

void PlayerController::toggleFullScreen() {
    setFullScreen(!m_fullScreen);
}

void PlayerController::escape() {
    if (m_fullScreen) {
        setFullScreen(false);
    } else {
        leave();
    }
}

void PlayerController::nextChannel() {
    switchChannel(1);
}

void PlayerController::previousChannel() {
    switchChannel(-1);
}

void PlayerController::switchChannel(int step) {
    if (!canSwitchChannels() || !m_engine || m_closed) {
        return;
    }
    const int count = int(m_channels.size());
    m_channelIndex = ((m_channelIndex + step) % count + count) % count;
    const Channel& channel = m_channels.at(m_channelIndex);
    m_args.title = channel.name;
    m_args.itemRef = channel.ref;
    m_args.poster = channel.logo.isEmpty() ? std::nullopt : std::optional<QString>(channel.logo);
    m_args.streamUrl.reset();
    m_lastPosition = 0;
    m_lastDuration = 0;
    setErrorText({});
    emit titleChanged();
    emit channelRefChanged();
    // The earlier channel's programmes never show under the new name.
    m_programmeTimer.stop();
    if (m_now || m_next) {
        m_now.reset();
        m_next.reset();
        emit programmesChanged();
    }
    showControls(); // the new channel's name stays up a while
    runDetached(this, startPlayback(), "Switching channels");
    requestProgrammes();
}

PlayerController::KeyAction PlayerController::actionFor(int key, int modifiers) {
    // Combinations belong to the window (Alt+Left is Back).
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return KeyAction::None;
    }
    switch (key) {
    case Qt::Key_Space:
        return KeyAction::PlayPause;
    case Qt::Key_Left:
        return KeyAction::SeekBack;
    case Qt::Key_Right:
        return KeyAction::SeekForward;
    case Qt::Key_Up:
        return KeyAction::VolumeUp;
    case Qt::Key_Down:
        return KeyAction::VolumeDown;
    case Qt::Key_M:
        return KeyAction::Mute;
    case Qt::Key_F:
        return KeyAction::FullScreen;
    case Qt::Key_Escape:
        return KeyAction::Escape;
    case Qt::Key_PageUp:
    case Qt::Key_Minus:
        return KeyAction::PreviousChannel;
    case Qt::Key_PageDown:
    case Qt::Key_Plus:
        return KeyAction::NextChannel;
    default:
        return KeyAction::None;
    }
}

bool PlayerController::handlesKey(int key, int modifiers) const {
    return actionFor(key, modifiers) != KeyAction::None;
}

bool PlayerController::handleKey(int key, int modifiers) {
    if (m_closed) {
        return false;
    }
    showControls();
    switch (actionFor(key, modifiers)) {
    case KeyAction::None:
        return false;
    case KeyAction::PlayPause:
        playOrPause();
        break;
    case KeyAction::SeekBack:
        seekBy(-keySeekSeconds);
        break;
    case KeyAction::SeekForward:
        seekBy(keySeekSeconds);
        break;
    case KeyAction::VolumeUp:
        changeVolume(volumeStep);
        break;
    case KeyAction::VolumeDown:
        changeVolume(-volumeStep);
        break;
    case KeyAction::Mute:
        toggleMute();
        break;
    case KeyAction::FullScreen:
        toggleFullScreen();
        break;
    case KeyAction::Escape:
        escape();
        break;
    case KeyAction::PreviousChannel:
        previousChannel();
        break;
    case KeyAction::NextChannel:
        nextChannel();
        break;
    }
    return true;
}

QVariantList PlayerController::audioOptions() const {
    if (!m_engine) {
        return {};
    }
    return toVariantList(m_engine->audioTracks());
}

QVariantList PlayerController::subtitleOptions() const {
    QList<TrackOption> options{
        {QStringLiteral("off"), QCoreApplication::translate("PlayerController", "Off")}};
    if (m_engine) {
        options += m_engine->subtitleTracks();
    }
    return toVariantList(options);
}

void PlayerController::chooseAudio(const QString& id, const QString& label) {
    if (m_engine && !m_closed) {
        m_engine->setAudioTrack({id, label});
    }
}

void PlayerController::chooseSubtitle(const QString& id, const QString& label) {
    if (m_engine && !m_closed) {
        m_engine->setSubtitleTrack({id, label});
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
