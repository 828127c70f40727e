#pragma once

#include "lib/core/models/AppVersionInfo.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace solvane {

class DialogRequest;
class ScreenController;
class UpdatesRepository;

// How start-up may go on after the gate.
enum class GateOutcome {
    Proceed,
    Maintenance,    // the maintenance dialog was shown and closed
    UpdateRequired, // the mandatory update sheet is open and stays open
};

// Stops the program at start-up for maintenance or a mandatory update, and runs the user's
// own update check. Keeps no state between calls; its dialogs are shown by the calling
// screen (the context), and nothing more happens once that screen has closed. The gate must
// live as long as the context (a member of the context's controller).
class UpdateGate {
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit UpdateGate(UpdatesRepository* repository);

    // The start-up check, with the remote configuration (an empty object when it could not
    // be fetched). Never fails: a failed version query lets start-up go on.
    QCoro::Task<GateOutcome> check(ScreenController* context, QJsonObject config);
    // "Check for updates": progress dialog, then "Up to date", the update sheet, or the
    // failure in the message bar.
    QCoro::Task<> checkForUpdate(ScreenController* context);

    // Where "Update now" opens its address; the system browser unless replaced (tests).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // In the display language.
    static QString maintenanceDefaultText();
    static QString checkFailedText();
    // What "Update now" says when there is no web page to open for `version`.
    static QString installHintText(const QString& version);

    static DialogRequest* maintenanceDialog(const QString& message);
    // The sheet in its mandatory form when `mandatory`, else its optional form. "Update now"
    // calls trigger("update") on it.
    static DialogRequest* updateSheet(const AppVersionInfo& info, bool mandatory);

private:
    // The sheet, wired so that "Update now" opens the update's address.
    DialogRequest* sheetFor(const AppVersionInfo& info, bool mandatory) const;

    UpdatesRepository* m_repository;
    UrlOpener m_openUrl;
};

} // namespace solvane
