#include "features/profiles/ProfilesFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerProfilesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Profiles"))
        .route(QStringLiteral("/profiles"), QStringLiteral("ProfilesScreen"),
               QStringLiteral("ProfilesScreen.qml"))
        .route(QStringLiteral("/profiles/add"), QStringLiteral("AddProfileScreen"),
               QStringLiteral("AddProfileScreen.qml"));
}

} // namespace solvane
