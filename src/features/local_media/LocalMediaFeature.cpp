#include "features/local_media/LocalMediaFeature.h"

#include "features/local_media/LocalMediaController.h"
#include "ui/screen/FeatureRegistration.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"

namespace solvane {

void registerLocalMediaFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.LocalMedia"))
        .route(QStringLiteral("/local"), QStringLiteral("LocalMediaScreen"),
               QStringLiteral("LocalMediaScreen.qml"));
    SolvaneApp::setDropHandler([](const QUrl& url) {
        ServiceContainer* container = ServiceContainer::current();
        return container && LocalMediaController::openDroppedFile(container, url);
    });
}

} // namespace solvane
