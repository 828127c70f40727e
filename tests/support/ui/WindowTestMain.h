#pragma once

// The main() of a test that drives the real window: OpenGL, the process set up as the program
// does, then the test class's slots.

#include "app/Launcher.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

namespace solvane::test {

template <typename Test> int runWindowTest(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    solvane::prepareProcess();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace solvane::test
