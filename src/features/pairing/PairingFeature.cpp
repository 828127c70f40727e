#include "features/pairing/PairingFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerPairingFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Pairing"))
        .route(QStringLiteral("/pairing"), QStringLiteral("TvPairingScreen"),
               QStringLiteral("TvPairingScreen.qml"))
        .route(QStringLiteral("/pair/:token"), QStringLiteral("MobilePairScreen"),
               QStringLiteral("MobilePairScreen.qml"))
        // Without a token the screen asks for the code the other device shows.
        .route(QStringLiteral("/pair"), QStringLiteral("MobilePairScreen"),
               QStringLiteral("MobilePairScreen.qml"));
}

} // namespace solvane
