#include "features/auth/AuthFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerAuthFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Auth"))
        .route(QStringLiteral("/"), QStringLiteral("BootstrapScreen"), QStringLiteral("BootstrapScreen.qml"))
        .route(QStringLiteral("/welcome"), QStringLiteral("WelcomeScreen"),
               QStringLiteral("WelcomeScreen.qml"));
}

} // namespace solvane
