#pragma once

#include "features/updates/UpdateGate.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/SolvaneApp.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvane {

class ThemeController;

// Preferences and links: style and accent, display language, one account on several
// devices (joining another device's account, approving another device), signing out, the
// update check, and the operator's legal and support pages.
class SettingsController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString themeSubtitle READ themeSubtitle NOTIFY themeChanged)
    Q_PROPERTY(QColor styleDotColor READ styleDotColor NOTIFY themeChanged)
    Q_PROPERTY(QColor previewAccent READ previewAccent NOTIFY themeChanged)
    Q_PROPERTY(QString themeKey READ themeKey NOTIFY themeChanged)
    Q_PROPERTY(bool hasAccentOverride READ hasAccentOverride NOTIFY themeChanged)
    Q_PROPERTY(QColor accentOverride READ accentOverride NOTIFY themeChanged)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QVariantList accentPalette READ accentPalette CONSTANT)
    // The "Desktop notifications" row's switch.
    Q_PROPERTY(solvane::DesktopNotifier* desktopNotifier READ desktopNotifier CONSTANT)
public:
    // Kept so that the next start shows the same language.
    static constexpr const char* languageSetting = SolvaneApp::languageSetting;
    // The language sheet's choice of no language of its own.
    static constexpr const char* systemLanguage = "system";
    // The message of the sign-in row while signed out.
    static QString signInHint();

    explicit SettingsController(QObject* parent = nullptr);
    explicit SettingsController(ServiceContainer* container, QObject* parent = nullptr);

    QString versionText() const { return m_versionText; }
    bool signedIn() const { return m_signedIn; }
    QString themeSubtitle() const;
    QColor styleDotColor() const;
    QColor previewAccent() const;
    QString themeKey() const;
    bool hasAccentOverride() const;
    QColor accentOverride() const;
    QString language() const;
    QString languageLabel() const;
    // No language chosen: the system's is shown.
    bool followsSystemLanguage() const;
    static QVariantList accentPalette();
    DesktopNotifier* desktopNotifier() const;

    // Called by the view once shown: the version text and whether an account is signed in.
    Q_INVOKABLE void start();

    Q_INVOKABLE void openProfiles();
    // This device joins the account of another one: it shows a code the other approves.
    Q_INVOKABLE void connectToAnotherDevice();
    // Another device joins this account: the code it shows is typed in here.
    Q_INVOKABLE void approveAnotherDevice();
    Q_INVOKABLE void openLocalMedia();
    // The style picker and the language picker, as sheets.
    Q_INVOKABLE void pickTheme();
    Q_INVOKABLE void pickLanguage();
    Q_INVOKABLE void chooseTheme(const QString& key);
    Q_INVOKABLE void chooseAccent(const QColor& accent);
    Q_INVOKABLE void clearAccent();
    // "en" or "ar": the whole program switches at once, and the choice is kept.
    Q_INVOKABLE void chooseLanguage(const QString& language);
    // Signs out when signed in; otherwise explains how to sign in.
    Q_INVOKABLE void signInOrOut();
    Q_INVOKABLE void checkForUpdates();
    // "privacy", "terms" or "support": the operator's page in the browser.
    Q_INVOKABLE void openPage(const QString& page);

    // The operator's page at `path` ("/privacy"), on the host the program talks to.
    QUrl pageUrl(const QString& path) const;

    // The steps, awaitable for tests.
    QCoro::Task<> askSignedIn();
    QCoro::Task<> toggleSignIn();
    QCoro::Task<> saveLanguage(QString language);
    QCoro::Task<> runUpdateCheck();

protected:
    void retranslate() override;

signals:
    void versionTextChanged();
    void signedInChanged();
    void themeChanged();
    void languageChanged();

private:
    ThemeController* theme() const;

    UpdateGate m_updates;
    QString m_versionText;
    bool m_signedIn = false;
    bool m_started = false;
};

} // namespace solvane
