#include "features/live_tv/LiveTvFeature.h"

#include "ui/screen/FeatureRegistration.h"
#include "ui/style/IconTheme.h"

namespace solvane {

void registerLiveTvFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.LiveTv"))
        .homeTab(1, QStringLiteral("live_tv"), SV_ICON("tv"), QStringLiteral("LiveTvScreen.qml"));
}

} // namespace solvane
