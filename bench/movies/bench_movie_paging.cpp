// Prints what appending a page of 50 movies costs at page 1 and at page 200, with the movies
// tab's poster grid (CatalogueView and MovieCard, eight columns) scrolled to the end after each
// page, and the process's peak memory once 10,000 movies are loaded. Posters point at a closed
// loopback port, so each tile shows its placeholder after a failed load, as on a slow network.
//
// With --scroll, 2,000 movies whose posters are real 600x900 JPEGs served on loopback are
// scrolled from top to bottom at a steady pace, twice: once with the posters, once with the
// placeholders only (the same grid without images), and the frame intervals of both runs are
// printed side by side, so what the posters cost (download, decode at the shown size, the disk
// cache) shows as a ratio on a machine whose absolute figures move with its load.
// Figures only; nothing here passes or fails.

#include "app/Launcher.h"
#include "app/QmlPlugins.h"
#include "ui/controls/CachingNetworkFactory.h"
#include "ui/screen/browse/RecordListModel.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"

#include "common/PageTiming.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace solvane;

namespace {
QList<MovieModel> page(int number, const QString& posterBase = QStringLiteral("http://127.0.0.1:9")) {
    QList<MovieModel> items;
    for (int i = 0; i < bench::pageSize; ++i) {
        MovieModel m;
        m.externalId = QString::number(number * bench::pageSize + i);
        m.title = QStringLiteral("Movie %1").arg(number * bench::pageSize + i);
        m.year = 1990 + i % 30;
        m.rating = 5.0 + (i % 50) / 10.0;
        if (!posterBase.isEmpty()) {
            m.poster = QStringLiteral("%1/poster%2.jpg").arg(posterBase).arg(number * bench::pageSize + i);
        }
        items.append(m);
    }
    return items;
}

// A full-size poster as panels serve them: 600x900, a gradient and some shapes so that it
// does not compress to nothing.
QByteArray posterJpeg() {
    QImage image(600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 900);
    gradient.setColorAt(0, QColor(30, 60, 140));
    gradient.setColorAt(1, QColor(200, 90, 40));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 180, 220));
        painter.drawEllipse(QPoint((i * 97) % 600, (i * 131) % 900), 20 + i % 60, 30 + i % 45);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Answers every request with the same poster; one request per connection.
class PosterServer : public QTcpServer {
public:
    PosterServer() : m_body(posterJpeg()) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    ++m_served;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nCache-Control: max-age=86400\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int served() const { return m_served; }
    qsizetype posterBytes() const { return m_body.size(); }

private:
    QByteArray m_body;
    int m_served = 0;
};

struct FrameFigures {
    int frames = 0;
    double median = 0, p95 = 0, p99 = 0, worst = 0;
    int over50 = 0;
};

