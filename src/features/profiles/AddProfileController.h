#pragma once

#include "lib/services/PlaylistFile.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/ScreenController.h"

#include <QtQml/qqmlregistration.h>

namespace solvane {

// A new IPTV source: an Xtream Codes account, an M3U playlist URL or an M3U file on disk
// (picked in the file dialog or dropped on the window; sent to the service, which keeps it). "Test
// connection" has the service validate it; "Save & Import" validates and then creates the profile, after
// which the screen closes. The inputs of the tab not shown keep their text but are not sent.
// Opened for the first profile (from the welcome screen), the screen stays while the import
// runs, showing how far it got, and then opens home on the new profile. Opened on a profile
// ({"edit": uuid}) it edits that one: only what changed is sent, a password left empty stays.
// What is wrong with an input is said under its field (fieldErrors, by property name).
// The guide addresses (one per line) replace the ones the source names; the form says what
// each guide source gave last time.
class AddProfileController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString type READ type NOTIFY tabChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputsChanged)
    Q_PROPERTY(QString serverUrl MEMBER m_serverUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY inputsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY inputsChanged)
    Q_PROPERTY(QString m3uUrl MEMBER m_m3uUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString userAgent MEMBER m_userAgent NOTIFY inputsChanged)
    Q_PROPERTY(QString referrer MEMBER m_referrer NOTIFY inputsChanged)
    Q_PROPERTY(QString guideUrls MEMBER m_guideUrls NOTIFY inputsChanged)
    Q_PROPERTY(bool usesFile READ usesFile NOTIFY inputsChanged)
    Q_PROPERTY(QString playlistFileName READ playlistFileName NOTIFY inputsChanged)
    // A file on this computer was chosen (not only the one the service keeps).
    Q_PROPERTY(bool fileChosen READ fileChosen NOTIFY inputsChanged)
    Q_PROPERTY(QString guideSummary READ guideSummary NOTIFY modeChanged)
    Q_PROPERTY(QStringList guideDetails READ guideDetails NOTIFY modeChanged)
    Q_PROPERTY(bool makeDefault READ makeDefault WRITE setMakeDefault NOTIFY inputsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY modeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY modeChanged)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY savingChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
public:
    enum Tab { XtreamTab = 0, M3uTab = 1 };

    explicit AddProfileController(QObject* parent = nullptr);
    explicit AddProfileController(ServiceContainer* container, QObject* parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    QString type() const;
    bool saving() const { return m_saving; }
    QString saveLabel() const;

    void setName(const QString& v) { m_name = v; }
    void setServerUrl(const QString& v) { m_serverUrl = v; }
    void setUsername(const QString& v) { m_username = v; }
    void setPassword(const QString& v) { m_password = v; }
    void setM3uUrl(const QString& v) { m_m3uUrl = v; }
    void setUserAgent(const QString& v) { m_userAgent = v; }
    void setReferrer(const QString& v) { m_referrer = v; }
    void setGuideUrls(const QString& v) { m_guideUrls = v; }
    // The M3U tab sends a file: one was chosen, or the edited profile is a file profile.
    bool usesFile() const;
    QString playlistFileName() const;
    QString playlistFilePath() const { return m_filePath; }
    bool fileChosen() const { return !m_filePath.isEmpty(); }
    QString guideSummary() const;
    QStringList guideDetails() const;
    bool makeDefault() const { return m_makeDefault; }
    void setMakeDefault(bool v);
    bool editing() const { return !m_editUuid.isEmpty(); }
    // Editing: the profile has been read and the form holds its values.
    bool loaded() const { return m_loaded; }
    QVariantMap fieldErrors() const { return m_fieldErrors; }

    QString progressText() const { return m_progressText; }
    bool firstRun() const { return m_firstRun; }

    // What the page was opened with: {"tab": "m3u"} opens the M3U tab, {"firstRun": true} says
    // the new profile is the user's first.
    Q_INVOKABLE void begin(const QVariant& extra);

    // A file from the dialog or a drop (a local file address); shows the M3U tab.
    Q_INVOKABLE void choosePlaylistFile(const QUrl& url);
    Q_INVOKABLE void clearPlaylistFile();
    // Whether a dropped address is a playlist file (.m3u, .m3u8, and those gzipped).
    static bool isPlaylistFile(const QUrl& url);
    // A playlist dropped on the window: into the add or edit form that is open (when it
    // can take a file), else into a new add form.
    static bool openDroppedPlaylist(ServiceContainer* container, const QUrl& url);

    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void save();

    // The save procedure; `testOnly` validates without creating. Awaitable for tests.
    QCoro::Task<> submit(bool testOnly);

    // What is sent for the current tab: trimmed addresses and user name, the password as typed.
    ProfileSource source() const;
    // The guide addresses typed, one per line, trimmed, without blanks and repeats.
    QStringList guideUrlList() const;
    // Why the inputs cannot be sent, by field ("name", "serverUrl", "username", "password",
    // "m3uUrl", "userAgent", "referrer"); empty when they can. `testOnly`: a test needs the
    // password even when editing.
    QVariantMap inputErrors(bool testOnly = false) const;
    // The first of them, or empty.
    QString inputProblem() const;
    // What an edit sends: the members that differ from the profile as it was read.
    ProfileChanges changes() const;

    // Reads the profile to edit, or whether a default exists (the switch then starts off).
    QCoro::Task<> load();

signals:
    void tabChanged();
    void inputsChanged();
    void savingChanged();
    void progressChanged();
    void modeChanged();
    void fieldErrorsChanged();

protected:
    void retranslate() override;

private:
    void setSaving(bool saving);
    void setProgressText(const QString& text);
    void setFieldErrors(const QVariantMap& errors);
    // Puts a refusal of the service under the field it names; false when it names none.
    bool showAtField(const std::exception_ptr& error);
    QCoro::Task<> saveEdit();
    // Reads the chosen file and sends it; its id, or nothing when it was refused (said under
    // the file's field). The local file is what was read.
    QCoro::Task<std::optional<QString>> sendFile(LocalPlaylistFile* sent);
    // Waits for the first profile's import to end, then opens home on it.
    QCoro::Task<> followImport(QString uuid);

    int m_tab = XtreamTab;
    QString m_name;
    QString m_serverUrl;
    QString m_username;
    QString m_password;
    QString m_m3uUrl;
    QString m_userAgent;
    QString m_referrer;
    QString m_guideUrls;
    QString m_filePath;
    bool m_makeDefault = true;
    bool m_defaultChosen = false;
    QString m_editUuid;
    bool m_loaded = false;
    IptvProfileModel m_original;
    QVariantMap m_fieldErrors;
    bool m_saving = false;
    bool m_firstRun = false;
    QString m_progressText;
};

} // namespace solvane
