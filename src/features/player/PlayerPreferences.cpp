#include "features/player/PlayerPreferences.h"

#include "lib/core/util/Async.h"
#include "lib/player/PlayerTypes.h"

#include <QPointer>

#include <algorithm>

namespace solvane {

namespace {
const QString fullScreenKey = QStringLiteral("player.full_screen");
const QString volumeKey = QStringLiteral("player.volume");
const QString mutedKey = QStringLiteral("player.muted");

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

void PlayerPreferences::load(std::shared_ptr<PlaybackServices> services) {
    m_services = services;
    runDetached(this, read(std::move(services)), "Reading the player's preferences");
}

QCoro::Task<> PlayerPreferences::read(std::shared_ptr<PlaybackServices> services) {
    QPointer<PlayerPreferences> self(this);
    Values v;
    try {
        const auto fullScreen = co_await services->setting(fullScreenKey);
        const auto volume = co_await services->setting(volumeKey);
        const auto muted = co_await services->setting(mutedKey);
        const auto hardware =
            co_await services->setting(QString::fromLatin1(player_settings::hardwareDecoding));
        v.hardwareDecoding = hardware.value_or(QString()) != QLatin1String("0");
        const auto atEnd = co_await services->setting(QString::fromLatin1(player_settings::atEnd));
        v.leaveAtEnd = atEnd.value_or(QString()) == QLatin1String(player_settings::leaveAtEnd);
        v.fullScreen = fullScreen.value_or(QString()) == QLatin1String("1");
        bool ok = false;
        const int level = volume.value_or(QString()).toInt(&ok);
        v.volume = ok ? std::clamp(level, 0, 100) : 100;
        v.muted = muted.value_or(QString()) == QLatin1String("1");
    } catch (const std::exception&) {
        // Unreadable preferences are the defaults; playback does not wait on them.
    }
    if (!self) {
        co_return;
    }
    m_values = v;
    m_loaded = true;
    emit loaded();
}

void PlayerPreferences::saveFullScreen(bool fullScreen) {
    if (m_services && m_values.fullScreen != fullScreen) {
        m_values.fullScreen = fullScreen;
        m_services->saveSetting(fullScreenKey, flag(fullScreen));
    }
}

void PlayerPreferences::saveVolume(int volume, bool muted) {
    if (!m_services || (m_values.volume == volume && m_values.muted == muted)) {
        return;
    }
    m_values.volume = volume;
    m_values.muted = muted;
    m_services->saveSetting(volumeKey, QString::number(volume));
    m_services->saveSetting(mutedKey, flag(muted));
}

} // namespace solvane
