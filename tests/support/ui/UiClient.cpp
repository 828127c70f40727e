#include "UiClient.h"

#include "FakeService.h"
#include "TestHelpers.h"

#include "app/Launcher.h"
#include "lib/core/database/SecureStore.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/style/ThemeController.h"

#include <QDebug>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace solvane::test {

void scriptStartUp(FakeService& fake) {
    fake.on("POST", "/devices/register",
            FakeResponse::ok(QJsonObject{{"device_uuid", "dev"}, {"device_token", "dev-token"}}));
    fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
    fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
}

UiClient::UiClient() = default;

UiClient::~UiClient() {
    close();
}

bool UiClient::open(const QTemporaryDir& dir, const FakeService& fake, const Open& how) {
    close();
    ContainerOptions options;
    options.databasePath = dir.filePath(QStringLiteral("solvane.sqlite"));
    options.apiBaseUrl = fake.baseUrl();
    options.keyStore = TokenProtector::KeyStore::FileOnly;
    options.themeAnimationMs = 0;
    if (how.tweak) {
        how.tweak(options);
    }
    m_container = std::make_unique<ServiceContainer>(options);
    ServiceContainer::setCurrent(m_container.get());
    // A test window is never away: nothing goes to the desktop of whoever runs the tests.
    m_container->desktopNotifierProvider()->setWindowActive([] { return true; });
    if (!how.language.isEmpty()) {
        m_container->localeProvider()->setValue(how.language);
    }
    m_main = std::make_unique<MainWindow>(m_container.get());
    m_window = m_main->load();
    if (!m_window) {
        return false;
    }
    m_window->resize(how.size);
    m_driver = std::make_unique<WindowDriver>(m_window);
    m_container->routerProvider()->go(how.location);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window);
}

void UiClient::close() {
    m_driver.reset();
    m_main.reset();
    m_window = nullptr;
    m_container.reset();
}

Router* UiClient::router() const {
    return m_container->routerProvider();
}

bool UiClient::waitForPage(const QString& location) const {
    Router* r = router();
    if (!spinUntil([&] { return r->location() == location; }, 15000)) {
        qWarning() << "still on" << r->location() << "instead of" << location;
        return false;
    }
    // Let the page's transition end before touching it.
    return m_driver->waitForStillStack();
}

void UiClient::shoot(const QString& name) const {
    m_driver->shootVariants(name, [this](const QString& style, const QString& language) {
        m_container->themeControllerProvider()->chooseTheme(style);
        m_container->localeProvider()->setValue(language);
    });
}

} // namespace solvane::test
