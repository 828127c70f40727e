#include "features/pairing/TvPairingController.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/AccountSwitch.h"
#include "lib/services/PairingRepository.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTvPairing, "solvane.pairing")

namespace solvane {

QString TvPairingController::createFailedText() {
    return QCoreApplication::translate("TvPairingController", "Could not start pairing. Please try again.");
}
QString TvPairingController::storeFailedText(bool tv) {
    return tv ? QCoreApplication::translate("TvPairingController",
                                            "The TV was approved, but this device could not save the "
                                            "connection. Please try again.")
              : QCoreApplication::translate("TvPairingController",
                                            "Your other device approved, but this computer could not save "
                                            "the connection. Please try again.");
}
QString TvPairingController::connectedText(bool tv) {
    return tv ? QCoreApplication::translate("TvPairingController", "TV connected!")
              : QCoreApplication::translate("TvPairingController",
                                            "Connected: this computer now uses your other device's account.");
}

namespace {
// A member's text form, or empty when it is absent or null.
QString member(const QJsonObject& object, QLatin1StringView key) {
    return json::textOrEmpty(object.value(key));
}

// "https://tv.example.org/pair" is shown as "tv.example.org/pair": easier to type.
QString withoutScheme(const QUrl& url) {
    QString shown =
        url.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (shown.startsWith(QLatin1Char('/'))) {
        shown.remove(0, 1);
    }
    return shown;
}
} // namespace

TvPairingController::TvPairingController(QObject* parent)
    : TvPairingController(ServiceContainer::current(), parent) {}

TvPairingController::TvPairingController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent) {
    m_poll.setInterval(container->options().timings.pairingPoll);
    m_tick.setInterval(container->options().timings.pairingCountdown);
    connect(&m_poll, &QTimer::timeout, this, [this] { runDetached(this, check(), "Checking the pairing"); });
    connect(&m_tick, &QTimer::timeout, this, &TvPairingController::tick);
}

TvPairingController::~TvPairingController() {
    if (m_guest && m_guest->registered() && !m_done) {
        // Left before an approval: the guest made for this pairing goes from the service too.
        // It outlives the screen for that one request, in the container's keeping.
        GuestDevice* guest = m_guest;
        guest->setParent(container());
        runDetached(
            guest,
            [](QPointer<GuestDevice> leaving) -> QCoro::Task<> {
                if (leaving) {
                    co_await leaving->leave();
                }
                if (leaving) {
                    leaving->deleteLater();
                }
            }(guest),
            "Removing the pairing's guest device");
    }
}

bool TvPairingController::isTv() const {
    return container()->apiClientProvider()->isTv();
}

void TvPairingController::setRecovering(bool recovering) {
    if (recovering == m_recovering || m_started) {
        return;
    }
    m_recovering = recovering;
    if (m_recovering && !m_guest) {
        ServiceContainer* services = container();
        m_guest = new GuestDevice(services->secureStoreProvider(), services->apiBaseUrl(),
                                  services->options().timings, this);
    }
    emit recoveringChanged();
}

QCoro::Task<PairingRepository*> TvPairingController::pairings() {
    if (m_guest) {
        co_return co_await m_guest->pairing();
    }
    co_return container()->pairingRepositoryProvider();
}

QString TvPairingController::pairPageAddress() const {
    // The service names its page for typed codes; older services do not, and then the page
    // sits on the operator's host.
    const QUrl given(m_pairUrl);
    if (given.isValid() &&
        (given.scheme() == QLatin1String("https") || given.scheme() == QLatin1String("http")) &&
        !given.host().isEmpty()) {
        return withoutScheme(given);
    }
    QUrl page = container()->apiBaseUrl();
    page.setPath(QStringLiteral("/pair"));
    return withoutScheme(page);
}

bool TvPairingController::expired() const {
    return m_status == QLatin1String("expired") || (m_expiry && *m_expiry < now());
}

QString TvPairingController::remainingText() const {
    return remainingText(m_expiry, now());
}

QString TvPairingController::remainingText(const std::optional<QDateTime>& expiry, const QDateTime& now) {
    if (!expiry) {
        return {};
    }
    const qint64 seconds = now.msecsTo(*expiry) / 1000;
    if (seconds < 1) {
        //: The pairing code's time has run out.
        return QCoreApplication::translate("TvPairingController", "expired");
    }
    const QLocale locale = Translations::locale();
    const qint64 secondsPart = seconds % 60;
    return locale.toString(seconds / 60) + u':' + (secondsPart < 10 ? locale.zeroDigit() : QString()) +
           locale.toString(secondsPart);
}

void TvPairingController::retranslate() {
    emit pairingChanged();
    emit tick();
}

