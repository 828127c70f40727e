#include "ui/shell/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWindow, "solvane.window")

namespace solvane {

namespace {

// A frame counts as on a screen while this much of it shows there: enough to grab its title
// bar and move it back.
constexpr int kVisibleEnough = 120;

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

QRect centred(QSize size, const QRect& area) {
    size = size.boundedTo(area.size());
    return QRect(area.topLeft() +
                     QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

QRect withMinimum(QRect frame, const QSize& minimum) {
    frame.setSize(frame.size().expandedTo(minimum));
    return frame;
}

} // namespace

QRect placedFrame(const std::optional<QRect>& saved, const QList<QRect>& screens, const QRect& fallback,
                  const QSize& preferred, const QSize& minimum) {
    if (!saved || !saved->isValid()) {
        return withMinimum(centred(preferred, fallback), minimum);
    }
    const QRect frame = withMinimum(*saved, minimum);
    const QRect* best = nullptr;
    qint64 most = 0;
    for (const QRect& screen : screens) {
        const qint64 shared = overlap(frame, screen);
        if (shared > most) {
            most = shared;
            best = &screen;
        }
    }
    if (!best) {
        return withMinimum(centred(frame.size(), fallback), minimum);
    }
    // A window put partly past an edge on purpose stays there, as long as enough of it shows.
    const QRect shown = frame.intersected(*best);
    const bool fits = frame.width() <= best->width() && frame.height() <= best->height();
    if (fits && shown.width() >= std::min(kVisibleEnough, frame.width()) &&
        shown.height() >= std::min(kVisibleEnough, frame.height())) {
        return frame;
    }
    // Shrunk to the screen, then moved the least that brings it all inside.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(best->size()));
    fitted.moveLeft(std::clamp(fitted.left(), best->left(), best->right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), best->top(), best->bottom() - fitted.height() + 1));
    return withMinimum(fitted, minimum);
}

WindowPlacement::WindowPlacement(QString file, QObject* parent) : QObject(parent), m_file(std::move(file)) {}

WindowPlacement::~WindowPlacement() {
    if (m_tracking) {
        saveNow();
    }
}

QString WindowPlacement::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/window.ini");
}

std::optional<SavedPlacement> WindowPlacement::load() const {
    QSettings settings(m_file, QSettings::IniFormat);
    const QRect normal = settings.value(QStringLiteral("window/normal")).toRect();
    if (!normal.isValid()) {
        return std::nullopt;
    }
    return SavedPlacement{normal, settings.value(QStringLiteral("window/maximised"), false).toBool()};
}

void WindowPlacement::save(const SavedPlacement& placement) const {
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/normal"), placement.normal);
    settings.setValue(QStringLiteral("window/maximised"), placement.maximised);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcWindow) << "could not keep the window's place in" << m_file;
    }
}

void WindowPlacement::saveNow() const {
    if (m_current.normal.isValid()) {
        save(m_current);
    }
}

void WindowPlacement::track(QWindow* window, const QSize& preferred) {
    m_window = window;
    const std::optional<SavedPlacement> saved = load();
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect fallback = primary ? primary->availableGeometry() : QRect(QPoint(0, 0), preferred);
    const QRect frame = placedFrame(saved ? std::optional<QRect>(saved->normal) : std::nullopt, screens,
                                    fallback, preferred, window->minimumSize());
    window->setGeometry(frame);
    m_current = {frame, saved && saved->maximised};
    if (m_current.maximised) {
        window->setWindowStates(Qt::WindowMaximized);
    }
    m_tracking = true;
    connect(window, &QWindow::xChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::yChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::widthChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::heightChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::follow);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::saveNow);
}

void WindowPlacement::follow() {
    if (!m_window || !m_window->isVisible()) {
        return;
    }
    const Qt::WindowStates states = m_window->windowStates();
    if (states & (Qt::WindowMinimized | Qt::WindowFullScreen)) {
        // Neither is carried over; whether it was maximised below stays as it was.
        return;
    }
    m_current.maximised = states.testFlag(Qt::WindowMaximized);
    if (!m_current.maximised) {
        m_current.normal = m_window->geometry();
    }
}

} // namespace solvane
