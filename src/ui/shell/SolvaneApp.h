#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QtQml/qqmlregistration.h>
#include <functional>

#include <QCoro/QCoroTask>

#include "lib/core/localization/AppStrings.h"
#include "ui/style/ThemeData.h"

class QQmlEngine;
class QJSEngine;
class QScreen;
class QWindow;

namespace solvane {

class ObservableString;
class Router;
class ServiceContainer;

// The root object that QML sees as the singleton `App`: the effective style, the strings
// of the chosen language, text scale, layout direction, the route table, the active
// profile, and the one channel for transient messages.
class SolvaneApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(solvane::ThemeData* theme READ theme CONSTANT)
    Q_PROPERTY(solvane::AppStrings* strings READ strings NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(solvane::Router* router READ router CONSTANT)
    Q_PROPERTY(QObject* activeProfile READ activeProfile CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    // The display language chosen in the settings, kept for the next start ("en", "ar").
    static constexpr const char* languageSetting = "app_language";

    explicit SolvaneApp(ServiceContainer* container, QObject* parent = nullptr);
    ~SolvaneApp() override;

    static SolvaneApp* instance();
    static SolvaneApp* create(QQmlEngine*, QJSEngine*);

    // The system text scale is shown between 0.9 and 1.2.
    static qreal clampTextScale(qreal systemScale);
    // The scale the desktop asks for: its logical DPI against the 96 DPI baseline.
    static qreal systemTextScale();

    ThemeData* theme() const;
    AppStrings* strings() const;
    QString language() const { return m_language; }
    bool rightToLeft() const;
    qreal textScale() const { return m_textScale; }
    Router* router() const;
    QObject* activeProfile() const;
    QString title() const { return QStringLiteral("Solvane"); }

    // Sets the chosen display language ("en", "ar"), or follows the system with "".
    Q_INVOKABLE void setLanguage(const QString& language);
    Q_INVOKABLE QString t(const QString& key) const;
    // Files dropped on the window: the first that something can open is opened. Returns
    // whether one was.
    Q_INVOKABLE bool openDroppedUrls(const QList<QUrl>& urls);
    // What opens a dropped file (the local media feature sets it at start-up).
    static void setDropHandler(std::function<bool(const QUrl&)> handler);
    // Another feature's, asked before that one (playlists go to the profile form).
    static void addDropHandler(std::function<bool(const QUrl&)> handler);

    // Shows a transient message bar for a few seconds.
    Q_INVOKABLE void showMessage(const QString& text);

    void setTextScale(qreal systemScale);
    // The text scale follows the screen `window` is on: its DPI now, when it changes, and
    // the new screen's when the window moves to another one.
    void followScreenOf(QWindow* window);
    ServiceContainer* container() const { return m_container; }

signals:
    void languageChanged();
    void textScaleChanged();
    void messageRequested(const QString& text, int durationMs);

private:
    void applyLanguage();
    QCoro::Task<> loadSavedLanguage();
    void followScreen(QScreen* screen);

    ServiceContainer* m_container;
    ThemeData* m_theme = nullptr;
    AppStrings* m_strings = nullptr;
    QString m_language;
    qreal m_textScale = 1.0;
    QMetaObject::Connection m_windowScreen;
    QMetaObject::Connection m_screenDpi;
};

} // namespace solvane
