#pragma once

#include "lib/player/MediaPlayerEngine.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace solvane {

// The player's loudness: the volume from 0 to 100 and muting (which keeps the volume for
// when sound comes back), applied to the engine, and the indicator that shows for a moment
// after every change, even at either end so the limit is seen.
class VolumeControl : public QObject {
    Q_OBJECT
public:
    explicit VolumeControl(QObject* parent = nullptr);

    // How long the indicator stays.
    void setShowTime(std::chrono::milliseconds time) { m_showTimer.setInterval(time); }
    // The engine that plays at this volume from now on.
    void attach(MediaPlayerEngine* engine);
    void stop() { m_showTimer.stop(); }

    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    bool isShown() const { return m_shown; }
    // "Volume 95%", or "Muted", in the display language.
    QString text() const;

    // The volume kept from an earlier screen; applied without showing the indicator.
    void restore(int volume, bool muted);
    // Turning it up or down unmutes: it means wanting to hear it.
    void change(int delta);
    void toggleMute();
    // The slider's level, unmuted; the slider shows it, so the indicator does not.
    void set(int volume);

signals:
    void changed();
    void shownChanged();
    // A change the user made: the player's controls show too.
    void touched();

private:
    void show();

    QPointer<MediaPlayerEngine> m_engine;
    QTimer m_showTimer;
    int m_volume = 100;
    bool m_muted = false;
    bool m_shown = false;
};

} // namespace solvane
