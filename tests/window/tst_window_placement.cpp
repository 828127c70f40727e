#include "ui/shell/WindowPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace solvane;

Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
const QRect kLaptop(0, 0, 1366, 728);      // available area, a panel below
const QRect kMonitor(1366, 0, 1920, 1050); // to its right
const QSize kPreferred(1280, 800);
const QSize kMinimum(960, 600);
} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void placedFrame_data() {
        QTest::addColumn<std::optional<QRect>>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QList<QRect> both{kLaptop, kMonitor};
        const QList<QRect> laptop{kLaptop};

        QTest::newRow("first start: preferred size, centred, cut to the screen")
            << std::optional<QRect>() << laptop << QRect(43, 0, 1280, 728);
        QTest::newRow("on the laptop: kept")
            << std::optional(QRect(20, 30, 1000, 650)) << both << QRect(20, 30, 1000, 650);
        QTest::newRow("on the monitor: kept")
            << std::optional(QRect(1500, 100, 1600, 900)) << both << QRect(1500, 100, 1600, 900);
        QTest::newRow("partly past the right edge on purpose: kept")
            << std::optional(QRect(2800, 100, 1000, 700)) << both << QRect(2800, 100, 1000, 700);
        QTest::newRow("monitor unplugged: centred on the laptop")
            << std::optional(QRect(1500, 100, 1200, 700)) << laptop << QRect(83, 14, 1200, 700);
        QTest::newRow("larger than the screen now: shrunk and pulled in")
            << std::optional(QRect(100, 50, 1900, 1000)) << laptop << QRect(0, 0, 1366, 728);
        QTest::newRow("only a sliver shows: pulled inside")
            << std::optional(QRect(-1100, 200, 1150, 700)) << laptop << QRect(0, 28, 1150, 700);
        QTest::newRow("smaller than the minimum: grown to it")
            << std::optional(QRect(10, 10, 400, 300)) << laptop << QRect(10, 10, 960, 600);
    }
    void placedFrame() {
        QFETCH(std::optional<QRect>, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(solvane::placedFrame(saved, screens, kLaptop, kPreferred, kMinimum), expected);
    }

    void savedAndReadBack() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config/solvane/window.ini"));
        WindowPlacement placement(file);
        QCOMPARE(placement.load(), std::nullopt);
        placement.save({QRect(40, 50, 1100, 700), true});
        QCOMPARE(WindowPlacement(file).load(), std::optional(SavedPlacement{QRect(40, 50, 1100, 700), true}));

        // A file written by hand or cut short is no placement, not a window of no size.
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("[window]\nnormal=@Rect(0 0 -5 x)\nmaximised=true\n");
        broken.close();
        QCOMPARE(WindowPlacement(file).load(), std::nullopt);
    }

    // The normal frame survives a maximise: the next start opens maximised, and restoring
    // goes back to the frame from before.
    void followsTheWindow() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("window.ini"));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect normal(screen.topLeft() + QPoint(30, 40), QSize(980, 620));
        WindowPlacement(file).save({normal, false});
        {
            QWindow window;
            window.setMinimumSize(kMinimum);
            WindowPlacement placement(file);
            placement.track(&window, kPreferred);
            QCOMPARE(window.geometry(), normal);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.showMaximized();
            QTRY_VERIFY(placement.current().maximised);
            QCOMPARE(placement.current().normal, normal);
        }
        QCOMPARE(WindowPlacement(file).load(), std::optional(SavedPlacement{normal, true}));
        QWindow again;
        again.setMinimumSize(kMinimum);
        WindowPlacement placement(file);
        placement.track(&again, kPreferred);
        QVERIFY(again.windowStates().testFlag(Qt::WindowMaximized));
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "tst_window_placement.moc"
