#include "app/Launcher.h"

#include "app/Features.h"
#include "ui/controls/CachingNetworkFactory.h"
#include "ui/controls/KeyboardNavigation.h"
#include "ui/shell/PlatformFacilities.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/IconTheme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>

#include <clocale>

namespace solvane {

void prepareProcess() {
    QGuiApplication::setApplicationName(QStringLiteral("solvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Solvane"));
    // libmpv refuses to start under locales with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    // The views import QtQuick.Controls.Basic by name rather than QtQuick.Controls: the
    // generic module chooses its style while the program starts, going through the imports
    // of every style it knows, which cost a tenth of the time to the first frame. (Overlay, which
    // only the generic module brings along, comes from QtQuick.Templates.) The style is set
    // here too, for anything that still imports the generic module.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Icons go by their freedesktop names: from the desktop's theme, else from Breeze.
    useIconTheme();
    initialisePlatformFacilities();
    // Enter on buttons and focus rings, in every window from the first.
    KeyboardNavigation::instance();
    registerFeatures();
}

MainWindow::MainWindow(ServiceContainer* container)
    : m_container(container), m_app(std::make_unique<SolvaneApp>(container)),
      m_imageCache(std::make_unique<CachingNetworkFactory>()),
      m_engine(std::make_unique<QQmlApplicationEngine>()) {
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setNetworkAccessManagerFactory(m_imageCache.get());
}

MainWindow::~MainWindow() {
    // The window and its QML go before the objects they bind to.
    m_engine.reset();
}

QQuickWindow* MainWindow::load() {
    m_engine->load(QUrl(QStringLiteral("qrc:/Solvane/App/qml/Main.qml")));
    if (m_engine->rootObjects().isEmpty()) {
        return nullptr;
    }
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (!m_window) {
        return nullptr;
    }
    // Nothing of an earlier run's maximised or full-screen state is carried over.
    m_window->setVisibility(QWindow::Hidden);
    m_window->setMinimumSize(QSize(960, 600));
    m_window->resize(1280, 800);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    m_window->setTitle(QStringLiteral("Solvane"));
    m_app->followScreenOf(m_window);
    return m_window;
}

} // namespace solvane
