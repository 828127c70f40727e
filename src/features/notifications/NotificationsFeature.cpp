#include "features/notifications/NotificationsFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerNotificationsFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Notifications"))
        .route(QStringLiteral("/notifications"), QStringLiteral("NotificationsScreen"),
               QStringLiteral("NotificationsScreen.qml"))
        .dialogKind(QStringLiteral("notification"), QStringLiteral("NotificationSheet.qml"));
}

} // namespace solvane
