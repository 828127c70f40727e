#include "features/updates/UpdateGate.h"

#include "lib/services/UpdatesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/ScreenController.h"

#include "lib/core/models/Json.h"
#include "ui/shell/ExternalUrl.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdates, "solvane.updates")

namespace solvane {

QString UpdateGate::maintenanceDefaultText() {
    return QCoreApplication::translate("UpdateGate", "Solvane is temporarily under maintenance.");
}
QString UpdateGate::installHintText(const QString& version) {
    return QCoreApplication::translate("UpdateGate",
                                       "Solvane %1 is installed through your system: update it from its "
                                       "software centre or package manager.")
        .arg(version);
}
QString UpdateGate::checkFailedText() {
    return QCoreApplication::translate("UpdateGate", "Could not check for updates. Please try again.");
}

namespace {
// The maintenance notice: only an object whose "enabled" is exactly true counts.
std::optional<QString> maintenanceText(const QJsonObject& config) {
    const QJsonValue maintenance = config.value(QStringLiteral("maintenance"));
    if (!maintenance.isObject()) {
        return std::nullopt;
    }
    const QJsonObject notice = maintenance.toObject();
    if (notice.value(QStringLiteral("enabled")) != QJsonValue(true)) {
        return std::nullopt;
    }
    const QString message = json::optionalText(notice.value(QStringLiteral("message"))).value_or(QString());
    return message.isEmpty() ? UpdateGate::maintenanceDefaultText() : message;
}
} // namespace

UpdateGate::UpdateGate(UpdatesRepository* repository)
    : m_repository(repository), m_openUrl([](const QUrl& url) { openExternalUrl(url); }) {}

DialogRequest* UpdateGate::maintenanceDialog(const QString& message) {
    auto* request = new DialogRequest(QStringLiteral("maintenance"));
    return request->setText(message)->setDismissible(false)->setWords([](DialogRequest* r) {
        r->setTitle(QCoreApplication::translate("UpdateGate", "Under maintenance"))
            ->setButtons(QCoreApplication::translate("UpdateGate", "Retry"), QString());
    });
}

DialogRequest* UpdateGate::updateSheet(const AppVersionInfo& info, bool mandatory) {
    auto* request = new DialogRequest(QStringLiteral("update"));
    request->setText(info.releaseNotes.value_or(QString()))
        ->setDismissible(!mandatory)
        ->setDetail(QStringLiteral("mandatory"), mandatory)
        ->setWords([info, mandatory](DialogRequest* r) {
            r->setTitle(mandatory ? QCoreApplication::translate("UpdateGate", "Update required")
                                  : QCoreApplication::translate("UpdateGate", "Update available"))
                ->setButtons(QCoreApplication::translate("UpdateGate", "Update now"),
                             mandatory ? QString() : QCoreApplication::translate("UpdateGate", "Later"))
                ->setDetail(QStringLiteral("versionLine"), info.versionLine());
            // Shown once "Update now" found no address to open; it follows the language.
            if (!r->details().value(QStringLiteral("installHint")).toString().isEmpty()) {
                r->setDetail(QStringLiteral("installHint"), installHintText(info.latestVersion));
            }
        });
    return request;
}

DialogRequest* UpdateGate::sheetFor(const AppVersionInfo& info, bool mandatory) const {
    DialogRequest* sheet = updateSheet(info, mandatory);
    const std::optional<QUrl> target = info.updateUrl();
    QObject::connect(sheet, &DialogRequest::actionTriggered, sheet,
                     [open = m_openUrl, target, sheet, version = info.latestVersion](const QString& action) {
                         if (action != QLatin1String("update")) {
                             return;
                         }
                         // The sheet stays open either way. A store link that is no web page
                         // (a package) cannot be opened from here: the system installs it.
                         if (target) {
                             open(*target);
                         } else {
                             sheet->setDetail(QStringLiteral("installHint"), installHintText(version));
                         }
                     });
    return sheet;
}

QCoro::Task<GateOutcome> UpdateGate::check(ScreenController* context, QJsonObject config) {
    QPointer<ScreenController> screen(context);
    if (const std::optional<QString> notice = maintenanceText(config)) {
        co_await screen->ask(maintenanceDialog(*notice));
        co_return GateOutcome::Maintenance;
    }

    std::optional<AppVersionInfo> info;
    try {
        info = co_await m_repository->check();
    } catch (const std::exception& error) {
        // A version query that fails never keeps the user out.
        qCInfo(lcUpdates) << "version check failed:" << error.what();
    }
    if (!info || !info->mandatory || !info->updateAvailable || !screen) {
        co_return GateOutcome::Proceed;
    }
    // The mandatory sheet never closes: this only returns if the screen goes away.
    co_await screen->ask(sheetFor(*info, true));
    co_return GateOutcome::UpdateRequired;
}

QCoro::Task<> UpdateGate::checkForUpdate(ScreenController* context) {
    QPointer<ScreenController> screen(context);
    QPointer<DialogRequest> progress = DialogRequest::progress();
    screen->present(progress);

    std::optional<AppVersionInfo> info;
    try {
        info = co_await m_repository->check();
    } catch (const std::exception& error) {
        qCInfo(lcUpdates) << "update check failed:" << error.what();
    }
    if (!screen) {
        co_return;
    }
    if (progress) {
        progress->reject();
    }
    if (!info) {
        screen->showMessage(checkFailedText());
    } else if (!info->updateAvailable) {
        co_await screen->ask((new DialogRequest(QStringLiteral("confirm")))->setWords([](DialogRequest* r) {
            r->setTitle(QCoreApplication::translate("UpdateGate", "Up to date"))
                ->setText(QCoreApplication::translate("UpdateGate",
                                                      "You are running the latest version of Solvane."))
                ->setButtons(QCoreApplication::translate("UpdateGate", "OK"), QString());
        }));
    } else {
        co_await screen->ask(sheetFor(*info, info->mandatory));
    }
}

} // namespace solvane