void TvPairingController::start() {
    if (!m_started) {
        m_started = true;
        regenerate();
    }
}

void TvPairingController::regenerate() {
    if (!m_creating && !m_done) {
        runDetached(this, createPairing(), "Starting a pairing");
    }
}

QCoro::Task<> TvPairingController::createPairing() {
    QPointer<TvPairingController> self(this);
    m_status = QStringLiteral("pending");
    m_createFailed = false;
    m_storeFailed = false;
    m_creating = true;
    emit pairingChanged();
    emit tick();

    std::optional<QJsonObject> answer;
    try {
        PairingRepository* repository = co_await pairings();
        if (self) {
            answer = co_await repository->create();
        }
    } catch (...) {
        qCWarning(lcTvPairing).noquote()
            << "Could not start a pairing:" << debugText(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_creating = false;
    if (!answer) {
        // The timers of an earlier pairing, if any, keep running: its approval still counts.
        m_createFailed = true;
        emit pairingChanged();
        co_return;
    }
    // From here on, answers about the earlier pairing no longer count.
    ++m_generation;
    m_status = QStringLiteral("pending");
    m_token = member(*answer, QLatin1StringView("token"));
    m_code = member(*answer, QLatin1StringView("code"));
    m_qrText = member(*answer, QLatin1StringView("qr_url"));
    m_pairUrl = member(*answer, QLatin1StringView("pair_url"));
    m_expiry = json::isoDateTime(answer->value(QLatin1StringView("expires_at")));
    emit pairingChanged();
    emit tick();
    startPolling();
}

void TvPairingController::startPolling() {
    stopTimers();
    m_tick.start();
    m_poll.start();
}

void TvPairingController::stopTimers() {
    m_poll.stop();
    m_tick.stop();
}

QCoro::Task<> TvPairingController::check() {
    if (m_token.isEmpty() || m_done) {
        co_return;
    }
    QPointer<TvPairingController> self(this);
    const int generation = m_generation;
    QJsonObject answer;
    try {
        PairingRepository* repository = co_await pairings();
        if (!self) {
            co_return;
        }
        answer = co_await repository->status(m_token);
    } catch (...) {
        // Asked again at the next tick of the poll timer.
        if (self) {
            qCInfo(lcTvPairing).noquote() << "Pairing check failed:" << debugText(std::current_exception());
        }
        co_return;
    }
    // Checks overlap when the service is slow; each acts on its own answer, but only while
    // its pairing is still the one shown and nothing has completed it yet.
    if (!self || generation != m_generation || m_done) {
        co_return;
    }
    const QJsonValue status = answer.value(QLatin1StringView("status"));
    const QString state =
        status.isUndefined() || status.isNull() ? QStringLiteral("pending") : json::text(status);
    if (state == QLatin1String("completed")) {
        m_done = true;
        stopTimers();
        co_await finish(answer);
    } else if (state == QLatin1String("expired")) {
        m_status = state;
        m_poll.stop();
        emit pairingChanged();
        emit tick();
    }
}

QCoro::Task<> TvPairingController::finish(QJsonObject answer) {
    QPointer<TvPairingController> self(this);
    ServiceContainer* services = container();
    const QString deviceToken = member(answer, QLatin1StringView("device_token"));
    const bool tv = isTv();
    const bool recovering = m_recovering;
    QPointer<GuestDevice> guest(m_guest);
    bool stored = true;
    if (!deviceToken.isEmpty()) {
        // From now on this device speaks for the account that approved it.
        try {
            co_await joinAccount(services->secureStoreProvider(), services->syncEngineProvider(), deviceToken,
                                 recovering);
        } catch (...) {
            stored = false;
            reportUnhandled("Storing the paired device's token", std::current_exception());
        }
    }
    if (stored && guest) {
        // It has served; this device is one of the account's own now.
        co_await guest->leave();
    }
    if (!self) {
        co_return;
    }
    if (!stored) {
        // Nothing changes here: the device keeps the account it had, and a new code can be
        // generated to pair again. Answers still on their way about this pairing no longer count.
        ++m_generation;
        m_done = false;
        m_storeFailed = true;
        emit pairingChanged();
        co_return;
    }
    const QString profile = member(answer, QLatin1StringView("profile_uuid"));
    if (!profile.isEmpty()) {
        services->activeProfileProvider()->setValue(profile);
    } else if (!deviceToken.isEmpty()) {
        // A profile of the account left behind means nothing in the joined one: home opens
        // the joined account's default instead.
        services->activeProfileProvider()->clear();
    }
    showMessage(connectedText(tv));
    router()->go(QStringLiteral("/home"));
}

} // namespace solvane
