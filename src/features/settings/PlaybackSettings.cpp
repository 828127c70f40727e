#include "features/settings/PlaybackSettings.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/util/Async.h"
#include "lib/player/PlayerTypes.h"
#include "ui/shell/ServiceContainer.h"

namespace solvane {

PlaybackSettings::PlaybackSettings(QObject* parent) : PlaybackSettings(ServiceContainer::current(), parent) {}

PlaybackSettings::PlaybackSettings(ServiceContainer* container, QObject* parent)
    : QObject(parent), m_container(container) {}

void PlaybackSettings::load() {
    if (m_container) {
        runDetached(this, read(), "Reading the playback settings");
    }
}

QCoro::Task<> PlaybackSettings::read() {
    QPointer<PlaybackSettings> self(this);
    QPointer<ServiceContainer> container = m_container;
    const auto hardware = co_await container->databaseProvider()->getSetting(
        QString::fromLatin1(player_settings::hardwareDecoding));
    if (!self || !container) {
        co_return;
    }
    const auto atEnd =
        co_await container->databaseProvider()->getSetting(QString::fromLatin1(player_settings::atEnd));
    if (!self) {
        co_return;
    }
    const bool on = hardware.value_or(QString()) != QLatin1String("0");
    if (!m_hardwareChanged && on != m_hardwareDecoding) {
        m_hardwareDecoding = on;
        emit hardwareDecodingChanged();
    }
    const bool leave = atEnd.value_or(QString()) == QLatin1String(player_settings::leaveAtEnd);
    if (!m_atEndChanged && leave != m_leaveAtEnd) {
        m_leaveAtEnd = leave;
        emit leaveAtEndChanged();
    }
}

void PlaybackSettings::save(const char* key, const QString& value) {
    if (m_container) {
        runDetached(this, m_container->databaseProvider()->setSetting(QString::fromLatin1(key), value),
                    "Saving the playback settings");
    }
}

void PlaybackSettings::setLeaveAtEnd(bool leave) {
    m_atEndChanged = true;
    if (leave == m_leaveAtEnd) {
        return;
    }
    m_leaveAtEnd = leave;
    emit leaveAtEndChanged();
    save(player_settings::atEnd,
         leave ? QString::fromLatin1(player_settings::leaveAtEnd) : QStringLiteral("stop"));
}

void PlaybackSettings::setHardwareDecoding(bool on) {
    m_hardwareChanged = true;
    if (on == m_hardwareDecoding) {
        return;
    }
    m_hardwareDecoding = on;
    emit hardwareDecodingChanged();
    save(player_settings::hardwareDecoding, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace solvane
