// The features module gathers every screen of the program; each lives in its own folder.
#include "features/FeatureModule.h"

#include "shared/screen/DialogRequest.h"

namespace solvane {

void registerFeatureDialogKinds() {
    DialogRequest::registerKind(QStringLiteral("maintenance"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/updates/MaintenanceDialog.qml")));
    DialogRequest::registerKind(QStringLiteral("update"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/updates/UpdateSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("movie"), QUrl(QStringLiteral("qrc:/Solvane/Features/movies/MovieSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("seriesSyncPending"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/series/SeriesSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("seriesDetail"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/series_detail/SeriesDetailSheet.qml")));
}

} // namespace solvane
