#include "features/live_tv/LiveTvFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerLiveTvFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.LiveTv"))
        .homeTab(1, QStringLiteral("live_tv"), QStringLiteral("live_tv"), QStringLiteral("LiveTvScreen.qml"));
}

} // namespace solvane
