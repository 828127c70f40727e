#include "ui/style/Style.h"

#include "lib/core/localization/AppStrings.h"

#include <QQmlEngine>

namespace solvane {

Style* Style::instance() {
    static Style* style = new Style();
    return style;
}

Style* Style::create(QQmlEngine*, QJSEngine*) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Style::setTheme(ThemeData* theme) {
    if (m_theme != theme) {
        m_theme = theme;
        emit themeChanged();
    }
}

void Style::setStrings(AppStrings* strings) {
    if (m_strings != strings) {
        m_strings = strings;
        emit stringsChanged();
    }
}

void Style::setTextScale(qreal scale) {
    if (!qFuzzyCompare(scale, m_textScale)) {
        m_textScale = scale;
        emit textScaleChanged();
    }
}

QString Style::language() const {
    auto* strings = m_strings.data();
    return strings ? strings->language() : QStringLiteral("en");
}

bool Style::rightToLeft() const {
    auto* strings = m_strings.data();
    return strings && strings->isRightToLeft();
}

QString Style::t(const QString& key) const {
    auto* strings = m_strings.data();
    return strings ? strings->t(key) : AppStrings().t(key);
}

} // namespace solvane
