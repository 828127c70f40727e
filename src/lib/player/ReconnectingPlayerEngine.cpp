#include "lib/player/ReconnectingPlayerEngine.h"

#include "lib/player/StreamAddress.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPlayer, "solvane.player", QtInfoMsg)

namespace solvane {

namespace {
// An end this far short of the known length is a dead source, not the end of the media.
constexpr double prematureMarginSeconds = 5.0;
constexpr double prematureMarginRatio = 0.02;
} // namespace

ReconnectingPlayerEngine::ReconnectingPlayerEngine(std::unique_ptr<PlayerBackend> backend, Timings timings,
                                                   QObject* parent)
    : MediaPlayerEngine(parent), m_backend(std::move(backend)), m_timings(timings) {
    m_backend->setParent(nullptr);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(m_timings.stallWatchdog);
    connect(&m_watchdog, &QTimer::timeout, this, &ReconnectingPlayerEngine::onWatchdog);

    auto* b = m_backend.get();
    connect(b, &PlayerBackend::positionChanged, this, &ReconnectingPlayerEngine::onPosition);
    connect(b, &PlayerBackend::durationChanged, this, &MediaPlayerEngine::durationChanged);
    connect(b, &PlayerBackend::pausedChanged, this, [this](bool paused) {
        if (m_playing != !paused) {
            m_playing = !paused;
            emit playingChanged(m_playing);
        }
    });
    connect(b, &PlayerBackend::bufferingChanged, this, &ReconnectingPlayerEngine::refreshBuffering);
    connect(b, &PlayerBackend::tracksChanged, this, &MediaPlayerEngine::tracksChanged);
    connect(b, &PlayerBackend::ended, this, &ReconnectingPlayerEngine::onEnded);
    m_playing = !b->isPaused();
    m_buffering = b->isBuffering();
}

ReconnectingPlayerEngine::~ReconnectingPlayerEngine() {
    dispose();
}

std::chrono::milliseconds ReconnectingPlayerEngine::backoffDelay(int attempt, const Timings& timings) {
    const auto base = timings.reconnectBase.count();
    const auto scaled = base << std::clamp(attempt, 0, 20);
    return std::chrono::milliseconds(std::clamp<long long>(scaled, base, timings.reconnectMax.count()));
}

QCoro::Task<> ReconnectingPlayerEngine::open(QString address, std::optional<double> startAt) {
    if (m_disposed) {
        throw PlaybackFailure(
            QCoreApplication::translate("ReconnectingPlayerEngine", "the player has been closed"));
    }
    if (!stream_address::isPlayable(address)) {
        throw PlaybackFailure(
            QCoreApplication::translate("ReconnectingPlayerEngine", "unsupported stream address"));
    }
    if (const auto network = stream_address::normalizedNetworkUrl(address)) {
        address = *network;
    }
    ++m_session;
    m_url = address;
    m_resume = startAt.value_or(0) > 0 ? *startAt : 0;
    m_attempts = 0;
    m_finished = false;
    m_reloading = false;
    m_lastFailedEnd.reset();
    m_positionsSinceLoad = 0;
    cancelWatchdog();
    // The player keeps a choice of track from one stream to the next, where the same number
    // is another language or nothing; a new stream starts on its own defaults. A reconnection
    // keeps what was chosen, as it plays the same stream again.
    m_backend->selectTrack(QStringLiteral("audio"), QStringLiteral("auto"));
    m_backend->selectTrack(QStringLiteral("sub"), QStringLiteral("auto"));
    m_backend->setSubtitleDelay(0);

    QPointer<ReconnectingPlayerEngine> self(this);
    co_await m_backend->load(address, m_resume > 0 ? std::optional<double>(m_resume) : std::nullopt);
    if (!self || m_disposed) {
        co_return;
    }
    armWatchdog();
}

void ReconnectingPlayerEngine::playOrPause() {
    if (m_disposed) {
        return;
    }
    if (m_finished) {
        // Playing a media that is over plays it again from its start.
        m_finished = false;
        m_backend->seek(0);
        m_backend->setPaused(false);
        return;
    }
    m_backend->setPaused(!m_backend->isPaused());
}

void ReconnectingPlayerEngine::pause() {
    if (!m_disposed) {
        m_backend->setPaused(true);
    }
}

void ReconnectingPlayerEngine::seek(double seconds) {
    if (!m_disposed) {
        m_finished = false;
        m_backend->seek(std::max(0.0, seconds));
    }
}

double ReconnectingPlayerEngine::position() const {
    return m_backend->position();
}

double ReconnectingPlayerEngine::duration() const {
    return m_backend->duration();
}

bool ReconnectingPlayerEngine::isPlaying() const {
    return m_playing;
}

bool ReconnectingPlayerEngine::isBuffering() const {
    return m_buffering;
}

QList<MediaTrack> ReconnectingPlayerEngine::tracks() const {
    return m_backend->tracks();
}

bool ReconnectingPlayerEngine::hasTrack(const QString& type, const QString& id) const {
    if (id == QLatin1String("auto") || id == QLatin1String("no")) {
        return true; // the player's own choice, and none
    }
    const QList<MediaTrack> list = m_backend->tracks();
    return std::any_of(list.begin(), list.end(),
                       [&](const MediaTrack& t) { return t.type == type && t.id == id; });
}

void ReconnectingPlayerEngine::setAudioTrack(const QString& id) {
    if (m_disposed) {
        return;
    }
    const QString type = QStringLiteral("audio");
    m_backend->selectTrack(type, hasTrack(type, id) ? id : QStringLiteral("auto"));
}

void ReconnectingPlayerEngine::setSubtitleTrack(const QString& id) {
    if (m_disposed) {
        return;
    }
    const QString type = QStringLiteral("sub");
    if (id == QLatin1String("off")) {
        m_backend->selectTrack(type, QStringLiteral("no"));
        return;
    }
    m_backend->selectTrack(type, hasTrack(type, id) ? id : QStringLiteral("auto"));
}

QCoro::Task<> ReconnectingPlayerEngine::addSubtitleFile(QString path) {
    if (m_disposed) {
        throw PlaybackFailure(
            QCoreApplication::translate("ReconnectingPlayerEngine", "the player has been closed"));
    }
    co_await m_backend->addSubtitleFile(path);
}

void ReconnectingPlayerEngine::setSubtitleDelay(double seconds) {
    if (!m_disposed) {
        m_backend->setSubtitleDelay(seconds);
    }
}

void ReconnectingPlayerEngine::setSubtitleScale(double scale) {
    if (!m_disposed) {
        m_backend->setSubtitleScale(scale);
    }
}

void ReconnectingPlayerEngine::setSubtitlePosition(int percent) {
    if (!m_disposed) {
        m_backend->setSubtitlePosition(std::clamp(percent, 0, 100));
    }
}

void ReconnectingPlayerEngine::setVolume(int percent) {
    if (!m_disposed) {
        m_backend->setVolume(std::clamp(percent, 0, 100));
    }
}

void ReconnectingPlayerEngine::setMuted(bool muted) {
    if (!m_disposed) {
        m_backend->setMuted(muted);
    }
}

void ReconnectingPlayerEngine::setSpeed(double factor) {
    if (!m_disposed && factor > 0) {
        m_backend->setSpeed(factor);
    }
}

void ReconnectingPlayerEngine::setPictureShape(PictureShape shape) {
    if (!m_disposed) {
        m_backend->setPictureShape(shape);
    }
}

void ReconnectingPlayerEngine::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    cancelWatchdog();
    disconnect(m_backend.get(), nullptr, this, nullptr);
    m_backend->release();
    emit disposed();
}

