#include "features/player/MprisBridge.h"

#include "features/player/PlayerController.h"
#include "ui/shell/WindowFront.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcMpris, "solvane.player.mpris")

namespace solvane {

namespace {
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr qlonglong microseconds = 1000000;

// MPRIS wants a URI for the picture; posters come as web addresses, files as paths.
QString artUrl(const QString& poster) {
    if (poster.isEmpty()) {
        return {};
    }
    const QUrl url(poster);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("file")) {
        return url.toString();
    }
    if (url.scheme().isEmpty() && poster.startsWith(QLatin1Char('/'))) {
        return QUrl::fromLocalFile(poster).toString();
    }
    return {};
}
} // namespace

std::unique_ptr<MprisBridge> MprisBridge::publish(PlayerController* player) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !player) {
        return nullptr;
    }
    std::unique_ptr<MprisBridge> bridge(new MprisBridge(player));
    bridge->m_rootAdaptor = new MprisRootAdaptor(bridge.get());
    bridge->m_playerAdaptor = new MprisPlayerAdaptor(bridge.get());
    if (!bus.registerObject(QString::fromLatin1(objectPath), bridge.get(), QDBusConnection::ExportAdaptors)) {
        qCWarning(lcMpris) << "the media player object could not be registered";
        return nullptr;
    }
    if (!bus.registerService(QString::fromLatin1(serviceName))) {
        qCInfo(lcMpris) << "another player holds" << serviceName << "on the session bus";
        bus.unregisterObject(QString::fromLatin1(objectPath));
        return nullptr;
    }
    bridge->connectPlayer();
    return bridge;
}

MprisBridge::MprisBridge(PlayerController* player) : m_player(player) {}

MprisBridge::~MprisBridge() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(serviceName));
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

void MprisBridge::connectPlayer() {
    PlayerController* p = m_player;
    const auto status = [this] {
        announce(m_playerAdaptor, playerInterface, {QStringLiteral("PlaybackStatus")});
    };
    connect(p, &PlayerController::playingChanged, this, status);
    connect(p, &PlayerController::startedChanged, this, status);
    const auto track = [this] {
        ++m_track;
        announce(m_playerAdaptor, playerInterface,
                 {QStringLiteral("Metadata"), QStringLiteral("CanSeek"), QStringLiteral("CanGoNext"),
                  QStringLiteral("CanGoPrevious")});
    };
    connect(p, &PlayerController::titleChanged, this, track);
    const auto details = [this] {
        announce(m_playerAdaptor, playerInterface,
                 {QStringLiteral("Metadata"), QStringLiteral("CanSeek"), QStringLiteral("CanGoNext"),
                  QStringLiteral("CanGoPrevious")});
    };
    connect(p, &PlayerController::programmesChanged, this, details);
    connect(p, &PlayerController::durationChanged, this, details);
    connect(p, &PlayerController::extraChanged, this, details);
    connect(p, &PlayerController::volumeChanged, this,
            [this] { announce(m_playerAdaptor, playerInterface, {QStringLiteral("Volume")}); });
    connect(p, &PlayerController::fullScreenChanged, this,
            [this] { announce(m_rootAdaptor, rootInterface, {QStringLiteral("Fullscreen")}); });
}

