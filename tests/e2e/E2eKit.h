#pragma once

// What every end-to-end test sets up: a real solvane-server on loopback, the real client
// window against it, and a profile whose playlist the service has imported. Header only;
// a test includes it and links the launcher, features and UI test support libraries.

#include "app/Launcher.h"
#include "features/player/PlayerController.h"
#include "lib/core/models/IptvProfileModel.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/ThemeController.h"

#include "TestHelpers.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <functional>

#include <memory>
#include <sys/prctl.h>

namespace solvane::test::e2e {

// A port nobody listens on right now.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether a GET of `url` succeeds within two seconds.
inline bool answers(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool finished = spinUntil([reply] { return reply->isFinished(); }, 2000);
    const bool ok = finished && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

// The player page's controller while the player is the page shown, else null.
inline PlayerController* shownPlayer(QQuickWindow* window) {
    auto* stack = window ? window->findChild<QQuickItem*>(QStringLiteral("pageStack")) : nullptr;
    auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    return page ? page->findChild<PlayerController*>() : nullptr;
}

// Every visible item named `name` below `root`, in the order of the item tree (delegates of
// views have no QObject parent, so QObject::findChildren misses them).
inline void collectShown(QQuickItem* root, const QString& name, QList<QQuickItem*>& out) {
    if (!root || !root->isVisible()) {
        return;
    }
    if (root->objectName() == name) {
        out.append(root);
    }
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        collectShown(child, name, out);
    }
}

// solvane-server as a child process on a free loopback port; stopped when this goes.
class Server {
public:
    struct Options {
        QString dataDir;
        // Lets the service import playlists and streams the test serves on loopback, which
        // it refuses by default as private addresses.
        bool allowPrivateSources = false;
    };

    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { stop(); }

    // Starts the service and waits until it answers; false when it never does.
    bool start(const Options& options) {
        const quint16 port = freePort();
        QStringList arguments{"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--data-dir",
                              options.dataDir};
        if (options.allowPrivateSources) {
            arguments << "--allow-private-sources"
                      << "true";
        }
        m_process.setProgram(QStringLiteral(SOLVANE_SERVER_BINARY));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that aborts (a failed assertion in a sanitized build) takes its service with
        // it, or the service would keep the test's output open and ctest would wait on it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start();
        if (!m_process.waitForStarted()) {
            return false;
        }
        m_root = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        return spinUntil([this] { return answers(m_root.resolved(QUrl("/healthz"))); }, 15000);
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // The API base the client talks to.
    QUrl api() const { return m_root.resolved(QUrl("/api/v2")); }

private:
    QProcess m_process;
    QUrl m_root;
};

// The real client: its container (own database, file key store, no theme animation), the
// main window shown at the start location, and a driver for it.
class Client {
public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { stop(); }

    // `folder` holds the client's database; English is the starting language.
    bool start(const QString& folder, const QUrl& api) {
        ContainerOptions options;
        options.databasePath = QDir(folder).filePath("solvane.sqlite");
        options.apiBaseUrl = api;
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.themeAnimationMs = 0;
        m_container = std::make_unique<ServiceContainer>(options);
        ServiceContainer::setCurrent(m_container.get());
        m_container->localeProvider()->setValue("en");
        m_main = std::make_unique<MainWindow>(m_container.get());
        m_window = m_main->load();
        if (!m_window) {
            return false;
        }
        m_driver = std::make_unique<WindowDriver>(m_window);
        m_container->routerProvider()->go("/");
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window);
    }

    // The window goes before the container it shows.
    void stop() {
        m_driver.reset();
        m_main.reset();
        m_window = nullptr;
        m_container.reset();
    }

    ServiceContainer* container() const { return m_container.get(); }
    Router* router() const { return m_container->routerProvider(); }
    QQuickWindow* window() const { return m_window; }
    WindowDriver* driver() const { return m_driver.get(); }

    // Every visible item of that name in the window.
    QList<QQuickItem*> shown(const QString& name) const {
        QList<QQuickItem*> out;
        collectShown(m_window->contentItem(), name, out);
        return out;
    }

    // Waits until the router is at `location`.
    bool at(const QString& location, int timeoutMs = 20000) const {
        return spinUntil([&] { return router()->location() == location; }, timeoutMs);
    }

    // With SOLVANE_SHOT_DIR set, screenshots of the window in every style, language and size.
    void shoot(const QString& name) const {
        m_driver->shootVariants(name, [this](const QString& style, const QString& language) {
            m_container->themeControllerProvider()->chooseTheme(style);
            m_container->localeProvider()->setValue(language);
        });
    }

    // From the welcome screen: the M3U card, its form filled in and saved; the form follows the
    // import and then opens home on the new profile, its transition ended.
    bool addM3uProfileThroughForm(const QString& name, const QString& playlistUrl) const {
        WindowDriver* d = m_driver.get();
        if (!at("/welcome") || !d->waitForStillStack() || !d->click("tileM3u") || !at("/profiles/add") ||
            !d->waitForStillStack() || !d->waitFor("m3uField") || !d->click("nameField")) {
            return false;
        }
        d->type(name);
        if (!d->click("m3uField")) {
            return false;
        }
        d->type(playlistUrl);
        return d->click("saveButton") && at("/home") && d->waitForStillStack();
    }

    // Makes the imported profile `uuid` the active one and shows the home shell, its transition
    // ended.
    bool openHome(const QString& uuid) const {
        m_container->activeProfileProvider()->setValue(uuid);
        router()->go("/home");
        return m_driver->waitForStillStack();
    }

    // Creates an M3U profile through the service directly, for tests about what comes after
    // the form; the device is registered once the welcome screen shows.
    IptvProfileModel createM3uProfile(const QString& name, const QString& playlistUrl) const {
        if (!at("/welcome")) {
            throw std::runtime_error("the welcome screen never showed");
        }
        ProfileSource source;
        source.m3uUrl = playlistUrl;
        return await(m_container->profilesRepositoryProvider()->create(name, "m3u_url", true, source));
    }

    // Waits until the service lists a first profile for which `imported` holds (the import
    // runs in the background); a failed listing counts as not yet.
    bool waitForImport(const std::function<bool(const IptvProfileModel&)>& imported,
                       int timeoutMs = 30000) const {
        ProfilesRepository* profiles = m_container->profilesRepositoryProvider();
        return spinUntil(
            [&] {
                try {
                    const QList<IptvProfileModel> list = await(profiles->list());
                    return !list.isEmpty() && imported(list.first());
                } catch (...) {
                    return false;
                }
            },
            timeoutMs);
    }

private:
    std::unique_ptr<ServiceContainer> m_container;
    std::unique_ptr<MainWindow> m_main;
    QQuickWindow* m_window = nullptr;
    std::unique_ptr<WindowDriver> m_driver;
};

using solvane::test::runWindowTest;

} // namespace solvane::test::e2e
