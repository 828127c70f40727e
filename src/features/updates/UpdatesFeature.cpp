/*
 * Ties the dialog kinds that UpdateGate gives its requests to the QML files drawing them; the kind
 * strings must match.
 */
#include "features/updates/UpdatesFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerUpdatesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Updates"))
        .dialogKind(QStringLiteral("maintenance"), QStringLiteral("MaintenanceDialog.qml"))
        .dialogKind(QStringLiteral("update"), QStringLiteral("UpdateSheet.qml"));
}

} // namespace solvane
