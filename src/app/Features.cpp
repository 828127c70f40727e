#include "app/Features.h"

#include "features/auth/AuthFeature.h"
#include "features/guide/GuideFeature.h"
#include "features/home/HomeFeature.h"
#include "features/live_tv/LiveTvFeature.h"
#include "features/local_media/LocalMediaFeature.h"
#include "features/movies/MoviesFeature.h"
#include "features/notifications/NotificationsFeature.h"
#include "features/pairing/PairingFeature.h"
#include "features/player/PlayerFeature.h"
#include "features/profiles/ProfilesFeature.h"
#include "features/search/SearchFeature.h"
#include "features/series/SeriesFeature.h"
#include "features/series_detail/SeriesDetailFeature.h"
#include "features/settings/SettingsFeature.h"
#include "features/updates/UpdatesFeature.h"

namespace solvane {

void registerFeatures() {
    // The route table is matched in this order.
    registerAuthFeature();
    registerHomeFeature();
    registerProfilesFeature();
    registerPlayerFeature();
    registerGuideFeature();
    registerPairingFeature();
    registerSettingsFeature();
    registerSearchFeature();
    registerLocalMediaFeature();
    registerNotificationsFeature();
    registerLiveTvFeature();
    registerMoviesFeature();
    registerSeriesFeature();
    registerSeriesDetailFeature();
    registerUpdatesFeature();
}

} // namespace solvane
