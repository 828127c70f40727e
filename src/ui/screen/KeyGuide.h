#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvane {

class DialogRequest;

// The window's own keys, in one place: the sheet F1 or "?" opens (what the keys do on the
// screen shown, then everywhere) and the search field Ctrl+F and "/" go to.
class KeyGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The arrow keys as the sheet names them, for a screen's own lines.
    Q_PROPERTY(QString arrows READ arrows CONSTANT)
    Q_PROPERTY(QString leftRight READ leftRight CONSTANT)
    Q_PROPERTY(QString upDown READ upDown CONSTANT)
public:
    using QObject::QObject;

    // {keys, action} rows of the keys that work on every screen, in the display language;
    // the search keys only where the screen has a search field.
    static QVariantList commonRows(bool withSearch);

    static QString arrows() { return QStringLiteral("← → ↑ ↓"); }
    static QString leftRight() { return QStringLiteral("← →"); }
    static QString upDown() { return QStringLiteral("↑ ↓"); }

    // The keys sheet for a screen: its own rows ({keys, action}, already in the display
    // language) first, then the common ones. Shown by KeysSheet.qml, it goes when closed.
    Q_INVOKABLE solvane::DialogRequest* sheet(const QVariantList& screenRows, bool withSearch) const;
    // The search field shown on `page` (a SearchField, or any item saying `screenSearch: true`),
    // the first in the item tree; null when it has none on screen.
    Q_INVOKABLE QQuickItem* searchIn(QQuickItem* page) const;
};

} // namespace solvane
