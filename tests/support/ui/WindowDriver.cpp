#include "WindowDriver.h"

#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace solvane::test {

namespace {
QQuickItem* findIn(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findIn(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// A popup (dialog, sheet) is no item of the tree: its content item stands for it. `settled`:
// only once it has finished rising; otherwise as long as any of it is on screen.
QQuickItem* findPopup(QObject* root, const QString& name, bool settled) {
    const QList<QObject*> named = root->findChildren<QObject*>(name);
    for (QObject* object : named) {
        if (object->inherits("QQuickPopup") && object->property(settled ? "opened" : "visible").toBool()) {
            return object->property("contentItem").value<QQuickItem*>();
        }
    }
    return nullptr;
}

// What stays the same on a still screen, appended to `out`; `moving` is set by anything that
// says it is on its way (a transition, an image still loading).
void describeScene(QQuickItem* item, QByteArray& out, bool& moving) {
    if (!item->isVisible()) {
        return;
    }
    const quintptr id = quintptr(item);
    const qreal place[] = {item->x(), item->y(), item->width(), item->height(),
                           item->opacity() > 0 ? 1.0 : 0.0};
    out.append(reinterpret_cast<const char*>(&id), sizeof id);
    out.append(reinterpret_cast<const char*>(place), sizeof place);
    const QVariant text = item->property("text");
    if (text.isValid()) {
        out.append(text.toString().toUtf8());
    }
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2 /* Image.Loading */) {
        moving = true;
    }
    if (item->inherits("QQuickStackView") && item->property("busy").toBool()) {
        moving = true;
    }
    if (item->inherits("QQuickPopupItem")) {
        const QObject* popup = item->parent();
        if (popup && popup->property("visible").toBool() && !popup->property("opened").toBool()) {
            moving = true;
        }
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        describeScene(child, out, moving);
    }
}

QQuickItem* findAny(QQuickWindow* window, const QString& name, bool settled) {
    if (!window) {
        return nullptr;
    }
    if (QQuickItem* item = findIn(window->contentItem(), name)) {
        return item;
    }
    if (QQuickItem* item = findPopup(window, name, settled)) {
        return item;
    }
    return findPopup(window->contentItem(), name, settled);
}
} // namespace

QQuickItem* WindowDriver::find(const QString& name) const {
    return findAny(m_window, name, false);
}

QQuickItem* WindowDriver::waitFor(const QString& name, int timeoutMs) const {
    QQuickItem* item = nullptr;
    spinUntil([&] { return (item = findAny(m_window, name, true)) != nullptr; }, timeoutMs);
    return item;
}

QString WindowDriver::textOf(const QString& name) const {
    QQuickItem* item = waitFor(name);
    // The marker makes a failed comparison name the missing item.
    return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
}

namespace {
// Scrolls every list or flickable the item sits in until its centre is in view, as a person
// would before tapping it.
void scrollIntoView(QQuickItem* item) {
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable")) {
            continue;
        }
        auto* content = parent->property("contentItem").value<QQuickItem*>();
        if (!content) {
            continue;
        }
        const qreal centre = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
        const qreal top = parent->property("contentY").toReal();
        if (centre >= top && centre <= top + parent->height()) {
            continue;
        }
        const qreal first = parent->property("originY").toReal() - parent->property("topMargin").toReal();
        const qreal last = parent->property("originY").toReal() + parent->property("contentHeight").toReal() +
                           parent->property("bottomMargin").toReal() - parent->height();
        parent->setProperty("contentY",
                            std::clamp(centre - parent->height() / 2, first, std::max(first, last)));
    }
}
} // namespace

bool WindowDriver::click(QQuickItem* item) const {
    if (!item || !m_window) {
        return false;
    }
    scrollIntoView(item);
    // A screen still settling (rows that answered empty folding away, images arriving) moves
    // what is under a point between the press and the release, as it would under a user's
    // finger. Click where the item has stayed for a few frames, as a user would.
    QPointer<QQuickItem> target(item);
    const auto centreOf = [&] {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    };
    QPointF centre = centreOf();
    QElapsedTimer settling;
    settling.start();
    for (int still = 0; still < 3 && settling.elapsed() < 10000 && target;) {
        QTest::qWait(16);
        if (!target) {
            break;
        }
        const QPointF now = centreOf();
        still = now == centre ? still + 1 : 0;
        centre = now;
    }
    if (!target) {
        return false;
    }
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool WindowDriver::click(const QString& name) const {
    // The item found may be rebuilt while the screen settles: then click its successor.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (click(waitFor(name))) {
            return true;
        }
    }
    return false;
}

void WindowDriver::type(const QString& text) const {
    for (const QChar c : text) {
        const QString s(c);
        // The event carries only text, with no key code, and goes to whatever has focus in the
        // window, so the field has to be focused first.
        QTest::sendKeyEvent(QTest::Press, m_window, Qt::Key_unknown, s, {});
        QTest::sendKeyEvent(QTest::Release, m_window, Qt::Key_unknown, s, {});
    }
}

bool WindowDriver::waitForStillStack(int timeoutMs) const {
    QQuickItem* stack = find(QStringLiteral("pageStack"));
    // A missing stack gives false at once; only the end of its transition is waited for.
    return stack && spinUntil([&] { return !stack->property("busy").toBool(); }, timeoutMs);
}

bool WindowDriver::waitForStill(int timeoutMs) const {
    if (!m_window) {
        return false;
    }
    // Samples a frame or more apart: three alike in a row is a screen at rest.
    QByteArray last;
    int alike = 0;
    QElapsedTimer timer;
    timer.start();
    while (alike < 3) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(50);
        QByteArray now;
        bool moving = false;
        describeScene(m_window->contentItem(), now, moving);
        alike = !moving && now == last ? alike + 1 : 0;
        last = now;
    }
    return true;
}

void WindowDriver::shootVariants(const QString& name,
                                 const std::function<void(const QString&, const QString&)>& apply) const {
    const QString dir = qEnvironmentVariable("SOLVANE_SHOT_DIR");
    if (dir.isEmpty() || !m_window) {
        return;
    }
    const QSize size = m_window->size();
    m_window->setMinimumSize(QSize(1, 1));
    // SOLVANE_SHOT_STYLES="aurora carbon ocean" shoots other styles instead.
    QStringList styles = qEnvironmentVariable("SOLVANE_SHOT_STYLES").split(u' ', Qt::SkipEmptyParts);
    if (styles.isEmpty()) {
        styles = {QStringLiteral("midnight"), QStringLiteral("crystal")};
    }
    for (const QSize shot : {QSize(1280, 800), QSize(800, 600)}) {
        for (const QString& style : std::as_const(styles)) {
            for (const char* language : {"en", "ar"}) {
                m_window->resize(shot);
                apply(style, QString::fromLatin1(language));
                waitForStill(); // layout, images and any opening transition; a picture either way
                m_window->grabWindow().save(QStringLiteral("%1/%2-%3-%4-%5x%6.png")
                                                .arg(dir, name, style, QLatin1String(language))
                                                .arg(shot.width())
                                                .arg(shot.height()));
            }
        }
    }
    apply(QStringLiteral("midnight"), QStringLiteral("en"));
    m_window->resize(size);
    // The test goes on with the window as it was.
    spinUntil([&] { return m_window && m_window->size() == size; });
    waitForStill();
}

} // namespace solvane::test
