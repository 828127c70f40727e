#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

namespace solvane {

// The text of a failure as screens show it: an ApiFailure's text form, a plain error's message.
QString errorText(const std::exception_ptr& error);

// The handler of failures that nobody awaited: logs them, nothing else.
void reportUnhandled(const char* what, const std::exception_ptr& error);

// Starts a task that nobody waits for. A failure is not lost silently: it goes to the
// handler above.
void runDetached(QCoro::Task<> task, const char* what = "background task");

} // namespace solvane
