#pragma once

#include <exception>

#include "features/updates/UpdateGate.h"
#include "ui/screen/ScreenController.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

class DialogRequest;

// The first page: brings the installation into a usable state (version facts, device
// registration, remote configuration, the update and maintenance gate, a sync flush) and
// then goes to "/welcome" when the user has no IPTV profile, else to "/home".
//
// When the stored sign-in cannot be opened (its key is locked away or gone), start-up stops
// and says so, and offers three ways on: ask the keyring again (also done quietly now and
// then, so unlocking it is enough), connect to the account again from another device, or,
// once confirmed, start fresh in a new account. It never registers anew by itself: that
// would leave the user in a new, empty account without a word.
class BootstrapController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool signInLost READ signInLost NOTIFY stateChanged)
    Q_PROPERTY(QString lostTitle READ lostTitle NOTIFY stateChanged)
public:
    // What the status line says, in the display language. KeyringLocked: the keyring did not
    // answer; KeyMissing: the key is gone from where it was kept.
    enum class Status { Starting, Preparing, Failed, Retrying, KeyringLocked, KeyMissing };
    static QString statusText(Status status);
    // The lost sign-in's heading, and the start-fresh confirmation, in the display language.
    static QString lostTitleText();
    static DialogRequest* startFreshDialog();

    explicit BootstrapController(QObject* parent = nullptr);
    explicit BootstrapController(ServiceContainer* container, QObject* parent = nullptr);
    ~BootstrapController() override;

    QString status() const;
    // What a failed start says when this device's own data could not be opened.
    static QString databaseFailedText();
    bool failed() const { return m_failed; }
    // Stopped because the stored sign-in cannot be opened; the three ways on are offered.
    bool signInLost() const {
        return m_failed && (m_status == Status::KeyringLocked || m_status == Status::KeyMissing);
    }
    QString lostTitle() const { return signInLost() ? lostTitleText() : QString(); }
    bool waitsForKeyring() const { return m_keyringRetry.isActive(); }
    bool running() const { return m_running; }
    UpdateGate& gate() { return *m_gate; }

    // Runs the sequence once; called by the view after its first frame.
    Q_INVOKABLE void start();
    // Offered only in the failed state: runs the sequence again from its first step.
    Q_INVOKABLE void retry();
    // With the sign-in lost: this device shows a code that another device of the account
    // approves, and joins the account again.
    Q_INVOKABLE void connectFromAnotherDevice();
    // With the sign-in lost: asks first, then gives the lost sign-in up and starts again,
    // which registers this device in a new account.
    Q_INVOKABLE void startFresh();

    // The sequence, awaitable for tests.
    QCoro::Task<> boot();
    QCoro::Task<> confirmStartFresh();

signals:
    void stateChanged();

protected:
    void retranslate() override;

private:
    void setState(Status status, bool failed);

    std::unique_ptr<UpdateGate> m_gate;
    QTimer m_keyringRetry;
    Status m_status = Status::Starting;
    bool m_failed = false;
    // Why the last run failed; its words are read in the display language when shown.
    std::exception_ptr m_failure;
    bool m_running = false;
    bool m_started = false;
    bool m_waitingForKeyring = false;
    bool m_registeredAgain = false; // at most once per start
};

} // namespace solvane
