#pragma once

// What the paging benchmarks share: timing 200 appended pages of 50 records with a view
// scrolled to the end after each, the figures printed from those times, and the process's
// peak memory. Figures only; nothing here passes or fails.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace solvane::bench {

constexpr int pageSize = 50;
constexpr int pageCount = 200;

// The peak resident size of this process so far, in kB; -1 when unknown.
inline long peakKb() {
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

// Lets the window draw and the views let go of what they no longer show, as a running event
// loop does between pages. Without the deferred deletions a benchmark that never enters
// exec() keeps every delegate a view ever released.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The time of appending each of `pageCount` pages (counted from 1): `makePage(page)` builds
// a page outside the measured part, `append(items)` is measured; the event loop runs
// between pages, also outside it.
template <typename MakePage, typename Append>
std::vector<qint64> timePages(MakePage makePage, Append append) {
    std::vector<qint64> costs;
    costs.reserve(pageCount);
    for (int p = 1; p <= pageCount; ++p) {
        const auto items = makePage(p);
        QElapsedTimer timer;
        timer.start();
        append(items);
        costs.push_back(timer.nsecsElapsed());
        settle();
    }
    return costs;
}

// Page 1 and page 200, each with the median of the pages around it so that one scheduler
// hiccup does not decide, and their ratio.
inline void printPageFigures(const char* what, int rows, const std::vector<qint64>& costs) {
    auto medianOf = [&](int from, int to) {
        std::vector<qint64> part(costs.begin() + from, costs.begin() + to);
        std::sort(part.begin(), part.end());
        return part[part.size() / 2];
    };
    const qint64 first = medianOf(1, 11);   // pages 2..11 (page 1 also creates the first delegates)
    const qint64 last = medianOf(190, 200); // pages 191..200
    std::printf("%s loaded: %d\n", what, rows);
    std::printf("append page 1: %.1f us (pages 2-11 median %.1f us)\n", costs[0] / 1000.0, first / 1000.0);
    std::printf("append page 200: %.1f us (pages 191-200 median %.1f us)\n", costs[199] / 1000.0,
                last / 1000.0);
    std::printf("ratio late/early: %.2f\n", double(last) / double(first));
}

} // namespace solvane::bench
