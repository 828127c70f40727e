#pragma once

#include "ui/screen/ScreenController.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace solvane {

class GuestDevice;
class PairingRepository;

// Signs this device in to a user's account from another device: asks the service for a
// pairing, shows its QR link and short code with a live countdown, and polls until a signed-in
// phone or computer approves it or it expires. On approval the device joins the approving
// account (joinAccount: its token replaced, favourites and progress following) and opens the
// home shell with the profile the other device chose.
//
// A TV says so in its words; a computer reads as joining the account of another device. When
// the stored sign-in cannot be opened (`recovering`), the pairing is made by a guest device
// that lives in memory only, so leaving the screen changes nothing here.
//
// Every pairing gets a generation number; answers that arrive for an earlier pairing (a
// check still on its way when "Generate New QR" was pressed) are dropped, so they can neither
// expire nor complete the pairing on screen.
class TvPairingController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code NOTIFY pairingChanged)
    Q_PROPERTY(QString qrText READ qrText NOTIFY pairingChanged)
    Q_PROPERTY(QString pairPageAddress READ pairPageAddress NOTIFY pairingChanged)
    Q_PROPERTY(QString status READ status NOTIFY pairingChanged)
    Q_PROPERTY(QString error READ error NOTIFY pairingChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY pairingChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY tick)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY tick)
    Q_PROPERTY(bool tv READ isTv CONSTANT)
    Q_PROPERTY(bool recovering READ recovering WRITE setRecovering NOTIFY recoveringChanged)
public:
    // In the display language; a TV's words or a computer's.
    static QString createFailedText();
    static QString connectedText(bool tv);
    static QString storeFailedText(bool tv);

    explicit TvPairingController(QObject* parent = nullptr);
    explicit TvPairingController(ServiceContainer* container, QObject* parent = nullptr);
    ~TvPairingController() override;

    QString token() const { return m_token; }
    QString code() const { return m_code; }
    QString qrText() const { return m_qrText; }
    // Where a code can be typed instead, as shown under the QR code ("tv.example.org/pair").
    QString pairPageAddress() const;
    QString status() const { return m_status; }
    QString error() const {
        return m_storeFailed ? storeFailedText(isTv()) : m_createFailed ? createFailedText() : QString();
    }
    bool isTv() const;
    // The stored sign-in cannot be opened: pair through a guest device, and give the lost
    // sign-in up once the pairing is approved. Set before start().
    bool recovering() const { return m_recovering; }
    void setRecovering(bool recovering);
    bool creating() const { return m_creating; }
    std::optional<QDateTime> expiry() const { return m_expiry; }
    bool expired() const;
    QString remainingText() const;
    bool polling() const { return m_poll.isActive(); }
    bool ticking() const { return m_tick.isActive(); }

    // "5:05", "0:59", "120:00"; "expired" below one whole second; empty without an expiry.
    // In the display language and its digits.
    static QString remainingText(const std::optional<QDateTime>& expiry, const QDateTime& now);

    // Tests replace the clock that the countdown and the expiry read.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Starts the first pairing; called by the view once it is shown.
    Q_INVOKABLE void start();
    // "Generate New QR" and the error view's retry. Ignored while a pairing is being made.
    Q_INVOKABLE void regenerate();

    // The steps behind the invokables, awaitable for tests.
    QCoro::Task<> createPairing();
    QCoro::Task<> check();

signals:
    void pairingChanged();
    void tick();
    void recoveringChanged();

protected:
    void retranslate() override;

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    void startPolling();
    void stopTimers();
    QCoro::Task<> finish(QJsonObject answer);
    // The pairing calls: the container's, or the guest's while recovering.
    QCoro::Task<PairingRepository*> pairings();

    QString m_token;
    QString m_code;
    QString m_qrText;
    QString m_pairUrl;
    std::optional<QDateTime> m_expiry;
    QString m_status = QStringLiteral("pending");
    bool m_createFailed = false;
    bool m_storeFailed = false; // approved, but the new token could not be stored
    bool m_creating = false;
    bool m_started = false;
    bool m_done = false;
    bool m_recovering = false;
    GuestDevice* m_guest = nullptr;
    int m_generation = 0;
    QTimer m_poll;
    QTimer m_tick;
    std::function<QDateTime()> m_clock;
};

} // namespace solvane
