#include "lib/core/sync/Connectivity.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcConnectivity, "solvane.sync")

namespace solvane {

std::unique_ptr<Connectivity> Connectivity::fromSystem() {
    auto source = std::make_unique<Connectivity>();
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) {
        if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::loadBackendByName(u"glib")) {
            info = QNetworkInformation::instance();
        }
    }
    if (!info) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            qCInfo(lcConnectivity)
                << "No connectivity backend; sync runs on its timer and after each change only";
        }
        return source;
    }
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, source.get(),
                     [raw = source.get()](QNetworkInformation::Reachability reachability) {
                         raw->report(reachability != QNetworkInformation::Reachability::Disconnected);
                     });
    return source;
}

} // namespace solvane
