#pragma once

class QWindow;

namespace solvane {

// Un-minimises, shows and raises `window`, and asks the desktop to give it the focus: for a
// link handed over by a second launch, a clicked desktop notification, a media widget's Raise.
void bringToFront(QWindow* window);
// The program's own window: the first visible top-level window that belongs to no other.
QWindow* mainWindow();

} // namespace solvane
