#pragma once

// The real client window against the scripted FakeService, as every window test opens it: its
// container over a database in the test's temporary folder, the file key store, no theme
// animation, the main window shown and exposed at a first location, and a driver for it.

#include "WindowDriver.h"

#include "ui/shell/ServiceContainer.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QQuickWindow;
class QTemporaryDir;

namespace solvane {
class MainWindow;
class Router;
} // namespace solvane

namespace solvane::test {

class FakeService;

// The answers a first start asks the service for: the device registration, the operator's
// configuration, the update check and the first sync.
void scriptStartUp(FakeService& fake);

class UiClient {
public:
    struct Open {
        // Where the router starts.
        QString location = QStringLiteral("/home");
        QSize size{1280, 800};
        // The language set before the window loads; empty keeps the one stored.
        QString language = QStringLiteral("en");
        // Changes the container's options before it is made (a clock, timings).
        std::function<void(ContainerOptions&)> tweak;
    };

    UiClient();
    UiClient(const UiClient&) = delete;
    UiClient& operator=(const UiClient&) = delete;
    ~UiClient();

    // Makes the container current and shows the window; false when the window did not load
    // or was never exposed. Opening again after close() starts over the same database.
    bool open(const QTemporaryDir& dir, const FakeService& fake, const Open& how);
    bool open(const QTemporaryDir& dir, const FakeService& fake) { return open(dir, fake, Open()); }
    // The window goes before the container it shows.
    void close();

    ServiceContainer* container() const { return m_container.get(); }
    MainWindow* main() const { return m_main.get(); }
    QQuickWindow* window() const { return m_window; }
    WindowDriver* driver() const { return m_driver.get(); }
    Router* router() const;

    // Waits until the router is at `location` and the page's transition has ended.
    bool waitForPage(const QString& location) const;

    // With SOLVANE_SHOT_DIR set, the window as it is now as PNG pictures, in every style and
    // language the driver takes.
    void shoot(const QString& name) const;

private:
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<MainWindow> m_main;
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<WindowDriver> m_driver;
};

} // namespace solvane::test
