#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// Keeps the display awake through the desktop's screensaver service on the session bus
// (org.freedesktop.ScreenSaver). Where there is no session bus or no such service it does
// nothing, quietly. Calls are asynchronous; the UI thread never waits for the bus.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    bool isActive() const { return m_wanted; }
    void setActive(bool active);

    // True while the desktop holds an inhibition for us.
    bool isHeld() const { return m_cookie != 0; }

signals:
    void activeChanged();
    void heldChanged();

private:
    void inhibit();
    void release();

    bool m_wanted = false;
    bool m_requesting = false;
    quint32 m_cookie = 0;
};

} // namespace solvane
