#include "PlatformFacilities.h"
#include "Router.h"
#include "ServiceContainer.h"
#include "SolvaneApp.h"
#include "shared/widgets/CachingNetworkFactory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Solvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_PlayerPlugin)

Q_LOGGING_CATEGORY(lcStartup, "solvane.startup")

namespace {

// Normal window, 1280 x 800, centred on the screen under the pointer (else the primary one),
// never smaller than 960 x 600. Nothing of an earlier run's maximised or full-screen state
// is carried over.
void prepareWindow(QQuickWindow* window) {
    window->setVisibility(QWindow::Windowed);
    window->setMinimumSize(QSize(960, 600));
    window->resize(1280, 800);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->setTitle(QStringLiteral("Solvane"));
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // mpv renders through OpenGL into the scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("solvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Solvane"));
    // libmpv refuses to start under locales with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    solvane::initialisePlatformFacilities();

    solvane::ServiceContainer container;
    solvane::ServiceContainer::setCurrent(&container);
    solvane::SolvaneApp root(&container);

    solvane::CachingNetworkFactory imageCache;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&imageCache);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Solvane/App/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        return 1;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&sinceStart, window] {
        static bool first = true;
        if (first) {
            first = false;
            qCInfo(lcStartup) << "first frame after" << sinceStart.elapsed() << "ms";
        }
        Q_UNUSED(window);
    });
    prepareWindow(window);
    container.routerProvider()->go(QStringLiteral("/"));
    window->show();
    window->requestActivate();

    const int code = app.exec();
    // The window goes before the services it shows.
    engine.clearComponentCache();
    return code;
}
