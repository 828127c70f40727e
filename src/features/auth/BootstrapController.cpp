#include "features/auth/BootstrapController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ConfigRepository.h"
#include "lib/services/DeviceService.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBootstrap, "solvane.bootstrap")

namespace solvane {

QString BootstrapController::statusText(Status status) {
    switch (status) {
    case Status::Starting:
        return tr("Starting…");
    case Status::Preparing:
        return tr("Preparing your device…");
    case Status::Failed:
        return tr("Could not reach Solvane. Check your connection.");
    case Status::Retrying:
        return tr("Retrying…");
    case Status::KeyringLocked:
        return tr("Solvane keeps your sign-in locked with a key in your desktop's keyring, and the keyring "
                  "is locked or not running. Unlock it and Solvane goes on by itself, or choose another "
                  "way below.");
    case Status::KeyMissing:
        return tr("The key that opens your saved sign-in is gone from this computer: the keyring was "
                  "reset or the key file was deleted. Without it Solvane cannot open your account here.");
    }
    return {};
}

QString BootstrapController::lostTitleText() {
    return tr("Your sign-in cannot be opened");
}

DialogRequest* BootstrapController::startFreshDialog() {
    auto* request = new DialogRequest(QStringLiteral("confirm"));
    return request->setDestructive(true)->setWords([](DialogRequest* r) {
        r->setTitle(tr("Start fresh?"))
            ->setText(tr("This computer gets a new, empty account. Your favourites and progress on the "
                         "service stay with your old account; to keep using them, connect from another "
                         "device instead."))
            ->setButtons(tr("Start fresh"), tr("Cancel"));
    });
}

QString BootstrapController::databaseFailedText() {
    return tr("Solvane could not open its data on this computer.");
}

QString BootstrapController::status() const {
    if (m_status != Status::Failed || !m_failure) {
        return statusText(m_status);
    }
    // Only a service that cannot be reached is the connection's fault; anything else says
    // what went wrong.
    try {
        std::rethrow_exception(m_failure);
    } catch (const ApiFailure& failure) {
        if (failure.isNetwork()) {
            return statusText(Status::Failed);
        }
    } catch (const DatabaseError&) {
        return databaseFailedText();
    } catch (...) {
    }
    return readableText(m_failure);
}

BootstrapController::BootstrapController(QObject* parent)
    : BootstrapController(ServiceContainer::current(), parent) {}

BootstrapController::BootstrapController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent),
      m_gate(std::make_unique<UpdateGate>(container->updatesRepositoryProvider())) {
    m_keyringRetry.setSingleShot(true);
    connect(&m_keyringRetry, &QTimer::timeout, this, [this] {
        // Asks the keyring again quietly; the message stays until it answers.
        if (m_failed && !m_running) {
            m_running = true;
            runDetached(this, boot(), "Asking the keyring again");
        }
    });
}

BootstrapController::~BootstrapController() = default;

void BootstrapController::retranslate() {
    emit stateChanged(); // the status line
}

