#pragma once

#include <QAbstractItemModelTester>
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

// Runs a coroutine to completion in a nested event loop (QCoro::waitFor) and returns its value.
// A failure is carried out of the task as a value and rethrown here, so QVERIFY_THROWS_EXCEPTION
// and friends work: QCoro 0.8 drops an exception thrown by a task nobody awaits. There is no
// time-out of its own: the coroutine may hold references to this frame until it ends, so this
// returns only then; a task that never ends is caught by the test's own time limit.
template <typename T> T await(QCoro::Task<T>&& task) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto run = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            outcome.value.emplace(co_await std::move(inner));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    Outcome outcome = QCoro::waitFor(run(std::move(task)));
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return std::move(*outcome.value);
}

inline void await(QCoro::Task<>&& task) {
    struct Outcome {
        std::exception_ptr error;
    };
    auto run = [](QCoro::Task<> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            co_await std::move(inner);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    if (const Outcome outcome = QCoro::waitFor(run(std::move(task))); outcome.error) {
        std::rethrow_exception(outcome.error);
    }
}

// Qt Test's own wait, with a longer default: the event loop runs until `pred` holds or the
// time is up; returns whether it held.
template <typename Pred> bool spinUntil(Pred pred, int timeoutMs = 10000) {
    return QTest::qWaitFor(std::move(pred), timeoutMs);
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

// Qt's model checker on `model` for as long as the model lives: every insert, removal, move,
// reset and data change it makes is checked against Qt's rules, failing the running test.
inline void checkModel(QAbstractItemModel* model) {
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

} // namespace solvane::test
