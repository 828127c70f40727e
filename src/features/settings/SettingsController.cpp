#include "features/settings/SettingsController.h"

#include "BuildConfig.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/core/util/Async.h"
#include "lib/services/AuthRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ExternalUrl.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/SvTheme.h"
#include "ui/style/ThemeController.h"

#include <QCoreApplication>
#include <QLocale>

namespace solvane {

SettingsController::SettingsController(QObject* parent)
    : SettingsController(ServiceContainer::current(), parent) {}

SettingsController::SettingsController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_updates(container->updatesRepositoryProvider()) {
    connect(theme(), &ThemeController::stateChanged, this, &SettingsController::themeChanged);
    connect(container->localeProvider(), &ObservableString::valueChanged, this,
            &SettingsController::languageChanged);
}

ThemeController* SettingsController::theme() const {
    return container()->themeControllerProvider();
}

void SettingsController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_versionText = QString::fromLatin1(build::version) + QStringLiteral(" (") +
                    QString::fromLatin1(build::buildNumber) + QLatin1Char(')');
    emit versionTextChanged();
    runDetached(this, askSignedIn(), "Asking whether an account is signed in");
}

QString SettingsController::themeSubtitle() const {
    const ThemeControllerState& state = theme()->state();
    if (state.accent) {
        return QCoreApplication::translate("SettingsController", "%1 • %2 • custom accent")
            .arg(state.baseStyle.displayName(), state.baseStyle.displayTagline());
    }
    return state.baseStyle.displayName() + QStringLiteral(" • ") + state.baseStyle.displayTagline();
}

QString SettingsController::signInHint() {
    return QCoreApplication::translate("SettingsController",
                                       "Use QR pairing or the account login screen to sign in.");
}

void SettingsController::retranslate() {
    // The style row's subtitle is composed here.
    emit themeChanged();
}

QColor SettingsController::styleDotColor() const {
    return previewAccent();
}

QColor SettingsController::previewAccent() const {
    const ThemeControllerState& state = theme()->state();
    return state.accent.value_or(state.baseStyle.accent);
}

QString SettingsController::themeKey() const {
    return theme()->themeKey();
}
bool SettingsController::hasAccentOverride() const {
    return theme()->hasAccentOverride();
}
QColor SettingsController::accentOverride() const {
    return theme()->accentOverride();
}

QString SettingsController::language() const {
    const QString chosen = container()->localeProvider()->value();
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return QLocale::system().language() == QLocale::Arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

QString SettingsController::languageLabel() const {
    if (followsSystemLanguage()) {
        return QCoreApplication::translate("SettingsController", "Follow the system");
    }
    return language() == QLatin1String("ar") ? QStringLiteral("العربية") : QStringLiteral("English");
}

bool SettingsController::followsSystemLanguage() const {
    return container()->localeProvider()->value().isEmpty();
}

DesktopNotifier* SettingsController::desktopNotifier() const {
    return container() ? container()->desktopNotifierProvider() : nullptr;
}

QVariantList SettingsController::accentPalette() {
    QVariantList out;
    for (const QColor& colour : accentChoices()) {
        out.append(QVariant::fromValue(colour));
    }
    return out;
}

void SettingsController::openProfiles() {
    router()->push(QStringLiteral("/profiles"));
}
void SettingsController::openLocalMedia() {
    router()->push(QStringLiteral("/local"));
}
void SettingsController::pickTheme() {
    auto* sheet = new DialogRequest(QStringLiteral("stylePicker"));
    sheet->setDetail(QStringLiteral("controller"), QVariant::fromValue<QObject*>(this))
        ->setWords([](DialogRequest* r) {
            r->setTitle(QCoreApplication::translate("SettingsController", "App Style"))
                ->setText(QCoreApplication::translate(
                    "SettingsController", "Five distinct looks — pick one, then choose an accent colour."));
        });
    present(sheet);
}

void SettingsController::pickLanguage() {
    auto* sheet = new DialogRequest(QStringLiteral("languagePicker"));
    sheet->setDetail(QStringLiteral("current"),
                     followsSystemLanguage() ? QString::fromLatin1(systemLanguage) : language());
    connect(sheet, &DialogRequest::actionTriggered, this, [this, sheet](const QString& choice) {
        chooseLanguage(choice);
        sheet->accept();
    });
    present(sheet);
}

void SettingsController::chooseTheme(const QString& key) {
    theme()->chooseTheme(key);
}
void SettingsController::chooseAccent(const QColor& accent) {
    theme()->chooseAccent(accent);
}
void SettingsController::clearAccent() {
    theme()->clearAccent();
}

void SettingsController::chooseLanguage(const QString& language) {
    if (language == QLatin1String(systemLanguage)) {
        // No choice of its own: the system's language, now and at the next start.
        container()->localeProvider()->clear();
        runDetached(this, saveLanguage(QString()), "Saving the language");
        return;
    }
    if (language != QLatin1String("en") && language != QLatin1String("ar")) {
        return;
    }
    container()->localeProvider()->setValue(language);
    runDetached(this, saveLanguage(language), "Saving the language");
}

QCoro::Task<> SettingsController::saveLanguage(QString language) {
    if (language.isEmpty()) {
        co_await container()->databaseProvider()->deleteSetting(QString::fromLatin1(languageSetting));
        co_return;
    }
    co_await container()->databaseProvider()->setSetting(QString::fromLatin1(languageSetting), language);
}

void SettingsController::connectToAnotherDevice() {
    router()->push(QStringLiteral("/pairing"));
}

void SettingsController::approveAnotherDevice() {
    router()->push(QStringLiteral("/pair"));
}

void SettingsController::signInOrOut() {
    runDetached(this, toggleSignIn(), "Signing in or out");
}

QCoro::Task<> SettingsController::askSignedIn() {
    QPointer<SettingsController> self(this);
    const bool signedIn = co_await container()->authRepositoryProvider()->isSignedIn();
    if (self && signedIn != m_signedIn) {
        m_signedIn = signedIn;
        emit signedInChanged();
    }
}

QCoro::Task<> SettingsController::toggleSignIn() {
    if (!m_signedIn) {
        showMessage(signInHint());
        co_return;
    }
    QPointer<SettingsController> self(this);
    co_await container()->authRepositoryProvider()->logout();
    if (self) {
        co_await askSignedIn();
    }
}

void SettingsController::checkForUpdates() {
    runDetached(this, runUpdateCheck(), "Checking for updates");
}

QCoro::Task<> SettingsController::runUpdateCheck() {
    co_await m_updates.checkForUpdate(this);
}

QUrl SettingsController::pageUrl(const QString& path) const {
    // The service lives at "<operator>/api/v2"; its pages sit beside it, at "<operator>/privacy".
    QUrl url = container()->apiBaseUrl();
    QString base = url.path();
    if (base.endsWith(QLatin1String("/api/v2"))) {
        base.chop(7);
    }
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

void SettingsController::openPage(const QString& page) {
    if (page == QLatin1String("privacy") || page == QLatin1String("terms") ||
        page == QLatin1String("support")) {
        openExternalUrl(pageUrl(QLatin1Char('/') + page));
    }
}

} // namespace solvane
