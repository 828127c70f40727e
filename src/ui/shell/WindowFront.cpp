#include "ui/shell/WindowFront.h"

#include <QGuiApplication>
#include <QWindow>

namespace solvane {

void bringToFront(QWindow* window) {
    if (!window) {
        return;
    }
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

QWindow* mainWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->transientParent()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace solvane
