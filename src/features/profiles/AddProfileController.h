#pragma once

#include "lib/services/ProfilesRepository.h"
#include "ui/screen/ScreenController.h"

#include <QtQml/qqmlregistration.h>

namespace solvane {

// A new IPTV source: an Xtream Codes account or an M3U playlist URL. "Test connection" has
// the service validate it; "Save & Import" validates and then creates the profile, after
// which the screen closes. The inputs of the tab not shown keep their text but are not sent.
// Opened for the first profile (from the welcome screen), the screen stays while the import
// runs, showing how far it got, and then opens home on the new profile.
class AddProfileController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString type READ type NOTIFY tabChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputsChanged)
    Q_PROPERTY(QString serverUrl MEMBER m_serverUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString username MEMBER m_username NOTIFY inputsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY inputsChanged)
    Q_PROPERTY(QString m3uUrl MEMBER m_m3uUrl NOTIFY inputsChanged)
    Q_PROPERTY(bool makeDefault MEMBER m_makeDefault NOTIFY inputsChanged)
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
    void setMakeDefault(bool v) { m_makeDefault = v; }

    QString progressText() const { return m_progressText; }
    bool firstRun() const { return m_firstRun; }

    // What the page was opened with: {"tab": "m3u"} opens the M3U tab, {"firstRun": true} says
    // the new profile is the user's first.
    Q_INVOKABLE void begin(const QVariant& extra);

    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void save();

    // The save procedure; `testOnly` validates without creating. Awaitable for tests.
    QCoro::Task<> submit(bool testOnly);

    // What is sent for the current tab: trimmed addresses and user name, the password as typed.
    ProfileSource source() const;
    // Why the inputs cannot be sent, or empty when they can.
    QString inputProblem() const;

signals:
    void tabChanged();
    void inputsChanged();
    void savingChanged();
    void progressChanged();

protected:
    void retranslate() override;

private:
    void setSaving(bool saving);
    void setProgressText(const QString& text);
    // Waits for the first profile's import to end, then opens home on it.
    QCoro::Task<> followImport(QString uuid);

    int m_tab = XtreamTab;
    QString m_name;
    QString m_serverUrl;
    QString m_username;
    QString m_password;
    QString m_m3uUrl;
    bool m_makeDefault = true;
    bool m_saving = false;
    bool m_firstRun = false;
    QString m_progressText;
};

} // namespace solvane
