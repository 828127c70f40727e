// Prints what appending a page of 50 movies costs at page 1 and at page 200, with the movies
// tab's poster grid (CatalogueView and MovieCard, eight columns) scrolled to the end after each
// page, and the process's peak memory once 10,000 movies are loaded. Posters point at a closed
// loopback port, so each tile shows its placeholder after a failed load, as on a slow network.
// Figures only; nothing here passes or fails.

#include "app/ServiceContainer.h"
#include "app/main/Launcher.h"
#include "shared/screen/browse/RecordListModel.h"

#include "common/PageTiming.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Solvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_PlayerPlugin)

using namespace solvane;

namespace {
QList<MovieModel> page(int number) {
    QList<MovieModel> items;
    for (int i = 0; i < bench::pageSize; ++i) {
        MovieModel m;
        m.externalId = QString::number(number * bench::pageSize + i);
        m.title = QStringLiteral("Movie %1").arg(number * bench::pageSize + i);
        m.year = 1990 + i % 30;
        m.rating = 5.0 + (i % 50) / 10.0;
        m.poster = QStringLiteral("http://127.0.0.1:9/poster%1.jpg").arg(number * bench::pageSize + i);
        items.append(m);
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    prepareProcess();
    QTemporaryDir dir;
    ContainerOptions options;
    options.databasePath = dir.filePath(QStringLiteral("solvane.sqlite"));
    options.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/v2"));
    options.keyStore = TokenProtector::KeyStore::FileOnly;
    ServiceContainer container(options);
    ServiceContainer::setCurrent(&container);

    RecordListModel<MovieModel> model;
    model.setFavoritePredicate([](const QString& ref) { return ref.endsWith(QLatin1Char('7')); });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Solvane.Features\nimport Solvane.Screen\n"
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

    const std::vector<qint64> costs = bench::timePages(page, [&](const QList<MovieModel>& items) {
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
