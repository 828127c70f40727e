#include "features/profiles/AddProfileController.h"

#include "features/profiles/ProfileListModel.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Async.h"
#include "lib/services/GuideStatus.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

#include <QCoro/QCoroTimer>

Q_LOGGING_CATEGORY(lcAddProfile, "solvane.profiles")

namespace solvane {

namespace {
// The form on screen now, which a dropped playlist goes into.
QPointer<AddProfileController>& openForm() {
    static QPointer<AddProfileController> form;
    return form;
}
} // namespace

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
    const QString file = options.value(QStringLiteral("file")).toString();
    if (!file.isEmpty()) {
        choosePlaylistFile(QUrl::fromLocalFile(file));
    }
    const QString lost = options.value(QStringLiteral("lostFile")).toString();
    if (!lost.isEmpty()) {
        setFieldErrors(
            {{QStringLiteral("m3uFile"),
              tr("The file is no longer at %1. Choose it again.").arg(QDir::toNativeSeparators(lost))}});
    }
    openForm() = this;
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
            m_guideUrls = p.guideUrls.join(QLatin1Char(' '));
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
            {QStringLiteral("file"), QStringLiteral("m3uFile")},
            {QStringLiteral("guide_urls"), QStringLiteral("guideUrls")},
        };
        if (f.status() == 413 && usesFile()) {
            // The service's limit, said by its HTTP layer in its own words.
            setFieldErrors({{QStringLiteral("m3uFile"), tr("The file is larger than the service accepts.")}});
            return true;
        }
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
            errors.insert(m_tab == XtreamTab ? QStringLiteral("serverUrl")
                          : usesFile()       ? QStringLiteral("m3uFile")
                                             : QStringLiteral("m3uUrl"),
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
    if (m_tab == XtreamTab) {
        return QStringLiteral("xtream");
    }
    return usesFile() ? QStringLiteral("m3u_file") : QStringLiteral("m3u_url");
}

bool AddProfileController::usesFile() const {
    return m_tab == M3uTab &&
           (!m_filePath.isEmpty() || (editing() && m_original.type == QLatin1String("m3u_file")));
}

QString AddProfileController::playlistFileName() const {
    if (!m_filePath.isEmpty()) {
        return QFileInfo(m_filePath).fileName();
    }
    return editing() && m_original.file ? m_original.file->name : QString();
}

QString AddProfileController::guideSummary() const {
    return editing() && m_loaded ? GuideStatus::summary(m_original) : QString();
}

QStringList AddProfileController::guideDetails() const {
    return editing() && m_loaded ? GuideStatus::details(m_original) : QStringList();
}

bool AddProfileController::isPlaylistFile(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    QString name = url.fileName().toLower();
    if (name.endsWith(QLatin1String(".gz"))) {
        name.chop(3);
    }
    return name.endsWith(QLatin1String(".m3u")) || name.endsWith(QLatin1String(".m3u8"));
}

void AddProfileController::choosePlaylistFile(const QUrl& url) {
    if (!url.isLocalFile()) {
        return;
    }
    if (editing() && m_loaded && m_original.type != QLatin1String("m3u_file")) {
        showMessage(tr("This profile reads its playlist from an address; add a new profile for the file."));
        return;
    }
    m_filePath = url.toLocalFile();
    setTab(M3uTab);
    QVariantMap errors = m_fieldErrors;
    errors.remove(QStringLiteral("m3uFile"));
    errors.remove(QStringLiteral("m3uUrl"));
    setFieldErrors(errors);
    emit inputsChanged();
}

void AddProfileController::clearPlaylistFile() {
    if (!m_filePath.isEmpty()) {
        m_filePath.clear();
        emit inputsChanged();
    }
}

bool AddProfileController::openDroppedPlaylist(ServiceContainer* container, const QUrl& url) {
    if (!isPlaylistFile(url)) {
        return false;
    }
    AddProfileController* form = openForm();
    if (form && (!form->editing() || form->usesFile())) {
        form->choosePlaylistFile(url);
        return true;
    }
    Router* router = container->routerProvider();
    const bool firstRun = router->location() == QLatin1String("/welcome");
    router->push(QStringLiteral("/profiles/add"), QVariantMap{{QStringLiteral("tab"), QStringLiteral("m3u")},
                                                              {QStringLiteral("file"), url.toLocalFile()},
                                                              {QStringLiteral("firstRun"), firstRun}});
    return true;
}

QString AddProfileController::saveLabel() const {
    return m_saving ? tr("Saving…") : tr("Save & Import");
}

