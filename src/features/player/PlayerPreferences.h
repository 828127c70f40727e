#pragma once

#include "features/player/PlaybackServices.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace solvane {

// What the player keeps from one screen to the next and across restarts: full screen or
// not, the volume and muting; and how to decode and what to do at the end, which the settings
// choose. Read once when a screen starts
// (the stored values arrive a moment after); written as the user changes them.
class PlayerPreferences : public QObject {
    Q_OBJECT
public:
    struct Values {
        bool fullScreen = false; // the player opens inside the window
        int volume = 100;
        bool muted = false;
        bool hardwareDecoding = true;
        bool leaveAtEnd = false; // stays on the last picture
    };

    explicit PlayerPreferences(QObject* parent = nullptr) : QObject(parent) {}

    // Reads the stored values; `loaded` follows.
    void load(std::shared_ptr<PlaybackServices> services);
    const Values& values() const { return m_values; }
    bool isLoaded() const { return m_loaded; }

    void saveFullScreen(bool fullScreen);
    void saveVolume(int volume, bool muted);

signals:
    void loaded();

private:
    QCoro::Task<> read(std::shared_ptr<PlaybackServices> services);

    std::shared_ptr<PlaybackServices> m_services;
    Values m_values;
    bool m_loaded = false;
};

} // namespace solvane
