#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

class QObject;

namespace solvane {

// The text of a failure as error views show it: an ApiFailure's text form
// ("ApiFailure(code, message)"), a plain error's message, or "Unknown error". The one place
// that turns an exception into words for an error view; message bars use failureMessage().
QString errorText(const std::exception_ptr& error);

// For a message bar: a service failure's own sentence, any other failure `fallback` (a fixed
// text of the screen).
QString failureMessage(const std::exception_ptr& error, const QString& fallback);

// The handler of failures that nobody awaited: logs them at warning, nothing else.
void reportUnhandled(const char* what, const std::exception_ptr& error);

// Starts a task that nobody waits for; the one way to do so. A failure is never lost: it
// goes to the handler above, named after `context` (the screen or service that started it).
// The task itself still checks that its owner is alive after each co_await.
void runDetached(const QObject* context, QCoro::Task<> task, const char* what);

} // namespace solvane
