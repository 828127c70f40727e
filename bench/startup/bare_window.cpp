// The smallest Qt Quick program worth comparing start-up with: one window, one rectangle and
// one text, built and linked like the client, drawn through OpenGL as the client is. Says
// "first frame" on its first swapped frame.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 1280; height: 800; visible: true
            Rectangle { anchors.fill: parent; color: "#101018"
                Text { anchors.centerIn: parent; text: "Bare window"; color: "white"; font.pixelSize: 32 }
            }
        })");
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // Reported from the render thread as the frame is swapped, like the client does.
    std::atomic_bool reported = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&reported] {
            if (!reported.exchange(true)) {
                std::fprintf(stderr, "first frame\n");
                std::fflush(stderr);
            }
        },
        Qt::DirectConnection);
    return app.exec();
}
