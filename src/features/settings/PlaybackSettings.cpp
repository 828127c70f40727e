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
    const auto stored = co_await container->databaseProvider()->getSetting(
        QString::fromLatin1(player_settings::hardwareDecoding));
    if (!self || m_changed) {
        co_return;
    }
    const bool on = stored.value_or(QString()) != QLatin1String("0");
    if (on != m_hardwareDecoding) {
        m_hardwareDecoding = on;
        emit hardwareDecodingChanged();
    }
}

void PlaybackSettings::setHardwareDecoding(bool on) {
    m_changed = true;
    if (on == m_hardwareDecoding) {
        return;
    }
    m_hardwareDecoding = on;
    emit hardwareDecodingChanged();
    if (m_container) {
        runDetached(this,
                    m_container->databaseProvider()->setSetting(
                        QString::fromLatin1(player_settings::hardwareDecoding),
                        on ? QStringLiteral("1") : QStringLiteral("0")),
                    "Saving the playback settings");
    }
}

} // namespace solvane
