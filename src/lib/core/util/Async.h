#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

class QLoggingCategory;
class QObject;

namespace solvane {

// The words a person reads for a failure, in the display language: an ApiFailure's message
// (the service's own sentence as it sent it, or the client's own, already translated), a
// fixed sentence for an answer of the wrong shape, a plain error's message, or "Unknown
// error". The failure's code and debug form go to `log` at warning, as "<what> failed: …".
// The one place that turns an exception into words for an error view; message bars use
// failureMessage().
QString errorText(const QLoggingCategory& log, const char* what, const std::exception_ptr& error);

// For a message bar: a service failure's own sentence, any other failure `fallback` (a fixed
// text of the screen). Logged as errorText() logs.
QString failureMessage(const QLoggingCategory& log, const char* what, const std::exception_ptr& error,
                       const QString& fallback);

// errorText()'s words without the log, for a caller that logs the failure itself (one that
// must take stream addresses out of both first).
QString readableText(const std::exception_ptr& error);

// A failure as the log shows it: an ApiFailure's debug form ("ApiFailure(CODE, message)"),
// a plain error's message. Never for a person.
QString debugText(const std::exception_ptr& error);

// The handler of failures that nobody awaited: logs them at warning, nothing else.
void reportUnhandled(const char* what, const std::exception_ptr& error);

// Starts a task that nobody waits for; the one way to do so. A failure is never lost: it
// goes to the handler above, named after `context` (the screen or service that started it).
// The task itself still checks that its owner is alive after each co_await.
void runDetached(const QObject* context, QCoro::Task<> task, const char* what);

} // namespace solvane
