#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

namespace solvane::test {

// Runs a coroutine to completion on the current thread's event loop and returns its value.
// Exceptions thrown by the task are rethrown here so QVERIFY_THROWS_EXCEPTION and friends work.
template <typename T> T await(QCoro::Task<T>&& task, int timeoutMs = 30000) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!done) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

inline void await(QCoro::Task<>&& task, int timeoutMs = 30000) {
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!done) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

// Spins the event loop until `pred` holds or the time runs out; returns whether it held.
template <typename Pred> bool spinUntil(Pred pred, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop until a timer of `period`, started now, has come due `times` times. A
// timer of the same period started earlier is due before it each time, so once this returns
// that timer has fired too, if it was running: for "this timer does not fire".
inline bool outlastPeriods(std::chrono::milliseconds period, int times) {
    QTimer probe;
    int ticks = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(period);
    return spinUntil([&] { return ticks >= times; }, 60000);
}

// Whether every request `client` (the ApiClient) has sent is over, its answer taken by the code
// that awaited it: a request's reply lives exactly that long. For "a late answer changed
// nothing": once this holds, the late answer has come and been dealt with.
inline bool requestsSettled(const QObject* client) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return client->findChildren<QNetworkReply*>().isEmpty();
}

} // namespace solvane::test
