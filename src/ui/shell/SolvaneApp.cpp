#include "ui/shell/SolvaneApp.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/localization/AppStrings.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/Style.h"
#include "ui/style/ThemeController.h"
#include "ui/style/ThemeData.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace solvane {

namespace {
SolvaneApp* g_instance = nullptr;
std::function<bool(const QUrl&)>& dropHandler() {
    static std::function<bool(const QUrl&)> handler;
    return handler;
}
std::vector<std::function<bool(const QUrl&)>>& firstDropHandlers() {
    static std::vector<std::function<bool(const QUrl&)>> handlers;
    return handlers;
}
} // namespace

void SolvaneApp::setDropHandler(std::function<bool(const QUrl&)> handler) {
    dropHandler() = std::move(handler);
}

void SolvaneApp::addDropHandler(std::function<bool(const QUrl&)> handler) {
    firstDropHandlers().push_back(std::move(handler));
}

bool SolvaneApp::openDroppedUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        for (const auto& handler : firstDropHandlers()) {
            if (handler(url)) {
                return true;
            }
        }
        if (dropHandler() && dropHandler()(url)) {
            return true;
        }
    }
    return false;
}

SolvaneApp::SolvaneApp(ServiceContainer* container, QObject* parent)
    : QObject(parent), m_container(container) {
    const ContainerOptions& options = container->options();
    const int animationMs = options.themeAnimationMs >= 0 ? options.themeAnimationMs
                                                          : int(options.timings.themeAnimation.count());
    m_theme = new ThemeData(container->themeControllerProvider(), animationMs, this);
    Style::instance()->setTheme(m_theme);
    connect(container->localeProvider(), &ObservableString::valueChanged, this, &SolvaneApp::applyLanguage);
    applyLanguage();
    runDetached(this, loadSavedLanguage(), "Reading the chosen language");
    setTextScale(systemTextScale());
    g_instance = this;
}

SolvaneApp::~SolvaneApp() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

SolvaneApp* SolvaneApp::instance() {
    return g_instance;
}

SolvaneApp* SolvaneApp::create(QQmlEngine* engine, QJSEngine*) {
    Q_ASSERT(g_instance);
    // Every engine that shows the program re-evaluates its qsTr() bindings when the
    // language changes.
    QObject::connect(Translations::instance(), &Translations::changed, engine, &QQmlEngine::retranslate,
                     Qt::UniqueConnection);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

qreal SolvaneApp::clampTextScale(qreal systemScale) {
    return std::clamp(systemScale, 0.9, 1.2);
}

qreal SolvaneApp::systemTextScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 1.0;
    }
    return screen->logicalDotsPerInch() / 96.0;
}

void SolvaneApp::setTextScale(qreal systemScale) {
    const qreal scale = clampTextScale(systemScale);
    if (!qFuzzyCompare(scale, m_textScale)) {
        m_textScale = scale;
        Style::instance()->setTextScale(scale);
        emit textScaleChanged();
    }
}

void SolvaneApp::followScreenOf(QWindow* window) {
    disconnect(m_windowScreen);
    if (!window) {
        return;
    }
    m_windowScreen = connect(window, &QWindow::screenChanged, this, &SolvaneApp::followScreen);
    followScreen(window->screen());
}

void SolvaneApp::followScreen(QScreen* screen) {
    disconnect(m_screenDpi);
    if (!screen) {
        return;
    }
    m_screenDpi = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                          [this](qreal dpi) { setTextScale(dpi / 96.0); });
    setTextScale(screen->logicalDotsPerInch() / 96.0);
}

ThemeData* SolvaneApp::theme() const {
    return m_theme;
}
AppStrings* SolvaneApp::strings() const {
    return m_strings;
}
Router* SolvaneApp::router() const {
    return m_container->routerProvider();
}
QObject* SolvaneApp::activeProfile() const {
    return m_container->activeProfileProvider();
}
bool SolvaneApp::rightToLeft() const {
    return m_strings && m_strings->isRightToLeft();
}

void SolvaneApp::setLanguage(const QString& language) {
    m_container->localeProvider()->setValue(language);
}

QString SolvaneApp::t(const QString& key) const {
    return m_strings ? m_strings->t(key) : key;
}

void SolvaneApp::showMessage(const QString& text) {
    emit messageRequested(text, int(m_container->options().timings.messageBar.count()));
}

QCoro::Task<> SolvaneApp::loadSavedLanguage() {
    QPointer<SolvaneApp> self(this);
    const std::optional<QString> saved =
        co_await m_container->databaseProvider()->getSetting(QString::fromLatin1(languageSetting));
    // A choice made while the value was read wins over the stored one.
    if (self && saved && !saved->isEmpty() && !m_container->localeProvider()->isSet()) {
        m_container->localeProvider()->setValue(*saved);
    }
}

void SolvaneApp::applyLanguage() {
    const QString chosen = m_container->localeProvider()->value();
    const QString language = AppStrings::resolveLanguage(
        chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen), QLocale::system());
    if (m_strings && language == m_language) {
        return;
    }
    AppStrings* previous = m_strings;
    m_language = language;
    m_strings = new AppStrings(QLocale(language), this);
    Style::instance()->setStrings(m_strings);
    QGuiApplication::setLayoutDirection(m_strings->isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // The direction and the string table first, then the translated texts. A page that
    // outlives the change and holds rows of its own (live TV) also mirrors on the
    // application's direction itself: Qt 6.4's layouts skip a direction change that arrives
    // while a layout for new texts is pending.
    emit languageChanged();
    Translations::instance()->use(language);
    if (previous) {
        previous->deleteLater();
    }
}

} // namespace solvane
