#include "features/settings/SettingsFeature.h"

#include "ui/screen/FeatureRegistration.h"

namespace solvane {

void registerSettingsFeature() {
    FeatureRegistration(QStringLiteral("Solvane.Features.Settings"))
        .route(QStringLiteral("/settings"), QStringLiteral("SettingsScreen"),
               QStringLiteral("SettingsScreen.qml"))
        .dialogKind(QStringLiteral("stylePicker"), QStringLiteral("StylePickerSheet.qml"))
        .dialogKind(QStringLiteral("languagePicker"), QStringLiteral("LanguageSheet.qml"));
}

} // namespace solvane