void ReconnectingPlayerEngine::onPosition(double seconds) {
    if (m_disposed) {
        return;
    }
    // The first position after a (re)load is only where it starts, not progress: counting it
    // would let a source that opens and dies again at once retry for ever.
    // Nor does a position of the media that died, still open on its end until the reload
    // replaces it.
    if (m_pendingRecoveries == 0 && !m_reloading && ++m_positionsSinceLoad > 1) {
        m_attempts = 0;
    }
    if (!m_url.isEmpty()) {
        armWatchdog();
    }
    emit positionChanged(seconds);
}

bool ReconnectingPlayerEngine::isPrematureEnd() const {
    if (!stream_address::isNetworkUrl(m_url)) {
        return false; // a local file that ends is over
    }
    if (m_live) {
        return true; // a channel has no end
    }
    const double length = m_backend->duration();
    if (length <= 0) {
        return false; // nothing to measure the end against: the media is over
    }
    const double reached = m_backend->position();
    if (m_lastFailedEnd && reached <= *m_lastFailedEnd + 1.0) {
        return false; // it stopped at the same place again: that is where the media ends
    }
    return length - reached > std::max(prematureMarginSeconds, length * prematureMarginRatio);
}

void ReconnectingPlayerEngine::onEnded(PlayerBackend::EndReason reason, const QString& errorText) {
    if (m_disposed) {
        return;
    }
    qCDebug(lcPlayer) << "media ended" << reason << "at" << m_backend->position() << "of"
                      << m_backend->duration();
    if (reason == PlayerBackend::EndReason::Error) {
        report(errorText, true);
        scheduleRecovery();
        return;
    }
    if (isPrematureEnd()) {
        if (!m_live && m_backend->duration() > 0) {
            m_lastFailedEnd = m_backend->position();
        }
        report(player_messages::interrupted(), true);
        scheduleRecovery();
        return;
    }
    cancelWatchdog();
    m_finished = true;
    emit completed();
}

