#include "ui/screen/ScreenController.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/models/PlayerArgs.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoro/QCoroSignal>

namespace solvane {

ScreenController::ScreenController(QObject* parent) : ScreenController(ServiceContainer::current(), parent) {}

ScreenController::ScreenController(ServiceContainer* container, QObject* parent)
    : QObject(parent), m_container(container) {
    Translations::onChange(this, [this] { retranslate(); });
}

Router* ScreenController::router() const {
    return m_container ? m_container->routerProvider() : nullptr;
}

void ScreenController::openPlayer(const PlayerArgs& args) {
    openPlayer(router(), args);
}

void ScreenController::openPlayer(Router* router, const PlayerArgs& args) {
    if (router) {
        router->push(QStringLiteral("/player"), args.toVariantMap());
    }
}

void ScreenController::showMessage(const QString& text) {
    emit messageRequested(text);
}

void ScreenController::present(DialogRequest* request) {
    request->setParent(this);
    emit dialogRequested(request);
}

QCoro::Task<bool> ScreenController::ask(DialogRequest* request) {
    QPointer<DialogRequest> guard(request);
    present(request);
    if (!guard) {
        co_return false;
    }
    // Answered synchronously by whoever handled the signal (tests do that).
    if (!request->isOpen()) {
        co_return request->accepted();
    }
    co_return co_await qCoro(request, &DialogRequest::finished);
}

} // namespace solvane