void MprisBridge::announce(QObject* adaptor, const QString& interface, const QStringList& names) {
    if (!adaptor) {
        return;
    }
    QVariantMap changed;
    for (const QString& n : names) {
        changed.insert(n, adaptor->property(n.toLatin1().constData()));
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

QString MprisBridge::playbackStatus() const {
    if (!m_player || !m_player->engine()) {
        return QStringLiteral("Stopped");
    }
    return m_player->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisBridge::trackId() const {
    return QDBusObjectPath(QStringLiteral("/org/solvane/Solvane/track/%1").arg(m_track));
}

QVariantMap MprisBridge::metadata() const {
    QVariantMap m;
    if (!m_player) {
        return m;
    }
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    const QString programme = m_player->nowTitle();
    if (m_player->isLive() && !programme.isEmpty()) {
        // The desktop's widgets show the title large and the artist under it: the programme
        // on top, the channel below.
        m.insert(QStringLiteral("xesam:title"), programme);
        m.insert(QStringLiteral("xesam:artist"), QStringList{m_player->title()});
    } else {
        m.insert(QStringLiteral("xesam:title"), m_player->title());
    }
    if (!m_player->isLive() && m_player->duration() > 0) {
        m.insert(QStringLiteral("mpris:length"), qlonglong(m_player->duration()) * microseconds);
    }
    const QString art = artUrl(m_player->poster());
    if (!art.isEmpty()) {
        m.insert(QStringLiteral("mpris:artUrl"), art);
    }
    return m;
}

qlonglong MprisBridge::positionMicroseconds() const {
    return m_player ? qlonglong(m_player->position()) * microseconds : 0;
}

double MprisBridge::volume() const {
    if (!m_player) {
        return 0;
    }
    return m_player->isMuted() ? 0.0 : m_player->volume() / 100.0;
}

void MprisBridge::setVolume(double volume) {
    if (!m_player || !std::isfinite(volume)) {
        return;
    }
    const int target = int(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
    if (m_player->isMuted() && target > 0) {
        m_player->toggleMute();
    }
    m_player->changeVolume(target - m_player->volume());
}

bool MprisBridge::canSeek() const {
    return m_player && !m_player->isLive() && m_player->duration() > 0;
}

bool MprisBridge::canGoNext() const {
    return m_player && (m_player->isLive() ? m_player->canSwitchChannels() : canSeek());
}

bool MprisBridge::canGoPrevious() const {
    return canGoNext();
}

bool MprisBridge::canPlay() const {
    return m_player && m_player->engine();
}

void MprisBridge::next() {
    if (!m_player) {
        return;
    }
    if (m_player->isLive()) {
        m_player->nextChannel();
    } else {
        m_player->forward();
        emit seeked(positionMicroseconds());
    }
}

void MprisBridge::previous() {
    if (!m_player) {
        return;
    }
    if (m_player->isLive()) {
        m_player->previousChannel();
    } else {
        m_player->rewind();
        emit seeked(positionMicroseconds());
    }
}

void MprisBridge::play() {
    if (m_player && !m_player->isPlaying()) {
        m_player->playOrPause();
    }
}

void MprisBridge::pause() {
    if (m_player && m_player->isPlaying()) {
        m_player->playOrPause();
    }
}

void MprisBridge::playPause() {
    if (m_player) {
        m_player->playOrPause();
    }
}

void MprisBridge::stop() {
    if (m_player) {
        m_player->leave();
    }
}

void MprisBridge::seek(qlonglong offsetMicroseconds) {
    if (!canSeek()) {
        return;
    }
    m_player->seekBy(int(offsetMicroseconds / microseconds));
    emit seeked(positionMicroseconds());
}

void MprisBridge::setPosition(const QDBusObjectPath& track, qlonglong positionMicroseconds) {
    // A position meant for what played before is stale, and one outside the media is no position.
    if (!canSeek() || track != trackId() || positionMicroseconds < 0 ||
        positionMicroseconds > qlonglong(m_player->duration()) * microseconds) {
        return;
    }
    m_player->seekTo(int(positionMicroseconds / microseconds));
    emit seeked(this->positionMicroseconds());
}

void MprisBridge::raise() {
    bringToFront(mainWindow());
}

void MprisBridge::quit() {
    QCoreApplication::quit();
}

MprisRootAdaptor::MprisRootAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), m_bridge(bridge) {}

bool MprisRootAdaptor::fullscreen() const {
    return m_bridge->player() && m_bridge->player()->isFullScreen();
}

void MprisRootAdaptor::setFullscreen(bool on) {
    if (m_bridge->player()) {
        m_bridge->player()->setFullScreen(on);
    }
}

void MprisRootAdaptor::Raise() {
    m_bridge->raise();
}

void MprisRootAdaptor::Quit() {
    m_bridge->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisBridge* bridge) : QDBusAbstractAdaptor(bridge), m_bridge(bridge) {
    connect(bridge, &MprisBridge::seeked, this, &MprisPlayerAdaptor::Seeked);
}

} // namespace solvane
