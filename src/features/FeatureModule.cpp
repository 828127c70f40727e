// The features module gathers every screen of the program; each lives in its own folder.
#include "features/FeatureModule.h"

#include "features/local_media/LocalMediaController.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"

namespace solvane {

void registerFeatureDialogKinds() {
    DialogRequest::registerKind(QStringLiteral("maintenance"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/updates/MaintenanceDialog.qml")));
    DialogRequest::registerKind(QStringLiteral("update"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/updates/UpdateSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("movie"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/movies/MovieSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("seriesSyncPending"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/series/SeriesSheet.qml")));
    DialogRequest::registerKind(
        QStringLiteral("seriesDetail"),
        QUrl(QStringLiteral("qrc:/Solvane/Features/series_detail/SeriesDetailSheet.qml")));
    DialogRequest::registerKind(
        QStringLiteral("notification"),
        QUrl(QStringLiteral("qrc:/Solvane/Features/notifications/NotificationSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("programme"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/guide/ProgrammeSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("stylePicker"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/settings/StylePickerSheet.qml")));
    DialogRequest::registerKind(QStringLiteral("languagePicker"),
                                QUrl(QStringLiteral("qrc:/Solvane/Features/settings/LanguageSheet.qml")));
    SolvaneApp::setDropHandler([](const QUrl& url) {
        ServiceContainer* container = ServiceContainer::current();
        return container && LocalMediaController::openDroppedFile(container, url);
    });
}

} // namespace solvane
