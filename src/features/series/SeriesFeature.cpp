#include "features/series/SeriesFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerSeriesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Series"))
        .homeTab(3, QStringLiteral("series"), QStringLiteral("series"), QStringLiteral("SeriesScreen.qml"))
        .dialogKind(QStringLiteral("seriesSyncPending"), QStringLiteral("SeriesSheet.qml"));
}

} // namespace solvane
