// Prints what appending a page of 50 channels costs at page 1 and at page 200, with a
// virtualised ListView attached to the model as in the live TV tab, and the process's peak
// memory once 10,000 channels are loaded. Figures only; nothing here passes or fails.

#include "shared/screen/browse/RecordListModel.h"

#include <QElapsedTimer>
#include <QFile>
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
    for (int i = 0; i < 50; ++i) {
        ChannelModel c;
        c.externalId = QString::number(number * 50 + i);
        c.name = QStringLiteral("Channel %1").arg(number * 50 + i);
        c.logo = QStringLiteral("http://127.0.0.1:9/logo%1.png").arg(i);
        items.append(c);
    }
    return items;
}

long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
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

    std::vector<qint64> costs;
    for (int p = 1; p <= 200; ++p) {
        const QList<ChannelModel> items = page(p);
        QElapsedTimer timer;
        timer.start();
        model.append(items);
        QMetaObject::invokeMethod(view, "positionViewAtEnd");
        costs.push_back(timer.nsecsElapsed());
        QCoreApplication::processEvents(); // frames are drawn outside the measured part
    }
    // Median of a few pages around each end, so one scheduler hiccup does not decide.
    auto medianOf = [&](int from, int to) {
        std::vector<qint64> part(costs.begin() + from, costs.begin() + to);
        std::sort(part.begin(), part.end());
        return part[part.size() / 2];
    };
    const qint64 first = medianOf(1, 11);   // pages 2..11 (page 1 also creates the first delegates)
    const qint64 last = medianOf(190, 200); // pages 191..200
    std::printf("channels loaded: %d\n", model.rowCount());
    std::printf("append page 1: %.1f us (pages 2-11 median %.1f us)\n", costs[0] / 1000.0, first / 1000.0);
    std::printf("append page 200: %.1f us (pages 191-200 median %.1f us)\n", costs[199] / 1000.0,
                last / 1000.0);
    std::printf("ratio late/early: %.2f\n", double(last) / double(first));
    // The model alone, without a view, for comparison.
    RecordListModel<ChannelModel> bare;
    std::vector<qint64> bareCosts;
    for (int p = 1; p <= 200; ++p) {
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
    std::printf("peak memory with 10,000 channels: %.1f MB\n", peakKb() / 1024.0);
    return 0;
}
