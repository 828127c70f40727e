#include "features/profiles/AddProfileController.h"

#include "features/profiles/ProfileListModel.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Async.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QLoggingCategory>

#include <algorithm>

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
    const QString edit = options.value(QStringLiteral("edit")).toString();
    if (!edit.isEmpty()) {
        m_editUuid = edit;
        emit modeChanged();
    }
    runDetached(this, load(), "Reading the profile");
}

void AddProfileController::setMakeDefault(bool v) {
    m_defaultChosen = true;
    if (v != m_makeDefault) {
        m_makeDefault = v;
        emit inputsChanged();
    }
}

QCoro::Task<> AddProfileController::load() {
    QPointer<AddProfileController> self(this);
    QList<IptvProfileModel> list;
    try {
        list = co_await container()->profilesRepositoryProvider()->list();
    } catch (...) {
        if (self && editing()) {
            showMessage(solvane::errorText(lcAddProfile(), "Reading the profile", std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (!editing()) {
        // A new profile takes over as the default only when the user asks for it.
        const bool hasDefault =
            std::any_of(list.cbegin(), list.cend(), [](const IptvProfileModel& p) { return p.isDefault; });
        if (hasDefault && !m_defaultChosen) {
            m_makeDefault = false;
            emit inputsChanged();
        }
        co_return;
    }
    for (const IptvProfileModel& p : list) {
        if (p.uuid == m_editUuid) {
            m_original = p;
            m_name = p.name;
            m_tab = p.type == QLatin1String("xtream") ? XtreamTab : M3uTab;
            m_serverUrl = p.serverUrl;
            m_username = p.username;
            m_password.clear();
            m_m3uUrl = p.m3uUrl;
            m_userAgent = p.userAgent;
            m_referrer = p.referrer;
            m_loaded = true;
            emit tabChanged();
            emit inputsChanged();
            emit modeChanged();
            co_return;
        }
    }
    showMessage(tr("This profile no longer exists."));
}

void AddProfileController::setFieldErrors(const QVariantMap& errors) {
    if (errors != m_fieldErrors) {
        m_fieldErrors = errors;
        emit fieldErrorsChanged();
    }
}

bool AddProfileController::showAtField(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiFailure& f) {
        if (!f.isServiceError()) {
            return false;
        }
        static const QHash<QString, QString> byServiceName{
            {QStringLiteral("name"), QStringLiteral("name")},
            {QStringLiteral("server_url"), QStringLiteral("serverUrl")},
            {QStringLiteral("username"), QStringLiteral("username")},
            {QStringLiteral("password"), QStringLiteral("password")},
            {QStringLiteral("m3u_url"), QStringLiteral("m3uUrl")},
            {QStringLiteral("user_agent"), QStringLiteral("userAgent")},
            {QStringLiteral("referrer"), QStringLiteral("referrer")},
        };
        const QJsonObject fields = f.details().value(QStringLiteral("fields")).toObject();
        QVariantMap errors;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QString field = byServiceName.value(it.key());
            if (!field.isEmpty() && !errors.contains(field)) {
                errors.insert(field, f.message());
            }
        }
        if (errors.isEmpty() && f.code() == QLatin1String("SOURCE_INVALID")) {
            // The source itself answered badly: said at its address.
            errors.insert(m_tab == XtreamTab ? QStringLiteral("serverUrl") : QStringLiteral("m3uUrl"),
                          f.message());
        }
        if (errors.isEmpty()) {
            return false;
        }
        setFieldErrors(errors);
        return true;
    } catch (...) {
        return false;
    }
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

QVariantMap AddProfileController::inputErrors(bool testOnly) const {
    QVariantMap errors;
    if (m_name.trimmed().isEmpty()) {
        errors.insert(QStringLiteral("name"), tr("Please enter a profile name."));
    }
    if (m_tab == XtreamTab) {
        // Checked as typed: a field of spaces passes here and is sent trimmed.
        if (m_serverUrl.isEmpty()) {
            errors.insert(QStringLiteral("serverUrl"), tr("Please enter the server URL."));
        }
        if (m_username.isEmpty()) {
            errors.insert(QStringLiteral("username"), tr("Please enter the username."));
        }
        // Editing keeps the stored password when none is typed; a test needs it.
        if (m_password.isEmpty() && (!editing() || testOnly)) {
            errors.insert(QStringLiteral("password"), tr("Please enter the password."));
        }
    } else if (m_m3uUrl.trimmed().isEmpty()) {
        errors.insert(QStringLiteral("m3uUrl"), tr("Please enter an M3U URL."));
    }
    // Sent as request headers: one line, bounded.
    auto header = [&](const QString& value, const char* field) {
        const bool bad = value.size() > 512 || std::any_of(value.cbegin(), value.cend(), [](QChar c) {
                             return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                                    c == QChar::ParagraphSeparator;
                         });
        if (bad) {
            errors.insert(QString::fromLatin1(field), tr("One line of text, at most 512 characters."));
        }
    };
    header(m_userAgent, "userAgent");
    header(m_referrer, "referrer");
    return errors;
}

QString AddProfileController::inputProblem() const {
    const QVariantMap errors = inputErrors();
    for (const char* field :
         {"name", "serverUrl", "username", "password", "m3uUrl", "userAgent", "referrer"}) {
        const QString text = errors.value(QString::fromLatin1(field)).toString();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

ProfileChanges AddProfileController::changes() const {
    ProfileChanges c;
    if (m_name.trimmed() != m_original.name) {
        c.name = m_name.trimmed();
    }
    if (m_tab == XtreamTab) {
        if (m_serverUrl.trimmed() != m_original.serverUrl) {
            c.source.serverUrl = m_serverUrl.trimmed();
        }
        if (m_username.trimmed() != m_original.username) {
            c.source.username = m_username.trimmed();
        }
        if (!m_password.isEmpty()) {
            c.source.password = m_password;
        }
    } else if (m_m3uUrl.trimmed() != m_original.m3uUrl) {
        c.source.m3uUrl = m_m3uUrl.trimmed();
    }
    if (m_userAgent.trimmed() != m_original.userAgent) {
        c.userAgent = m_userAgent.trimmed();
    }
    if (m_referrer.trimmed() != m_original.referrer) {
        c.referrer = m_referrer.trimmed();
    }
    return c;
}

QCoro::Task<> AddProfileController::saveEdit() {
    QPointer<AddProfileController> self(this);
    const ProfileChanges c = changes();
    const bool newSource = c.source.serverUrl || c.source.username || c.source.password || c.source.m3uUrl;
    setSaving(true);
    QString outcome;
    bool saved = false;
    try {
        co_await container()->profilesRepositoryProvider()->update(m_editUuid, c);
        saved = true;
        outcome = newSource ? tr("Profile saved — importing your playlist again.") : tr("Profile saved.");
    } catch (...) {
        if (!self) {
            co_return;
        }
        if (!showAtField(std::current_exception())) {
            outcome = solvane::failureMessage(lcAddProfile(), "Saving a profile", std::current_exception(),
                                              tr("The profile could not be saved."));
        }
    }
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (!outcome.isEmpty()) {
        showMessage(outcome);
    }
    if (saved) {
        router()->back();
    }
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
    const QVariantMap problems = inputErrors(testOnly);
    setFieldErrors(problems);
    if (!problems.isEmpty()) {
        co_return;
    }
    if (editing() && !testOnly) {
        co_await saveEdit();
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
            ProfileChanges headers;
            if (!m_userAgent.trimmed().isEmpty()) {
                headers.userAgent = m_userAgent.trimmed();
            }
            if (!m_referrer.trimmed().isEmpty()) {
                headers.referrer = m_referrer.trimmed();
            }
            const IptvProfileModel profile =
                co_await profiles->create(m_name.trimmed(), type(), m_makeDefault, source(), headers);
            created = true;
            createdUuid = profile.uuid;
            outcome = tr("Profile added — importing your playlist in the background.");
        }
    } catch (const ApiFailure&) {
        // The service's own sentence says what was wrong with the source, under its field
        // when it names one.
        if (self && !showAtField(std::current_exception())) {
            outcome = solvane::errorText(lcAddProfile(), "Adding a profile", std::current_exception());
        }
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
    if (!outcome.isEmpty()) {
        showMessage(outcome);
    }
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
