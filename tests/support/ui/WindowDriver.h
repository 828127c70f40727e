#pragma once

#include <QPointer>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace solvane::test {

// Finds, reads and clicks items of a real window by their objectName, as a person would:
// only visible items count, and clicks land on the item's centre.
class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow* window) : m_window(window) {}

    QQuickWindow* window() const { return m_window; }
    // The first visible item of that name, or null.
    QQuickItem* find(const QString& name) const;
    // Waits until an item of that name is visible; null when it never is.
    QQuickItem* waitFor(const QString& name, int timeoutMs = 15000) const;
    // Its "text" property, or a marker saying it is not shown.
    QString textOf(const QString& name) const;
    // Clicks the centre of the named item; false when it is not shown.
    bool click(const QString& name) const;
    bool click(QQuickItem* item) const;
    // Types plain ASCII text into the focused item.
    void type(const QString& text) const;
    // Waits until the page stack has stopped moving.
    bool waitForStillStack(int timeoutMs = 15000) const;

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace solvane::test
