#include "features/search/SearchFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerSearchFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Search"))
        .route(QStringLiteral("/search"), QStringLiteral("SearchScreen"), QStringLiteral("SearchScreen.qml"));
}

} // namespace solvane
