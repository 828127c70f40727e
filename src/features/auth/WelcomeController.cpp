#include "features/auth/WelcomeController.h"

#include "lib/core/network/ApiClient.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

namespace solvane {

WelcomeController::WelcomeController(QObject* parent)
    : WelcomeController(ServiceContainer::current(), parent) {}

WelcomeController::WelcomeController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent) {}

bool WelcomeController::showPairing() const {
    return container()->apiClientProvider()->isTv();
}

void WelcomeController::openPairing() {
    router()->push(QStringLiteral("/pairing"));
}

void WelcomeController::addProfile(const QString& kind) {
    router()->push(QStringLiteral("/profiles/add"),
                   QVariantMap{{QStringLiteral("tab"), kind}, {QStringLiteral("firstRun"), true}});
}

void WelcomeController::skip() {
    router()->go(QStringLiteral("/home"));
}

} // namespace solvane
