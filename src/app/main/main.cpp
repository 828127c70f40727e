#include "Launcher.h"
#include "Router.h"
#include "ServiceContainer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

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
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&sinceStart, window] {
                qCInfo(lcStartup) << "first frame after" << sinceStart.elapsed() << "ms";
                QObject::disconnect(window, &QQuickWindow::frameSwapped, nullptr, nullptr);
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
