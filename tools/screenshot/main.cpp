#include "app/Launcher.h"
#include "app/QmlPlugins.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/SvTheme.h"
#include "ui/style/ThemeController.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

int main(int argc, char* argv[]) {
    // The graphics API can only be chosen before the first Qt Quick window sets up its scene
    // graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    solvane::prepareProcess();

    QCommandLineParser cli;
    cli.setApplicationDescription("Writes a PNG of the Solvane window.");
    cli.addHelpOption();
    cli.addOption({"size", "Window size WxH.", "size", "1280x800"});
    // Not "--style": QGuiApplication takes that one for itself.
    cli.addOption({"theme", "midnight, aurora, carbon, ocean or crystal.", "theme", "midnight"});
    cli.addOption({"accent", "Accent colour override (#RRGGBB).", "accent"});
    cli.addOption({"lang", "en or ar.", "lang", "en"});
    cli.addOption({"route", "Location to show.", "route", "/"});
    cli.addOption({"api", "Service base address (…/api/v2).", "api"});
    cli.addOption({"data", "Folder for the database (default: a temporary one).", "data"});
    cli.addOption({"wait", "Milliseconds to wait before the grab.", "ms", "1500"});
    cli.addOption({"out", "PNG file to write.", "file", "shot.png"});
    cli.process(app);

    QTemporaryDir tmp;
    solvane::ContainerOptions options;
    const QString dataDir = cli.isSet("data") ? cli.value("data") : tmp.path();
    options.databasePath = dataDir + "/solvane.sqlite";
    options.keyStore = solvane::TokenProtector::KeyStore::FileOnly;
    // With no theme animation, the grab cannot catch colours halfway through a change.
    options.themeAnimationMs = 0;
    if (cli.isSet("api")) {
        options.apiBaseUrl = QUrl(cli.value("api"));
    }

    // Stays 1 unless the grab timer runs; then it is 0 for a saved file and 2 for a failed save.
    int code = 1;
    {
        solvane::ServiceContainer container(options);
        solvane::ServiceContainer::setCurrent(&container);
        container.localeProvider()->setValue(cli.value("lang"));
        solvane::ThemeController* theme = container.themeControllerProvider();
        {
            // The inner scope destroys the window before the container it points to.
            solvane::MainWindow main(&container);
            QQuickWindow* window = main.load();
            if (!window) {
                return 1;
            }
            const QStringList size = cli.value("size").split('x');
            // Lifts the window's own minimum first, so that a smaller requested size is not held
            // back by it.
            window->setMinimumSize(QSize(1, 1));
            window->resize(size.value(0).toInt(), size.value(1).toInt());
            window->setPosition(0, 0);
            container.routerProvider()->go(cli.value("route"));
            window->show();
            // Apply the style once the stored choice has loaded, so it is not overwritten.
            QTimer::singleShot(300, [&] {
                theme->chooseTheme(cli.value("theme"));
                if (cli.isSet("accent")) {
                    theme->chooseAccent(QColor(cli.value("accent")));
                }
            });
            // Counted from the same start as the 300 ms timer above, so the wait has to be longer
            // than that for the theme to show; the default leaves about 1200 ms to settle.
            QTimer::singleShot(cli.value("wait").toInt(), [&] {
                const QImage image = window->grabWindow();
                code = image.save(cli.value("out")) ? 0 : 2;
                app.quit();
            });
            app.exec();
        }
    }
    return code;
}
