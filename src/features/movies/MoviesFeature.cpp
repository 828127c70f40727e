#include "features/movies/MoviesFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerMoviesFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Movies"))
        .homeTab(2, QStringLiteral("movies"), QStringLiteral("movie"), QStringLiteral("MoviesScreen.qml"))
        .dialogKind(QStringLiteral("movie"), QStringLiteral("MovieSheet.qml"));
}

} // namespace solvane
