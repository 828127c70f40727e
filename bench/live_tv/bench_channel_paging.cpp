// Prints what appending a page of 50 channels costs at page 1 and at page 200, with a
// virtualised ListView attached to the model as in the live TV tab, and the process's peak
// memory once 10,000 channels are loaded. Figures only; nothing here passes or fails.

#include "ui/screen/browse/RecordListModel.h"

#include "common/PageTiming.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace solvane;

namespace {
QList<ChannelModel> page(int number) {
    QList<ChannelModel> items;
    for (int i = 0; i < bench::pageSize; ++i) {
        ChannelModel c;
        c.externalId = QString::number(number * bench::pageSize + i);
        c.name = QStringLiteral("Channel %1").arg(number * bench::pageSize + i);
        c.logo = QStringLiteral("http://127.0.0.1:9/logo%1.png").arg(i);
        items.append(c);
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    RecordListModel<ChannelModel> model;
    model.setFavoritePredicate([](const QString&) { return false; });

    // A window with a list view over the model, scrolled to the end after each page, the way
    // the tab pages through its channels.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "ListView { width: 800; height: 600; spacing: 6\n"
                      "  delegate: Rectangle { required property string name; width: 800; height: 76\n"
                      "    Text { text: parent.name } } }",
                      QUrl());
    auto* view = qobject_cast<QQuickItem*>(component.create());
    QQuickWindow window;
    window.resize(800, 600);
    view->setParentItem(window.contentItem());
    view->setProperty("model", QVariant::fromValue(static_cast<QAbstractItemModel*>(&model)));
    window.show();

    const std::vector<qint64> costs = bench::timePages(page, [&](const QList<ChannelModel>& items) {
        model.append(items);
        QMetaObject::invokeMethod(view, "positionViewAtEnd");
    });
    bench::printPageFigures("channels", model.rowCount(), costs);
    // The model alone, without a view, for comparison.
    RecordListModel<ChannelModel> bare;
    std::vector<qint64> bareCosts;
    for (int p = 1; p <= bench::pageCount; ++p) {
        const QList<ChannelModel> items = page(p);
        QElapsedTimer timer;
        timer.start();
        bare.append(items);
        bareCosts.push_back(timer.nsecsElapsed());
    }
    std::sort(bareCosts.begin(), bareCosts.begin() + 10);
    std::sort(bareCosts.end() - 10, bareCosts.end());
    std::printf("model alone: pages 1-10 median %.1f us, pages 191-200 median %.1f us\n",
                bareCosts[5] / 1000.0, bareCosts[195] / 1000.0);
    std::printf("peak memory with 10,000 channels: %.1f MB\n", bench::peakKb() / 1024.0);
    return 0;
}
