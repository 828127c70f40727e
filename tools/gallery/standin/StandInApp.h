#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace solvane::gallery {

// What the shared views need of the application's `App` singleton (theme, strings, text
// scale, direction), for the gallery and the view tests, which run without the shell.
// The owner sets the objects before the engine first asks for `App`.
class StandInApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QObject* theme READ theme NOTIFY changed)
    Q_PROPERTY(QObject* strings READ strings NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    static StandInApp* instance();
    static StandInApp* create(QQmlEngine*, QJSEngine*);

    void setTheme(QObject* theme);
    void setStrings(QObject* strings);
    void setTextScale(qreal scale);

    QObject* theme() const { return m_theme; }
    QObject* strings() const { return m_strings; }
    QString language() const;
    bool rightToLeft() const;
    qreal textScale() const { return m_textScale; }
    QString title() const { return QStringLiteral("Solvane"); }

    Q_INVOKABLE QString t(const QString& key) const;
    Q_INVOKABLE void showMessage(const QString& text);

signals:
    void changed();
    void messageRequested(const QString& text, int durationMs);

private:
    StandInApp() = default;

    QPointer<QObject> m_theme;
    QPointer<QObject> m_strings;
    qreal m_textScale = 1.0;
};

} // namespace solvane::gallery
