#include "features/auth/BootstrapController.h"

#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/network/ApiClient.h"
#include "core/sync/SyncEngine.h"
#include "services/ConfigRepository.h"
#include "services/DeviceService.h"
#include "services/ProfilesRepository.h"
#include "core/util/Async.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBootstrap, "solvane.bootstrap")

namespace solvane {

const QString BootstrapController::startingText = QStringLiteral("Starting…");
const QString BootstrapController::preparingText = QStringLiteral("Preparing your device…");
const QString BootstrapController::failedText = QStringLiteral("Could not reach Solvane. Check your connection.");
const QString BootstrapController::retryingText = QStringLiteral("Retrying…");

BootstrapController::BootstrapController(QObject* parent) : BootstrapController(ServiceContainer::current(), parent) {}

BootstrapController::BootstrapController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent),
      m_gate(std::make_unique<UpdateGate>(container->updatesRepositoryProvider())) {}

BootstrapController::~BootstrapController() = default;

void BootstrapController::setState(const QString& status, bool failed) {
    if (status == m_status && failed == m_failed) {
        return;
    }
    m_status = status;
    m_failed = failed;
    emit stateChanged();
}

void BootstrapController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    runDetached(this, boot(), "Starting up");
}

void BootstrapController::retry() {
    if (m_running || !m_failed) {
        return;
    }
    setState(retryingText, false);
    // The new run starts on the next turn of the event loop, so "Retrying…" is drawn.
    m_running = true;
    QTimer::singleShot(0, this, [this] { boot(); });
}

QCoro::Task<> BootstrapController::boot() {
    QPointer<BootstrapController> self(this);
    ServiceContainer* services = container();
    m_running = true;

    GateOutcome outcome = GateOutcome::Maintenance;
    // Closing the maintenance dialog ("Retry") runs the sequence again from its first step.
    while (outcome == GateOutcome::Maintenance) {
        try {
            co_await services->apiClientProvider()->init();
            if (!self) {
                co_return;
            }
            setState(preparingText, false);
            co_await services->deviceServiceProvider()->registerIfNeeded();
        } catch (const std::exception& error) {
            qCWarning(lcBootstrap) << "start-up failed:" << error.what();
            if (self) {
                m_running = false;
                setState(failedText, true);
            }
            co_return;
        }

        QJsonObject config;
        try {
            config = co_await services->configRepositoryProvider()->fetch();
        } catch (const std::exception& error) {
            // Without a configuration there is no maintenance notice; start-up goes on.
            qCInfo(lcBootstrap) << "configuration not fetched:" << error.what();
        }
        if (!self) {
            co_return;
        }
        outcome = co_await m_gate->check(this, config);
        if (!self) {
            co_return;
        }
        if (outcome == GateOutcome::Maintenance) {
            setState(retryingText, false);
        }
    }
    if (outcome != GateOutcome::Proceed) {
        m_running = false;
        co_return;
    }

    services->syncEngineProvider()->flushInBackground();

    bool hasProfiles = false;
    try {
        hasProfiles = !(co_await services->profilesRepositoryProvider()->list()).isEmpty();
    } catch (const std::exception& error) {
        // Treated like no profile at all: the welcome screen offers to add one.
        qCInfo(lcBootstrap) << "profile list failed:" << error.what();
    }
    if (!self) {
        co_return;
    }
    m_running = false;
    // The page (and this controller with it) is replaced: nothing may follow.
    router()->go(hasProfiles ? QStringLiteral("/home") : QStringLiteral("/welcome"));
}

} // namespace solvane
