#include "features/profiles/AddProfileController.h"

#include "features/profiles/ProfileListModel.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Async.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QLoggingCategory>

#include <QCoro/QCoroTimer>

Q_LOGGING_CATEGORY(lcAddProfile, "solvane.profiles")

namespace solvane {

AddProfileController::AddProfileController(QObject* parent)
    : AddProfileController(ServiceContainer::current(), parent) {}

AddProfileController::AddProfileController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent) {}

void AddProfileController::setTab(int tab) {
    tab = tab == M3uTab ? M3uTab : XtreamTab;
    if (tab != m_tab) {
        m_tab = tab;
        emit tabChanged();
    }
}

void AddProfileController::begin(const QVariant& extra) {
    const QVariantMap options = extra.toMap();
    if (options.value(QStringLiteral("tab")).toString() == QLatin1String("m3u")) {
        setTab(M3uTab);
    }
    m_firstRun = options.value(QStringLiteral("firstRun")).toBool();
}

void AddProfileController::setProgressText(const QString& text) {
    if (text != m_progressText) {
        m_progressText = text;
        emit progressChanged();
    }
}

QString AddProfileController::type() const {
    return m_tab == XtreamTab ? QStringLiteral("xtream") : QStringLiteral("m3u_url");
}

QString AddProfileController::saveLabel() const {
    return m_saving ? tr("Saving…") : tr("Save & Import");
}

void AddProfileController::retranslate() {
    emit savingChanged(); // the save button's label
}

void AddProfileController::setSaving(bool saving) {
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}

QString AddProfileController::inputProblem() const {
    if (m_name.trimmed().isEmpty()) {
        return tr("Please enter a profile name.");
    }
    if (m_tab == XtreamTab) {
        // Checked as typed: a field of spaces passes here and is sent trimmed.
        if (m_serverUrl.isEmpty() || m_username.isEmpty() || m_password.isEmpty()) {
            return tr("Server URL, username and password are required.");
        }
    } else if (m_m3uUrl.trimmed().isEmpty()) {
        return tr("Please enter an M3U URL.");
    }
    return {};
}

ProfileSource AddProfileController::source() const {
    ProfileSource source;
    if (m_tab == XtreamTab) {
        source.serverUrl = m_serverUrl.trimmed();
        source.username = m_username.trimmed();
        source.password = m_password; // spaces may belong to a password
    } else {
        source.m3uUrl = m_m3uUrl.trimmed();
    }
    return source;
}

void AddProfileController::testConnection() {
    if (!m_saving) {
        runDetached(this, submit(true), "Testing the connection");
    }
}

void AddProfileController::save() {
    if (!m_saving) {
        runDetached(this, submit(false), "Saving the profile");
    }
}

QCoro::Task<> AddProfileController::submit(bool testOnly) {
    QPointer<AddProfileController> self(this);
    const QString problem = inputProblem();
    if (!problem.isEmpty()) {
        showMessage(problem);
        co_return;
    }
    setSaving(true);
    ProfilesRepository* profiles = container()->profilesRepositoryProvider();
    QString outcome;
    bool created = false;
    QString createdUuid;
    try {
        const QJsonObject verdict = co_await profiles->validate(type(), source());
        if (!self) {
            co_return;
        }
        if (verdict.value(QStringLiteral("valid")) != QJsonValue(true)) {
            outcome = tr("Source validation failed.");
        } else if (testOnly) {
            outcome = tr("Connection successful.");
        } else {
            // The inputs are read again: they may have changed while the service answered.
            const IptvProfileModel profile =
                co_await profiles->create(m_name.trimmed(), type(), m_makeDefault, source());
            created = true;
            createdUuid = profile.uuid;
            outcome = tr("Profile added — importing your playlist in the background.");
        }
    } catch (const ApiFailure&) {
        // The service's own sentence says what was wrong with the source.
        outcome = solvane::errorText(lcAddProfile(), "Adding a profile", std::current_exception());
    } catch (...) {
        outcome = tr("Could not add profile: %1")
                      .arg(solvane::errorText(lcAddProfile(), "Adding a profile", std::current_exception()));
    }
    if (!self) {
        co_return;
    }
    if (created && m_firstRun && !createdUuid.isEmpty()) {
        // Still busy: the form stays until the new profile has channels to show.
        co_await followImport(createdUuid);
        co_return;
    }
    setSaving(false);
    showMessage(outcome);
    if (created) {
        // Back to the page below; this controller goes with its page.
        router()->back();
    }
}

QCoro::Task<> AddProfileController::followImport(QString uuid) {
    QPointer<AddProfileController> self(this);
    ProfilesRepository* profiles = container()->profilesRepositoryProvider();
    const auto poll = container()->options().timings.importPoll;
    setProgressText(tr("Importing…"));
    QString failure;
    int failedAsks = 0;
    for (;;) {
        std::optional<IptvProfileModel> found;
        try {
            const QList<IptvProfileModel> list = co_await profiles->list();
            for (const IptvProfileModel& p : list) {
                if (p.uuid == uuid) {
                    found = p;
                }
            }
            failedAsks = 0;
        } catch (...) {
            // A lost answer now and then is no reason to give up on an import that runs.
            failure = solvane::errorText(lcAddProfile(), "Following the import", std::current_exception());
            ++failedAsks;
        }
        if (!self) {
            co_return;
        }
        if (failedAsks >= 3) {
            break;
        }
        if (found) {
            failure.clear();
            if (!found->isImporting()) {
                if (found->importState == QLatin1String("failed")) {
                    failure = ProfileListModel::importText(*found);
                }
                break;
            }
            setProgressText(ProfileListModel::importText(*found));
        } else if (failedAsks == 0) {
            failure = tr("The new profile is no longer there.");
            break;
        }
        co_await QCoro::sleepFor(poll);
        if (!self) {
            co_return;
        }
    }
    setProgressText({});
    setSaving(false);
    // Open either way: the profile exists, and its card says what went wrong.
    container()->activeProfileProvider()->setValue(uuid);
    if (failure.isEmpty()) {
        router()->go(QStringLiteral("/home"));
    } else {
        showMessage(failure);
        router()->go(QStringLiteral("/profiles"));
    }
}

} // namespace solvane
