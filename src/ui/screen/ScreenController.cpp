#include "ui/screen/ScreenController.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/util/Async.h"
#include "lib/services/ResumePoints.h"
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
    if (resumesOnItsOwn(args) && m_container) {
        // Not bound to this screen: a sheet closes itself as it starts playback.
        runDetached(router(), openPlayerResuming(args), "Opening the player");
        return;
    }
    openPlayer(router(), args);
}

bool ScreenController::resumesOnItsOwn(const PlayerArgs& args) {
    // Whatever screen a movie or an episode is opened from, it goes on from where it was left:
    // starting it at zero would also report that low position back as the newest one.
    return (args.itemType == ItemType::Movie || args.itemType == ItemType::Episode) &&
           args.startAt.count() <= 0 && args.profileUuid && !args.profileUuid->isEmpty() && args.itemRef &&
           !args.itemRef->isEmpty() && args.needsStreamResolution();
}

QCoro::Task<> ScreenController::openPlayerResuming(PlayerArgs args) {
    QPointer<Router> target(router());
    const std::optional<ResumePoint> point =
        co_await latestResumePoint(m_container->contentRepositoryProvider(), m_container->databaseProvider(),
                                   *args.profileUuid, itemTypeName(args.itemType), *args.itemRef);
    // The program closing meanwhile opens nothing.
    if (!target) {
        co_return;
    }
    if (point) {
        args.startAt = std::chrono::seconds(point->resumeAt());
    }
    openPlayer(target.data(), args);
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