// Scrolls `grid` from its top to its end by `step` pixels every 16 ms, and returns the
// intervals between the window's swapped frames while it does.
FrameFigures scrollThrough(QQuickWindow& window, QQuickItem* grid, qreal step) {
    QMutex mutex;
    std::vector<qint64> swaps;
    QElapsedTimer clock;
    clock.start();
    const auto connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            QMutexLocker lock(&mutex);
            swaps.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    bench::settle();
    const qreal end = grid->property("contentHeight").toReal() - grid->height();
    QTimer tick;
    tick.setInterval(16);
    QObject::connect(&tick, &QTimer::timeout, grid, [&] {
        const qreal y = grid->property("contentY").toReal() + step;
        grid->setProperty("contentY", std::min(y, end));
        if (y >= end) {
            tick.stop();
        }
    });
    {
        QMutexLocker lock(&mutex);
        swaps.clear();
    }
    tick.start();
    while (tick.isActive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QObject::disconnect(connection);
    QMutexLocker lock(&mutex);
    std::vector<double> gaps;
    for (size_t i = 1; i < swaps.size(); ++i) {
        gaps.push_back((swaps[i] - swaps[i - 1]) / 1e6);
    }
    FrameFigures f;
    f.frames = int(swaps.size());
    if (gaps.empty()) {
        return f;
    }
    std::sort(gaps.begin(), gaps.end());
    auto at = [&](double q) { return gaps[std::min(gaps.size() - 1, size_t(q * gaps.size()))]; };
    f.median = at(0.5);
    f.p95 = at(0.95);
    f.p99 = at(0.99);
    f.worst = gaps.back();
    f.over50 = int(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50.0; }));
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const bool scroll = app.arguments().contains(QStringLiteral("--scroll"));
    prepareProcess();
    QTemporaryDir dir;
    // Posters go through the program's own disk cache, in a folder of this run.
    CachingNetworkFactory imageCache(dir.filePath(QStringLiteral("images")));
    ContainerOptions options;
    options.databasePath = dir.filePath(QStringLiteral("solvane.sqlite"));
    options.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/v2"));
    options.keyStore = TokenProtector::KeyStore::FileOnly;
    ServiceContainer container(options);
    ServiceContainer::setCurrent(&container);
    // Fills the style the cards read their colours from, as the program's window does.
    SolvaneApp shell(&container);

    RecordListModel<MovieModel> model;
    model.setFavoritePredicate([](const QString& ref) { return ref.endsWith(QLatin1Char('7')); });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&imageCache);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Solvane.Controls\nimport Solvane.Screen\n"
        "CatalogueView { width: 1388; height: 800; columns: 8\n"
        "  cellHeight: (Math.floor(1376 / 8) - 12) * 1.5 + 64\n"
        "  delegate: Item { id: cell; required property string title; required property string poster\n"
        "    required property var year; required property var rating; required property bool favorite\n"
        "    width: GridView.view.cellWidth; height: GridView.view.cellHeight\n"
        "    MovieCard { width: cell.width - 12; height: cell.height - 12; title: cell.title;\n"
        "      poster: cell.poster; year: cell.year; rating: cell.rating; favorite: cell.favorite } } }",
        QUrl(QStringLiteral("qrc:/bench/MovieGrid.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QVariantMap initial;
    initial.insert(QStringLiteral("records"), QVariant::fromValue(static_cast<QObject*>(&model)));
    auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(initial));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1388, 800);
    view->setParentItem(window.contentItem());
    window.show();
    auto* grid = view->property("grid").value<QQuickItem*>();

    if (scroll) {
        PosterServer posters;
        if (!posters.listen(QHostAddress::LocalHost)) {
            std::fprintf(stderr, "cannot listen on loopback\n");
            return 1;
        }
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(posters.serverPort());
        constexpr int pages = 2000 / bench::pageSize;
        const qreal step = 40; // pixels per 16 ms: about a row of posters every 8 frames
        auto run = [&](const QString& posterBase) {
            model.replace({});
            for (int p = 0; p < pages; ++p) {
                model.append(page(p, posterBase));
            }
            bench::settle();
            return scrollThrough(window, grid, step);
        };
        const FrameFigures placeholders = run(QString());
        const FrameFigures withPosters = run(base);
        const int downloads = posters.served();
        const FrameFigures cached = run(base); // second pass: every poster is in the disk cache
        auto print = [](const char* what, const FrameFigures& f) {
            std::printf("%-28s frames %5d  interval median %5.1f ms  p95 %5.1f  p99 %5.1f  worst %6.1f  "
                        "over 50 ms: %d\n",
                        what, f.frames, f.median, f.p95, f.p99, f.worst, f.over50);
        };
        std::printf(
            "2,000 movies, 8 columns, scrolled top to bottom at %.0f px per 16 ms; posters %lld bytes, "
            "600x900\n",
            step, qlonglong(posters.posterBytes()));
        print("placeholders only", placeholders);
        print("posters, first pass", withPosters);
        print("posters, from the cache", cached);
        std::printf("posters downloaded: first pass %d, second pass %d\n", downloads,
                    posters.served() - downloads);
        std::printf("p99 ratio posters/placeholders: first pass %.2f, cached %.2f\n",
                    withPosters.p99 / std::max(0.1, placeholders.p99),
                    cached.p99 / std::max(0.1, placeholders.p99));
        std::printf("peak memory: %.1f MB\n", bench::peakKb() / 1024.0);
        return 0;
    }

    const std::vector<qint64> costs =
        bench::timePages([](int p) { return page(p); },
                         [&](const QList<MovieModel>& items) {
                             model.append(items);
                             QMetaObject::invokeMethod(grid, "positionViewAtEnd");
                         });
    bench::printPageFigures("movies", model.rowCount(), costs);
    std::printf("peak memory with 10,000 movies: %.1f MB\n", bench::peakKb() / 1024.0);
    // BENCH_SHOT=<file.png> keeps a picture of the top of the grid.
    if (const QString shot = qEnvironmentVariable("BENCH_SHOT"); !shot.isEmpty()) {
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500) {
            QCoreApplication::processEvents();
        }
        window.grabWindow().save(shot);
    }
    return 0;
}
