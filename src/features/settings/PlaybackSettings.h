#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace solvane {

class ServiceContainer;

// The settings screen's playback rows: whether video is decoded on the GPU where it works
// (on unless turned off). Stored on this device; the next player reads it.
class PlaybackSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool hardwareDecoding READ hardwareDecoding WRITE setHardwareDecoding NOTIFY hardwareDecodingChanged)
public:
    explicit PlaybackSettings(QObject* parent = nullptr);
    PlaybackSettings(ServiceContainer* container, QObject* parent = nullptr);

    bool hardwareDecoding() const { return m_hardwareDecoding; }
    void setHardwareDecoding(bool on);
    // Reads the stored choice; the property follows.
    Q_INVOKABLE void load();

signals:
    void hardwareDecodingChanged();

private:
    QCoro::Task<> read();

    QPointer<ServiceContainer> m_container;
    bool m_hardwareDecoding = true;
    bool m_changed = false; // set before the stored value came: that one is stale
};

} // namespace solvane
