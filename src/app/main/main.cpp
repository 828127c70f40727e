#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "app/main/Launcher.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Solvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_PlayerPlugin)

Q_LOGGING_CATEGORY(lcStartup, "solvane.startup")

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // mpv renders through OpenGL into the scene graph; this must precede the application.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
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
            // Frames are announced from the render thread; only the first one is reported.
            auto reported = std::make_shared<bool>(false);
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&sinceStart, reported] {
                if (!*reported) {
                    *reported = true;
                    qCInfo(lcStartup) << "first frame after" << sinceStart.elapsed() << "ms";
                }
            });
            container.routerProvider()->go(QStringLiteral("/"));
            window->show();
            window->requestActivate();
            code = app.exec();
        }
        // Leaving this scope tears the services down in reverse order.
    }
    return code;
}
