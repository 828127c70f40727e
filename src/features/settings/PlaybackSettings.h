#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace solvane {

class ServiceContainer;

// The settings screen's playback rows: whether video is decoded on the GPU where it works
// (on unless turned off), and whether the player goes back to the page it came from when a
// film or a file has played to its end (it stays on the last picture unless chosen). Stored
// on this device; the next player reads them.
class PlaybackSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool hardwareDecoding READ hardwareDecoding WRITE setHardwareDecoding NOTIFY hardwareDecodingChanged)
    Q_PROPERTY(bool leaveAtEnd READ leaveAtEnd WRITE setLeaveAtEnd NOTIFY leaveAtEndChanged)
public:
    explicit PlaybackSettings(QObject* parent = nullptr);
    PlaybackSettings(ServiceContainer* container, QObject* parent = nullptr);

    bool hardwareDecoding() const { return m_hardwareDecoding; }
    void setHardwareDecoding(bool on);
    bool leaveAtEnd() const { return m_leaveAtEnd; }
    void setLeaveAtEnd(bool leave);
    // Reads the stored choice; the property follows.
    Q_INVOKABLE void load();

signals:
    void hardwareDecodingChanged();
    void leaveAtEndChanged();

private:
    QCoro::Task<> read();

    QPointer<ServiceContainer> m_container;
    void save(const char* key, const QString& value);

    bool m_hardwareDecoding = true;
    bool m_leaveAtEnd = false;
    // Set before the stored value came: that one is stale.
    bool m_hardwareChanged = false;
    bool m_atEndChanged = false;
};

} // namespace solvane
