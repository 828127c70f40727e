#include "ui/controls/KeyboardNavigation.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace solvane {

Q_LOGGING_CATEGORY(lcKeyboard, "solvane.keyboard")

namespace {

bool isTextInput(const QQuickItem* item) {
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool hasActivate(const QQuickItem* item) {
    return item->metaObject()->indexOfMethod("activate()") >= 0;
}

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Enter, Return or Space alone: the keys that press what has the focus. Shift, Ctrl and Alt
// with them mean something else (a new line, a shortcut).
bool isActivationKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
    return others == Qt::NoModifier &&
           (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

// A focusable control Tab can reach: shown, enabled and in the tab chain.
bool takesTabFocus(const QQuickItem* item) {
    return item && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
}

} // namespace

KeyboardNavigation::KeyboardNavigation() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

KeyboardNavigation* KeyboardNavigation::instance() {
    // Lives as long as the application; QML shares it and never deletes it.
    static KeyboardNavigation* navigation = [] {
        auto* made = new KeyboardNavigation();
        QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
        return made;
    }();
    return navigation;
}

KeyboardNavigation* KeyboardNavigation::create(QQmlEngine*, QJSEngine*) {
    return instance();
}

void KeyboardNavigation::setNavigating(bool navigating) {
    if (m_navigating == navigating) {
        return;
    }
    m_navigating = navigating;
    emit navigatingChanged();
}

QQuickItem* KeyboardNavigation::firstIn(QQuickItem* container) const {
    if (!container) {
        return nullptr;
    }
    QQuickItem* next = container->nextItemInFocusChain(true);
    return next && next != container && container->isAncestorOf(next) ? next : nullptr;
}

void KeyboardNavigation::restoreFocus(QQuickItem* item) {
    if (!item) {
        return;
    }
    QTimer::singleShot(0, this, [item = QPointer<QQuickItem>(item)] {
        if (item && item->window() && item->isVisible() && item->isEnabled()) {
            item->forceActiveFocus(Qt::OtherFocusReason);
        }
    });
}

QQuickItem* KeyboardNavigation::focusedIn(QQuickItem* item) const {
    return item && item->window() ? item->window()->activeFocusItem() : nullptr;
}

bool KeyboardNavigation::focus(QQuickItem* item) {
    if (!item || !item->isVisible() || !item->isEnabled()) {
        return false;
    }
    setNavigating(true);
    item->forceActiveFocus(Qt::TabFocusReason);
    return item->hasActiveFocus();
}

bool KeyboardNavigation::step(QQuickItem* container, int step) {
    if (!container || !container->window()) {
        return false;
    }
    QQuickItem* from = container->window()->activeFocusItem();
    if (!from || !container->isAncestorOf(from)) {
        return focus(firstIn(container));
    }
    const bool forward = step >= 0;
    // The chain goes through the scopes that hold the focused control (a list view holding its
    // current card); going back into one of them would land where the focus already is.
    QQuickItem* candidate = from;
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = candidate->nextItemInFocusChain(forward);
        if (!candidate || candidate == from || !container->isAncestorOf(candidate)) {
            return false;
        }
        if (!candidate->isAncestorOf(from) && takesTabFocus(candidate)) {
            return focus(candidate);
        }
    }
    return false;
}

bool KeyboardNavigation::windowKey(QQuickWindow* window, QKeyEvent* key) {
    if (key->type() == QEvent::KeyPress && isNavigationKey(key->key())) {
        setNavigating(true);
    }
    const bool release = key->type() == QEvent::KeyRelease;
    if (release && m_pressed && key->key() != Qt::Key_Space && isActivationKey(key)) {
        if (!key->isAutoRepeat()) {
            QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(m_pressed.data(), &space);
            m_pressed.clear();
        }
        return true;
    }
    if (key->type() != QEvent::KeyPress || !isActivationKey(key)) {
        return false;
    }
    QQuickItem* target = window->activeFocusItem();
    if (!target || !target->isEnabled() || isTextInput(target)) {
        return false;
    }
    const bool space = key->key() == Qt::Key_Space;
    if (target->inherits("QQuickAbstractButton")) {
        if (space) {
            return false;
        }
        if (!key->isAutoRepeat()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(target, &press);
            m_pressed = target;
        }
        return true;
    }
    if (hasActivate(target)) {
        if (!key->isAutoRepeat()) {
            qCDebug(lcKeyboard) << "activating" << target;
            QMetaObject::invokeMethod(target, "activate");
        }
        return true;
    }
    return false;
}

void KeyboardNavigation::scrollIntoView(QQuickItem* item) {
    const qreal margin = 16;
    for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        // A list or grid view keeps its current item in view by itself.
        if (!ancestor->inherits("QQuickFlickable") || ancestor->inherits("QQuickItemView")) {
            continue;
        }
        const QRectF shown = item->mapRectToItem(ancestor, item->boundingRect());
        const auto follow = [&](const char* position, const char* origin, const char* extent, qreal start,
                                qreal end, qreal size) {
            const qreal content = ancestor->property(extent).toReal();
            if (content <= size) {
                return;
            }
            const qreal now = ancestor->property(position).toReal();
            qreal wanted = now;
            if (start < 0) {
                wanted = now + start - margin;
            } else if (end > size) {
                wanted = now + std::min(end - size + margin, start - margin);
            }
            const qreal low = ancestor->property(origin).toReal();
            wanted = std::clamp(wanted, low, low + content - size);
            if (!qFuzzyCompare(wanted, now)) {
                ancestor->setProperty(position, wanted);
            }
        };
        follow("contentY", "originY", "contentHeight", shown.top(), shown.bottom(), ancestor->height());
        follow("contentX", "originX", "contentWidth", shown.left(), shown.right(), ancestor->width());
    }
}

