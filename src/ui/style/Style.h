#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "lib/core/localization/AppStrings.h"
#include "ui/style/ThemeData.h"

class QQmlEngine;
class QJSEngine;

namespace solvane {

// The strings object as QML sees it (its class lives below the QML layers).
struct AppStringsForeign {
    Q_GADGET
    QML_FOREIGN(solvane::AppStrings)
    QML_ANONYMOUS
};

// What the shared views read of the program's look: the effective theme, the strings of
// the chosen language, the text scale and the reading direction. The shell keeps it up to
// date; the gallery and the view tests fill it themselves. The shared views import only
// this module, never the shell's `App`, so the layers stay one-way.
class Style : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(solvane::ThemeData* theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(solvane::AppStrings* strings READ strings NOTIFY stringsChanged)
    Q_PROPERTY(QString language READ language NOTIFY stringsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY stringsChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
public:
    static Style* instance();
    static Style* create(QQmlEngine*, QJSEngine*);

    void setTheme(ThemeData* theme);
    void setStrings(AppStrings* strings);
    void setTextScale(qreal scale);

    ThemeData* theme() const { return m_theme; }
    AppStrings* strings() const { return m_strings; }
    QString language() const;
    bool rightToLeft() const;
    qreal textScale() const { return m_textScale; }

    Q_INVOKABLE QString t(const QString& key) const;

signals:
    void themeChanged();
    void stringsChanged();
    void textScaleChanged();

private:
    Style() = default;

    QPointer<ThemeData> m_theme;
    QPointer<AppStrings> m_strings;
    qreal m_textScale = 1.0;
};

} // namespace solvane
