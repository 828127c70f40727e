#include "features/guide/GuideFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerGuideFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Guide"))
        .route(QStringLiteral("/guide"), QStringLiteral("GuideScreen"), QStringLiteral("GuideScreen.qml"))
        .dialogKind(QStringLiteral("programme"), QStringLiteral("ProgrammeSheet.qml"));
}

} // namespace solvane
