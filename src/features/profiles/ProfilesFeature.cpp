#include "features/profiles/ProfilesFeature.h"

#include "features/profiles/AddProfileController.h"
#include "ui/screen/FeatureRegistration.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"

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
    // A playlist dropped on the window becomes a profile (or the open form's file).
    SolvaneApp::addDropHandler([](const QUrl& url) {
        ServiceContainer* container = ServiceContainer::current();
        return container && AddProfileController::openDroppedPlaylist(container, url);
    });
}

} // namespace solvane
