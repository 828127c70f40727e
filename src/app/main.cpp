#include "app/AppLinks.h"
#include "app/Launcher.h"
#include "app/QmlPlugins.h"
#include "app/SingleInstance.h"
#include "lib/player/LibMpv.h"
#include "lib/player/MpvVideoItem.h"
#include "ui/shell/PlatformFacilities.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/shell/WindowFront.h"
#include "ui/shell/WindowPlacement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <atomic>
#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "solvane.startup")

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // mpv renders through OpenGL into the scene graph; this must precede the application.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    solvane::MpvVideoItem::prepareWindowUpdates();
    QGuiApplication app(argc, argv);

    // One window per user: a launch with a link while Solvane runs hands the link over.
    const QStringList links = app.arguments().mid(1);
    solvane::SingleInstance instance;
    if (solvane::SingleInstance::handOver(links)) {
        return 0;
    }
    if (!instance.listen() && instance.claimedElsewhere()) {
        // Another launch won the claim at the same moment; it listens within moments.
        if (solvane::SingleInstance::handOver(links, 10000, true)) {
            return 0;
        }
        // Two windows on one database would fight over it.
        qCCritical(lcStartup) << "Solvane is already running but does not answer.";
        return 1;
    }

    solvane::prepareProcess();

    int code = 1;
    {
        solvane::ServiceContainer container;
        solvane::ServiceContainer::setCurrent(&container);
        {
            solvane::MainWindow main(&container);
            QQuickWindow* window = main.load();
            if (!window) {
                return 1;
            }
            // Opens where it was last closed, maximised again if it was.
            solvane::WindowPlacement placement(solvane::WindowPlacement::defaultFile());
            placement.track(window, window->size());
            // Frames are announced from the render thread. The first one is logged there, as
            // it is swapped: by then the UI thread is already busy with the first page's
            // start-up work. Once it is up, the media library loads in the background, out of
            // the way of the first frame and mostly before the first playback, and the
            // platform services the first frame does not need are set up.
            auto reported = std::make_shared<std::atomic_bool>(false);
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [&sinceStart, reported, window] {
                    if (reported->exchange(true)) {
                        return;
                    }
                    qCInfo(lcStartup) << "first frame after" << sinceStart.elapsed() << "ms";
                    QMetaObject::invokeMethod(window, [] {
                        solvane::LibMpv::preloadInBackground();
                        solvane::initialiseLaterFacilities();
                    });
                },
                Qt::DirectConnection);
            QUrl operatorUrl = container.apiBaseUrl();
            operatorUrl.setPath(QString());
            solvane::AppLinks appLinks(container.routerProvider(), operatorUrl);
            QObject::connect(&appLinks, &solvane::AppLinks::refused, main.app(), [&main] {
                main.app()->showMessage(
                    QCoreApplication::translate("main", "This link cannot be opened in Solvane."));
            });
            QObject::connect(&instance, &solvane::SingleInstance::activated, window,
                             [window, &appLinks](const QStringList& arguments) {
                                 appLinks.open(arguments);
                                 solvane::bringToFront(window);
                             });
            container.routerProvider()->go(QStringLiteral("/"));
            appLinks.open(links);
            window->show();
            window->requestActivate();
            code = app.exec();
        }
        // Leaving this scope tears the services down in reverse order.
    }
    return code;
}
