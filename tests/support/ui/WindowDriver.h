#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace solvane::test {

// Finds, reads and clicks items of a real window by their objectName, as a person would:
// only visible items count, and clicks land on the item's centre.
class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow* window) : m_window(window) {}

    QQuickWindow* window() const { return m_window; }
    // The first visible item of that name, or null. A dialog or sheet found by its name counts
    // while any of it is on screen (its content item stands for it).
    QQuickItem* find(const QString& name) const;
    // Waits until an item of that name is visible (a dialog or sheet: has finished opening);
    // null when it never is.
    QQuickItem* waitFor(const QString& name, int timeoutMs = 15000) const;
    // Its "text" property, or a marker saying it is not shown.
    QString textOf(const QString& name) const;
    // Clicks the centre of the named item, scrolled into view first; false when it is not shown.
    bool click(const QString& name) const;
    bool click(QQuickItem* item) const;
    // Types plain ASCII text into the focused item.
    void type(const QString& text) const;
    // Waits until the page stack has stopped moving.
    bool waitForStillStack(int timeoutMs = 15000) const;
    // Waits until nothing on screen moves: no page or popup in transition, no image loading, and
    // which items show, where, how large and what they say the same over several frames.
    // Spinners and pulsing placeholders (rotation, opacity) count as still.
    bool waitForStill(int timeoutMs = 15000) const;

    // With SOLVANE_SHOT_DIR set, writes "<name>-<style>-<language>-<W>x<H>.png" at 1280 x 800 and
    // 800 x 600, in a dark and the light style (or those SOLVANE_SHOT_STYLES names), in English and Arabic;
    // `apply(style, language)` switches the program to them. Afterwards midnight, English and the earlier
    // size are back.
    void shootVariants(const QString& name,
                       const std::function<void(const QString& style, const QString& language)>& apply) const;

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace solvane::test
