#include "features/home/HomeFeature.h"

#include "ui/screen/FeatureRegistration.h"
#include "ui/style/IconTheme.h"

namespace solvane {

void registerHomeFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Home"))
        .route(QStringLiteral("/home"), QStringLiteral("HomeShell"), QStringLiteral("HomeShell.qml"))
        .homeTab(0, QStringLiteral("home"), SV_ICON("go-home-symbolic"), QStringLiteral("HomeTab.qml"));
}

} // namespace solvane
