#include "features/movies/MoviesFeature.h"

#include "ui/screen/FeatureRegistration.h"
#include "ui/style/IconTheme.h"

namespace solvane {

void registerMoviesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Movies"))
        .homeTab(2, QStringLiteral("movies"), SV_ICON("emblem-videos-symbolic"),
                 QStringLiteral("MoviesScreen.qml"))
        .dialogKind(QStringLiteral("movie"), QStringLiteral("MovieSheet.qml"));
}

} // namespace solvane
