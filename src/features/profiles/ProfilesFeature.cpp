#include "features/profiles/ProfilesFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerProfilesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Profiles"))
        .route(QStringLiteral("/profiles"), QStringLiteral("ProfilesScreen"),
               QStringLiteral("ProfilesScreen.qml"))
        .route(QStringLiteral("/profiles/add"), QStringLiteral("AddProfileScreen"),
               QStringLiteral("AddProfileScreen.qml"))
        // The same form, on the profile named by the page's extra ({"edit": uuid}).
        .route(QStringLiteral("/profiles/edit"), QStringLiteral("EditProfileScreen"),
               QStringLiteral("AddProfileScreen.qml"));
}

} // namespace solvane