void BootstrapController::setState(Status status, bool failed) {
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

void BootstrapController::connectFromAnotherDevice() {
    if (!signInLost()) {
        return;
    }
    // The user chose another way: no quiet retry takes the page away meanwhile.
    m_keyringRetry.stop();
    router()->push(QStringLiteral("/pairing"), QVariantMap{{QStringLiteral("recovering"), true}});
}

void BootstrapController::startFresh() {
    if (signInLost() && !m_running) {
        runDetached(this, confirmStartFresh(), "Starting fresh");
    }
}

QCoro::Task<> BootstrapController::confirmStartFresh() {
    QPointer<BootstrapController> self(this);
    const bool confirmed = co_await ask(startFreshDialog());
    if (!self || !confirmed || m_running || !signInLost()) {
        co_return;
    }
    m_keyringRetry.stop();
    m_running = true;
    setState(Status::Retrying, false);
    bool forgotten = false;
    std::exception_ptr failure;
    try {
        co_await container()->secureStoreProvider()->forgetSignIn();
        forgotten = true;
    } catch (const std::exception& error) {
        qCWarning(lcBootstrap) << "the lost sign-in could not be given up:" << error.what();
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!forgotten) {
        m_running = false;
        m_failure = failure;
        setState(Status::Failed, true);
        co_return;
    }
    qCInfo(lcBootstrap) << "starting fresh: this device registers in a new account";
    co_await boot();
}

void BootstrapController::retry() {
    if (m_running || !m_failed) {
        return;
    }
    m_keyringRetry.stop();
    setState(Status::Retrying, false);
    // The new run starts on the next turn of the event loop, so "Retrying…" is drawn.
    m_running = true;
    QTimer::singleShot(0, this, [this] { runDetached(this, boot(), "Starting up again"); });
}

QCoro::Task<> BootstrapController::boot() {
    QPointer<BootstrapController> self(this);
    ServiceContainer* services = container();
    m_running = true;

    GateOutcome outcome = GateOutcome::Maintenance;
    // Closing the maintenance dialog ("Retry") runs the sequence again from its first step.
    while (outcome == GateOutcome::Maintenance) {
        // Outcomes are noted in the handlers and acted on after them: g++ 12 mishandles
        // leaving a coroutine from inside a handler.
        bool keyUnavailable = false;
        bool keyMissing = false;
        bool failed = false;
        std::exception_ptr failure;
        try {
            co_await services->apiClientProvider()->init();
            if (!self) {
                co_return;
            }
            if (!m_waitingForKeyring) {
                setState(Status::Preparing, false);
            }
            co_await services->deviceServiceProvider()->registerIfNeeded();
        } catch (const KeyUnavailable& error) {
            // The stored sign-in exists but cannot be opened now. Registering again would
            // leave the user in a new, empty account: wait for the keyring instead.
            qCWarning(lcBootstrap) << "start-up waits for the keyring:" << error.what();
            keyUnavailable = true;
            keyMissing = error.reason() == KeyUnavailable::Reason::Missing;
        } catch (const std::exception& error) {
            qCWarning(lcBootstrap) << "start-up failed:" << error.what();
            failure = std::current_exception();
            failed = true;
        }
        if (!self) {
            co_return;
        }
        if (failed) {
            m_failure = failure;
            m_running = false;
            m_waitingForKeyring = false;
            setState(Status::Failed, true);
            co_return;
        }
        if (keyUnavailable) {
            m_running = false;
            m_waitingForKeyring = true;
            setState(keyMissing ? Status::KeyMissing : Status::KeyringLocked, true);
            m_keyringRetry.start(services->options().timings.keyringRetry);
            co_return;
        }
        if (m_waitingForKeyring) {
            m_waitingForKeyring = false;
            setState(Status::Preparing, false);
        }

        QJsonObject config;
        bool tokenRefused = false;
        try {
            config = co_await services->configRepositoryProvider()->fetch();
        } catch (const ApiFailure& failure) {
            tokenRefused = failure.status() == 401;
            qCInfo(lcBootstrap) << "configuration not fetched:" << failure.what();
        } catch (const std::exception& error) {
            // Without a configuration there is no maintenance notice; start-up goes on.
            qCInfo(lcBootstrap) << "configuration not fetched:" << error.what();
        }
        if (!self) {
            co_return;
        }
        if (tokenRefused && !m_registeredAgain) {
            // The service no longer knows the stored device token (its data was reset): every
            // later call would fail the same way. Register once more and go on.
            m_registeredAgain = true;
            bool registered = false;
            bool registrationFailed = false;
            std::exception_ptr registrationFailure;
            try {
                registered = co_await services->deviceServiceProvider()->replaceRejectedDeviceToken();
            } catch (const std::exception& error) {
                qCWarning(lcBootstrap) << "registering again failed:" << error.what();
                registrationFailure = std::current_exception();
                registrationFailed = true;
            }
            if (!self) {
                co_return;
            }
            if (registrationFailed) {
                m_failure = registrationFailure;
                m_running = false;
                setState(Status::Failed, true);
                co_return;
            }
            if (registered) {
                try {
                    config = co_await services->configRepositoryProvider()->fetch();
                } catch (const std::exception& error) {
                    qCInfo(lcBootstrap) << "configuration not fetched:" << error.what();
                }
                if (!self) {
                    co_return;
                }
            }
        }
        outcome = co_await m_gate->check(this, config);
        if (!self) {
            co_return;
        }
        if (outcome == GateOutcome::Maintenance) {
            setState(Status::Retrying, false);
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
