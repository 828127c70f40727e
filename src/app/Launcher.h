#pragma once

#include <memory>

class QGuiApplication;
class QQmlApplicationEngine;
class QQuickWindow;

namespace solvane {

class CachingNetworkFactory;
class ServiceContainer;
class SolvaneApp;

// Process set-up shared by the program and the tools that show its window.
void prepareProcess();

// The loaded main window with the engine and image cache that back it.
class MainWindow {
public:
    explicit MainWindow(ServiceContainer* container);
    ~MainWindow();
    // Loads the root QML, prepares the window (normal, 1280 x 800, centred, at least
    // 960 x 600) and returns it, hidden. Null when the QML failed to load.
    QQuickWindow* load();
    QQuickWindow* window() const { return m_window; }
    SolvaneApp* app() const { return m_app.get(); }

private:
    ServiceContainer* m_container;
    std::unique_ptr<SolvaneApp> m_app;
    std::unique_ptr<CachingNetworkFactory> m_imageCache;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};

} // namespace solvane
