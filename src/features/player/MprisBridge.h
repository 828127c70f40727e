#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace solvane {

class PlayerController;

// The player screen on the session bus as an MPRIS 2 media player, so the desktop's media keys
// and media widgets drive it: play and pause, next and previous (the neighbouring channel of
// the list, or a skip for files and films), seeking, the volume, full screen, raising the
// window and quitting, and what plays (title, the channel or programme, its picture, the length
// of files and films). One player screen at a time holds the name; it is released when the
// screen closes.
class MprisBridge : public QObject {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "org.mpris.MediaPlayer2.solvane";
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

    // Null when there is no session bus or another player screen holds the name.
    static std::unique_ptr<MprisBridge> publish(PlayerController* player);
    ~MprisBridge() override;

    PlayerController* player() const { return m_player; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionMicroseconds() const;
    double volume() const;
    void setVolume(double volume);
    bool canSeek() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    QDBusObjectPath trackId() const;

    void next();
    void previous();
    void play();
    void pause();
    void playPause();
    void stop();
    void seek(qlonglong offsetMicroseconds);
    void setPosition(const QDBusObjectPath& track, qlonglong positionMicroseconds);
    void raise();
    void quit();

signals:
    void seeked(qlonglong positionMicroseconds);

private:
    explicit MprisBridge(PlayerController* player);
    void connectPlayer();
    // Tells the bus which properties of an adaptor changed (MPRIS listeners read them from
    // that signal).
    void announce(QObject* adaptor, const QString& interface, const QStringList& names);

    QPointer<PlayerController> m_player;
    QObject* m_rootAdaptor = nullptr; // children of this object
    QObject* m_playerAdaptor = nullptr;
    int m_track = 0;
};

// org.mpris.MediaPlayer2: the application.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ fullscreen WRITE setFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisBridge* bridge);
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool canSetFullscreen() const { return true; }
    bool fullscreen() const;
    void setFullscreen(bool on);
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Solvane"); }
    QString desktopEntry() const { return QStringLiteral("org.solvane.Solvane"); }
    // Nothing is opened from outside: addresses come from the service or the file dialog.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    MprisBridge* m_bridge;
};

// org.mpris.MediaPlayer2.Player: what plays and its transport.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisBridge* bridge);
    QString playbackStatus() const { return m_bridge->playbackStatus(); }
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_bridge->metadata(); }
    double volume() const { return m_bridge->volume(); }
    void setVolume(double volume) { m_bridge->setVolume(volume); }
    qlonglong position() const { return m_bridge->positionMicroseconds(); }
    bool canGoNext() const { return m_bridge->canGoNext(); }
    bool canGoPrevious() const { return m_bridge->canGoPrevious(); }
    bool canPlay() const { return m_bridge->canPlay(); }
    bool canSeek() const { return m_bridge->canSeek(); }
    bool canControl() const { return true; }

public slots:
    void Next() { m_bridge->next(); }
    void Previous() { m_bridge->previous(); }
    void Pause() { m_bridge->pause(); }
    void PlayPause() { m_bridge->playPause(); }
    void Stop() { m_bridge->stop(); }
    void Play() { m_bridge->play(); }
    void Seek(qlonglong Offset) { m_bridge->seek(Offset); }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
        m_bridge->setPosition(TrackId, Position);
    }
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong Position);

private:
    MprisBridge* m_bridge;
};

} // namespace solvane