void AddProfileController::retranslate() {
    emit savingChanged(); // the save button's label
    emit modeChanged();   // what the guide sources gave, in words made on read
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
    } else if (!usesFile() && m_m3uUrl.trimmed().isEmpty()) {
        errors.insert(QStringLiteral("m3uUrl"), tr("Please enter an M3U URL."));
    }
    for (const QString& address : guideUrlList()) {
        const QUrl url(address);
        const QString scheme = url.scheme().toLower();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
            errors.insert(QStringLiteral("guideUrls"),
                          tr("Each guide address must start with http:// or https://."));
            break;
        }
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
    for (const char* field : {"name", "serverUrl", "username", "password", "m3uUrl", "m3uFile", "userAgent",
                              "referrer", "guideUrls"}) {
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
    } else if (!usesFile() && m_m3uUrl.trimmed() != m_original.m3uUrl) {
        c.source.m3uUrl = m_m3uUrl.trimmed();
    }
    if (guideUrlList() != m_original.guideUrls) {
        c.guideUrls = guideUrlList();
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
    ProfileChanges c = changes();
    setSaving(true);
    QString outcome;
    bool saved = false;
    LocalPlaylistFile sent;
    try {
        if (usesFile() && !m_filePath.isEmpty()) {
            const std::optional<QString> fileId = co_await sendFile(&sent);
            if (!self) {
                co_return;
            }
            if (!fileId) {
                setSaving(false);
                co_return;
            }
            c.source.fileId = *fileId;
        }
        const bool newSource = c.source.serverUrl || c.source.username || c.source.password ||
                               c.source.m3uUrl || c.source.fileId;
        co_await container()->profilesRepositoryProvider()->update(m_editUuid, c);
        saved = true;
        if (c.source.fileId) {
            co_await rememberPlaylistFile(container()->databaseProvider(), m_editUuid, sent);
        }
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
    } else if (!usesFile()) {
        source.m3uUrl = m_m3uUrl.trimmed();
    }
    return source;
}

QStringList AddProfileController::guideUrlList() const {
    QStringList out;
    for (const QString& line :
         m_guideUrls.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!out.contains(line)) {
            out.append(line);
        }
    }
    return out;
}

QCoro::Task<std::optional<QString>> AddProfileController::sendFile(LocalPlaylistFile* sent) {
    QPointer<AddProfileController> self(this);
    const QString path = m_filePath;
    LocalPlaylistFile file;
    try {
        file = co_await inspectPlaylistFile(path, true);
    } catch (const PlaylistFileError& e) {
        if (self) {
            setFieldErrors({{QStringLiteral("m3uFile"), e.message()}});
        }
        co_return std::nullopt;
    }
    if (!self) {
        co_return std::nullopt;
    }
    // Sent to the service, which checks that it is a playlist (a refusal says why, under the
    // file's field, through the caller's handling of service failures).
    const UploadedPlaylist uploaded = co_await container()->profilesRepositoryProvider()->uploadPlaylist(
        file.data, QFileInfo(path).fileName());
    file.data.clear();
    *sent = file;
    co_return uploaded.fileId;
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
    LocalPlaylistFile sentFile;
    try {
        ProfileSource chosen = source();
        QJsonObject verdict{{QStringLiteral("valid"), true}};
        if (usesFile()) {
            // The service checks the file when it takes it.
            const std::optional<QString> fileId = co_await sendFile(&sentFile);
            if (!self) {
                co_return;
            }
            if (!fileId) {
                setSaving(false);
                co_return;
            }
            chosen.fileId = *fileId;
        } else {
            verdict = co_await profiles->validate(type(), chosen);
        }
        if (!self) {
            co_return;
        }
        if (verdict.value(QStringLiteral("valid")) != QJsonValue(true)) {
            outcome = tr("Source validation failed.");
        } else if (testOnly) {
            outcome = usesFile() ? tr("The file is a playlist the service can import.")
                                 : tr("Connection successful.");
        } else {
            // The inputs are read again: they may have changed while the service answered.
            ProfileChanges headers;
            if (!m_userAgent.trimmed().isEmpty()) {
                headers.userAgent = m_userAgent.trimmed();
            }
            if (!m_referrer.trimmed().isEmpty()) {
                headers.referrer = m_referrer.trimmed();
            }
            if (!guideUrlList().isEmpty()) {
                headers.guideUrls = guideUrlList();
            }
            const IptvProfileModel profile =
                co_await profiles->create(m_name.trimmed(), type(), m_makeDefault, chosen, headers);
            created = true;
            createdUuid = profile.uuid;
            if (chosen.fileId && !createdUuid.isEmpty()) {
                co_await rememberPlaylistFile(container()->databaseProvider(), createdUuid, sentFile);
            }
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
