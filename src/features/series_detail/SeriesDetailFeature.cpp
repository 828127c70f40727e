/*
 * Makes the series detail available both as the view SeriesDetailScreen and as a dialog of kind
 * seriesDetail, each with its QML file.
 */
#include "features/series_detail/SeriesDetailFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerSeriesDetailFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.SeriesDetail"))
        .view(QStringLiteral("SeriesDetailScreen"), QStringLiteral("SeriesDetailScreen.qml"))
        .dialogKind(QStringLiteral("seriesDetail"), QStringLiteral("SeriesDetailSheet.qml"));
}

} // namespace solvane
