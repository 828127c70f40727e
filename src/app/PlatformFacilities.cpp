#include "app/PlatformFacilities.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QStandardPaths>

#include <exception>
#include <stdexcept>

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
        {QStringLiteral("Session bus (display keep-awake)"),
         [] {
             if (!QDBusConnection::sessionBus().isConnected()) {
                 throw std::runtime_error("no session bus");
             }
         }},
        {QStringLiteral("Network reachability"),
         [] {
             if (!QNetworkInformation::loadDefaultBackend() &&
                 !QNetworkInformation::loadBackendByName(QStringLiteral("glib"))) {
                 throw std::runtime_error("no reachability backend");
             }
         }},
    });
}

} // namespace solvane
