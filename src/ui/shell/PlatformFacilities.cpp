#include "ui/shell/PlatformFacilities.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QStandardPaths>
#include <QThreadPool>

#include <exception>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcPlatform, "solvane.platform")

namespace solvane {

int initialiseEach(const QList<Facility>& facilities) {
    int failed = 0;
    for (const Facility& facility : facilities) {
        try {
            facility.setUp();
        } catch (const std::exception& e) {
            ++failed;
            qCWarning(lcPlatform).noquote() << facility.name << "is unavailable:" << e.what();
        } catch (...) {
            ++failed;
            qCWarning(lcPlatform).noquote() << facility.name << "is unavailable.";
        }
    }
    return failed;
}

namespace {
void ensureFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !QDir().mkpath(path)) {
        throw std::runtime_error("cannot create " + path.toStdString());
    }
}
} // namespace

int initialisePlatformFacilities() {
    return initialiseEach({
        {QStringLiteral("Package information"),
         [] { QCoreApplication::setApplicationVersion(QString::fromLatin1(build::version)); }},
        {QStringLiteral("Application data folder"), [] { ensureFolder(QStandardPaths::AppDataLocation); }},
        {QStringLiteral("Cache folder"), [] { ensureFolder(QStandardPaths::CacheLocation); }},
    });
}

void initialiseLaterFacilities() {
    static bool started = false;
    if (std::exchange(started, true)) {
        return;
    }
    // Connecting to the session bus can mean starting one (D-Bus autolaunch): tens of
    // milliseconds that nothing on the UI thread needs to wait for.
    QThreadPool::globalInstance()->start([] {
        initialiseEach({{QStringLiteral("Session bus (display keep-awake)"), [] {
                             if (!QDBusConnection::sessionBus().isConnected()) {
                                 throw std::runtime_error("no session bus");
                             }
                         }}});
    });
    // The reachability object belongs to the UI thread, whose signals it sends.
    initialiseEach({{QStringLiteral("Network reachability"), [] {
                         if (!QNetworkInformation::loadDefaultBackend() &&
                             !QNetworkInformation::loadBackendByName(QStringLiteral("glib"))) {
                             throw std::runtime_error("no reachability backend");
                         }
                     }}});
}

} // namespace solvane