void ReconnectingPlayerEngine::armWatchdog() {
    m_watchdog.start();
}

void ReconnectingPlayerEngine::cancelWatchdog() {
    m_watchdog.stop();
}

void ReconnectingPlayerEngine::onWatchdog() {
    if (m_disposed || !m_backend->isBuffering()) {
        return; // playing or paused: nothing stalled
    }
    report(player_messages::stalled(), true);
    scheduleRecovery();
}

void ReconnectingPlayerEngine::scheduleRecovery() {
    if (m_disposed || m_url.isEmpty()) {
        return;
    }
    if (m_attempts >= maxAttempts) {
        report(player_messages::gaveUp(), false);
        return;
    }
    const int n = m_attempts++;
    const auto delay = backoffDelay(n, m_timings);
    ++m_pendingRecoveries;
    refreshBuffering();
    qCInfo(lcPlayer) << "reconnection" << m_attempts << "in" << delay.count() << "ms";
    emit recoveryScheduled(m_attempts, delay);
    QTimer::singleShot(delay, this, [this, session = m_session] { recover(session); });
}

QCoro::Task<> ReconnectingPlayerEngine::recover(quint64 session) {
    --m_pendingRecoveries;
    if (m_disposed || m_url.isEmpty() || session != m_session) {
        refreshBuffering();
        co_return;
    }
    // A live stream has no position to go back to; it is rejoined where it is now. A movie or
    // an episode goes on where it was, even before mpv knows its length.
    const bool live = m_live;
    m_resume = m_backend->position();
    m_positionsSinceLoad = 0;
    emit reconnecting(m_resume);
    QPointer<ReconnectingPlayerEngine> self(this);
    QString failure;
    m_reloading = true;
    try {
        co_await m_backend->load(m_url,
                                 live || m_resume <= 0 ? std::nullopt : std::optional<double>(m_resume));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) {
        co_return;
    }
    m_reloading = false;
    if (m_disposed || session != m_session) {
        co_return;
    }
    refreshBuffering();
    if (!failure.isNull()) {
        report(player_messages::reconnectFailed(failure), true);
        scheduleRecovery();
    }
}

void ReconnectingPlayerEngine::report(const QString& message, bool recoverable) {
    const QString text = stream_address::redactUrls(message);
    qCWarning(lcPlayer).noquote() << (recoverable ? "playback problem:" : "playback failed:") << text;
    emit errorOccurred(PlayerError{text, recoverable});
}

void ReconnectingPlayerEngine::refreshBuffering() {
    if (m_disposed) {
        return;
    }
    const bool buffering = m_backend->isBuffering() || m_pendingRecoveries > 0;
    if (buffering != m_buffering) {
        m_buffering = buffering;
        emit bufferingChanged(buffering);
    }
}

} // namespace solvane
