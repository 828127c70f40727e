#include "features/home/HomeFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerHomeFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Home"))
        .route(QStringLiteral("/home"), QStringLiteral("HomeShell"), QStringLiteral("HomeShell.qml"))
        .homeTab(0, QStringLiteral("home"), QStringLiteral("home"), QStringLiteral("HomeTab.qml"));
}

} // namespace solvane
