#pragma once

#include <exception>

#include "features/updates/UpdateGate.h"
#include "ui/screen/ScreenController.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

// The first page: brings the installation into a usable state (version facts, device
// registration, remote configuration, the update and maintenance gate, a sync flush) and
// then goes to "/welcome" when the user has no IPTV profile, else to "/home".
class BootstrapController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
public:
    // What the status line says, in the display language.
    enum class Status { Starting, Preparing, Failed, Retrying, KeyringLocked };
    static QString statusText(Status status);

    explicit BootstrapController(QObject* parent = nullptr);
    explicit BootstrapController(ServiceContainer* container, QObject* parent = nullptr);
    ~BootstrapController() override;

    QString status() const;
    // What a failed start says when this device's own data could not be opened.
    static QString databaseFailedText();
    bool failed() const { return m_failed; }
    bool running() const { return m_running; }
    UpdateGate& gate() { return *m_gate; }

    // Runs the sequence once; called by the view after its first frame.
    Q_INVOKABLE void start();
    // Offered only in the failed state: runs the sequence again from its first step.
    Q_INVOKABLE void retry();

    // The sequence, awaitable for tests.
    QCoro::Task<> boot();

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
