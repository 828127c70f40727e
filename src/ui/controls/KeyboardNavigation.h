#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QEvent;
class QJSEngine;
class QKeyEvent;
class QQmlEngine;
class QQuickWindow;

namespace solvane {

// How the keyboard moves through every window of the program, in one place:
//  - `navigating`: whether the last thing that moved the focus was the keyboard (Tab, the
//    arrows, a shortcut) rather than the pointer; focus rings show only then, so a click never
//    leaves a ring behind and hover and focus never look alike;
//  - Enter and Return press the focused button as Space does (Qt Quick's buttons take only
//    Space), and activate a focused item that is no button but has an `activate()` function
//    (a card or a grid's cell);
//  - a list or grid view that takes the focus hands it to its current item (the first, when
//    none is), and the focus follows the current item as the arrows move it;
//  - a control that takes the focus by the keyboard inside a scrolled page (a Flickable) is
//    scrolled into view.
// It filters the application's events from the moment it is first asked for.
class KeyboardNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool navigating READ navigating NOTIFY navigatingChanged)
public:
    static KeyboardNavigation* instance();
    static KeyboardNavigation* create(QQmlEngine*, QJSEngine*);

    bool navigating() const { return m_navigating; }

    // Moves the focus to the next (`step` 1) or previous (-1) control inside `container` in
    // the order Tab takes; false when there is none that way (the focus stays).
    Q_INVOKABLE bool step(QQuickItem* container, int step);
    // Gives `item` the focus as the keyboard would (its ring shows); false when it cannot take it.
    Q_INVOKABLE bool focus(QQuickItem* item);
    // The first control Tab reaches inside `container`, or null.
    Q_INVOKABLE QQuickItem* firstIn(QQuickItem* container) const;
    // Gives `item` the focus back once the events under way are done (a closing popup is taken
    // apart first: focus given inside its closing leaves the window's focus chain broken),
    // unless it has gone or is hidden by then.
    Q_INVOKABLE void restoreFocus(QQuickItem* item);
    // What has the focus in the window `item` is shown in, or null.
    Q_INVOKABLE QQuickItem* focusedIn(QQuickItem* item) const;

signals:
    void navigatingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void followCurrent();

private:
    KeyboardNavigation();
    void enterView(QQuickItem* view);
    void followView(QQuickItem* view);
    void later(QQuickItem* view);
    void setNavigating(bool navigating);
    bool windowKey(QQuickWindow* window, QKeyEvent* key);
    void scrollIntoView(QQuickItem* item);

    bool m_navigating = false;
    // The button an Enter press went to, until the key is let go.
    QPointer<QQuickItem> m_pressed;
};

// Arrow keys inside a row or a column of controls (a side rail, a row of cards that is no
// list view): `ArrowKeys.orientation: Qt.Horizontal` moves to the control before or after
// in reading order, so in Arabic the right arrow goes back. Keys the focused control uses
// itself (a list view's own arrows) never reach it.
class ArrowKeysAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    QML_ANONYMOUS
public:
    explicit ArrowKeysAttached(QObject* parent);

    int orientation() const { return m_orientation; }
    void setOrientation(int orientation);

signals:
    void orientationChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_orientation = 0;
};

class ArrowKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ArrowKeys is an attached property")
    QML_ATTACHED(ArrowKeysAttached)
public:
    static ArrowKeysAttached* qmlAttachedProperties(QObject* object) { return new ArrowKeysAttached(object); }
};

} // namespace solvane
