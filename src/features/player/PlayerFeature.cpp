#include "features/player/PlayerFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerPlayerFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Player"))
        .route(QStringLiteral("/player"), QStringLiteral("PlayerScreen"), QStringLiteral("PlayerScreen.qml"));
}

} // namespace solvane
