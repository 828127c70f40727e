/*
 * Provides the QML App singleton as one process-wide object that C++ fills with a theme, strings
 * and text scale. Each setter emits the one shared change signal, so all bindings on those
 * properties are re-evaluated together.
 */
#include "StandInApp.h"

#include "core/localization/AppStrings.h"

#include <QQmlEngine>

namespace solvane::gallery {

StandInApp* StandInApp::instance() {
    static StandInApp* app = new StandInApp();
    return app;
}

// Marked as C++-owned so the QML engine does not delete the static object when it shuts down.
StandInApp* StandInApp::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void StandInApp::setTheme(QObject* theme) {
    m_theme = theme;
    emit changed();
}

void StandInApp::setStrings(QObject* strings) {
    m_strings = strings;
    emit changed();
}

void StandInApp::setTextScale(qreal scale) {
    m_textScale = scale;
    emit changed();
}

QString StandInApp::language() const {
    auto* strings = qobject_cast<AppStrings*>(m_strings);
    return strings ? strings->language() : QStringLiteral("en");
}

bool StandInApp::rightToLeft() const {
    auto* strings = qobject_cast<AppStrings*>(m_strings);
    return strings && strings->isRightToLeft();
}

// Without strings set, a default-constructed AppStrings does the lookup.
QString StandInApp::t(const QString& key) const {
    auto* strings = qobject_cast<AppStrings*>(m_strings);
    return strings ? strings->t(key) : AppStrings().t(key);
}

void StandInApp::showMessage(const QString& text) {
    emit messageRequested(text, 4000);
}

} // namespace solvane::gallery
