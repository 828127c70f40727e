#include "lib/player/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace solvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    m_wanted = false;
    release();
}

void ScreenSaverInhibitor::setActive(bool active) {
    if (active == m_wanted) {
        return;
    }
    m_wanted = active;
    emit activeChanged();
    if (active) {
        inhibit();
    } else {
        release();
    }
}

void ScreenSaverInhibitor::inhibit() {
    if (m_cookie != 0 || m_requesting) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    auto msg = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    msg << QStringLiteral("Solvane") << QStringLiteral("Playing video");
    m_requesting = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_requesting = false;
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            return; // no screensaver service: nothing to keep awake
        }
        m_cookie = reply.value();
        emit heldChanged();
        if (!m_wanted) {
            release(); // playback paused while we were asking
        }
    });
}

void ScreenSaverInhibitor::release() {
    if (m_cookie == 0) {
        return;
    }
    auto msg = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    msg << m_cookie;
    QDBusConnection::sessionBus().send(msg);
    m_cookie = 0;
    emit heldChanged();
}

} // namespace solvane