void KeyboardNavigation::enterView(QQuickItem* view) {
    static const char followed[] = "_keyboardFollowsCurrent";
    if (!view->property(followed).toBool()) {
        view->setProperty(followed, true);
        connect(view, SIGNAL(currentItemChanged()), this, SLOT(followCurrent()));
        // A view that took the focus before its rows arrived hands it on when they do.
        connect(view, SIGNAL(countChanged()), this, SLOT(followCurrent()));
    }
    later(view);
}

void KeyboardNavigation::followCurrent() {
    if (auto* view = qobject_cast<QQuickItem*>(sender())) {
        later(view);
    }
}

void KeyboardNavigation::later(QQuickItem* view) {
    // Never inside the change that called: focus moved while the window delivers a focus
    // change, or while a view takes its items apart, leaves the window's focus chain pointing
    // at items that are gone.
    QTimer::singleShot(0, this, [this, view = QPointer<QQuickItem>(view)] {
        if (view) {
            followView(view);
        }
    });
}

void KeyboardNavigation::followView(QQuickItem* view) {
    if (!view->hasActiveFocus()) {
        return;
    }
    if (view->property("currentIndex").toInt() < 0 && view->property("count").toInt() > 0) {
        view->setProperty("currentIndex", 0);
    }
    auto* current = view->property("currentItem").value<QQuickItem*>();
    if (current && !current->hasActiveFocus()) {
        current->forceActiveFocus(Qt::OtherFocusReason);
    }
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Key events reach the window first, then each item in turn: act once, at the window.
        if (auto* window = qobject_cast<QQuickWindow*>(watched)) {
            return windowKey(window, static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (watched->isWindowType()) {
            setNavigating(false);
        }
        break;
    case QEvent::FocusIn:
        if (auto* item = qobject_cast<QQuickItem*>(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason) {
                setNavigating(true);
            } else if (reason == Qt::MouseFocusReason) {
                setNavigating(false);
            }
            if (item->inherits("QQuickItemView")) {
                enterView(item);
            } else if (m_navigating) {
                scrollIntoView(item);
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

ArrowKeysAttached::ArrowKeysAttached(QObject* parent) : QObject(parent) {
    if (auto* item = qobject_cast<QQuickItem*>(parent)) {
        item->installEventFilter(this);
    }
}

void ArrowKeysAttached::setOrientation(int orientation) {
    if (m_orientation == orientation) {
        return;
    }
    m_orientation = orientation;
    emit orientationChanged();
}

bool ArrowKeysAttached::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != parent()) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    int step = 0;
    if (m_orientation == Qt::Vertical) {
        step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
    } else if (m_orientation == Qt::Horizontal) {
        // Tab order is reading order: in a right-to-left layout the right arrow goes back.
        const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        const int right = mirrored ? -1 : 1;
        step = key->key() == Qt::Key_Right ? right : key->key() == Qt::Key_Left ? -right : 0;
    }
    if (step == 0) {
        return false;
    }
    // At the row's end the key goes on to whatever holds the row (a column of rows).
    if (KeyboardNavigation::instance()->step(qobject_cast<QQuickItem*>(parent()), step)) {
        return true;
    }
    key->ignore();
    return false;
}

} // namespace solvane
