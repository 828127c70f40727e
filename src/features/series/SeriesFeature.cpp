#include "features/series/SeriesFeature.h"

#include "ui/screen/FeatureRegistration.h"
#include "ui/style/IconTheme.h"

namespace solvane {

void registerSeriesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Series"))
        .homeTab(3, QStringLiteral("series"), SV_ICON("view-list-details"),
                 QStringLiteral("SeriesScreen.qml"))
        .dialogKind(QStringLiteral("seriesSyncPending"), QStringLiteral("SeriesSheet.qml"));
}

} // namespace solvane
