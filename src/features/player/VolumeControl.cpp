#include "features/player/VolumeControl.h"

#include "lib/core/localization/Translations.h"

#include <QCoreApplication>

#include <algorithm>

namespace solvane {

VolumeControl::VolumeControl(QObject* parent) : QObject(parent) {
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        m_shown = false;
        emit shownChanged();
    });
}

void VolumeControl::attach(MediaPlayerEngine* engine) {
    m_engine = engine;
    if (m_engine) {
        m_engine->setVolume(m_volume);
        m_engine->setMuted(m_muted);
    }
}

void VolumeControl::restore(int volume, bool muted) {
    m_volume = std::clamp(volume, 0, 100);
    m_muted = muted;
    if (m_engine) {
        m_engine->setVolume(m_volume);
        m_engine->setMuted(m_muted);
    }
    emit changed();
}

QString VolumeControl::text() const {
    if (m_muted) {
        return QCoreApplication::translate("PlayerController", "Muted");
    }
    return QCoreApplication::translate("PlayerController", "Volume %1%")
        .arg(Translations::locale().toString(m_volume));
}

void VolumeControl::change(int delta) {
    if (!m_engine) {
        return;
    }
    const int volume = std::clamp(m_volume + delta, 0, 100);
    const bool moved = volume != m_volume || m_muted;
    if (m_muted) {
        m_muted = false;
        m_engine->setMuted(false);
    }
    if (volume != m_volume) {
        m_volume = volume;
        m_engine->setVolume(volume);
    }
    if (moved) {
        emit changed();
    }
    show();
}

void VolumeControl::set(int volume) {
    if (!m_engine) {
        return;
    }
    volume = std::clamp(volume, 0, 100);
    if (volume == m_volume && !m_muted) {
        return;
    }
    if (m_muted) {
        m_muted = false;
        m_engine->setMuted(false);
    }
    if (volume != m_volume) {
        m_volume = volume;
        m_engine->setVolume(volume);
    }
    emit changed();
    emit touched();
}

void VolumeControl::toggleMute() {
    if (!m_engine) {
        return;
    }
    m_muted = !m_muted;
    m_engine->setMuted(m_muted);
    emit changed();
    show();
}

void VolumeControl::show() {
    if (!m_shown) {
        m_shown = true;
        emit shownChanged();
    }
    m_showTimer.start();
    emit touched();
}

} // namespace solvane
