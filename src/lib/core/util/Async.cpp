/*
 * Turns a stored exception into text for the log or for a person, and runs coroutine tasks that
 * nobody awaits. Each converter rethrows the exception and lets the first matching handler pick
 * the words, so the specific types stand before std::exception. A detached task is wrapped in a
 * second coroutine, which catches what the task throws and passes it to the same logging helper
 * that the message functions use.
 */
#include "lib/core/util/Async.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAsync, "solvane.async")

namespace solvane {

namespace {
QString unknownError() {
    return QCoreApplication::translate("Async", "Unknown error");
}

void logFailure(const QLoggingCategory& log, const char* what, const std::exception_ptr& error) {
    qCWarning(log).noquote() << what << "failed:" << debugText(error);
}
} // namespace

QString debugText(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered before the try.
    if (!error) {
        return QStringLiteral("unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const ApiFailure& failure) {
        return failure.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorText(const QLoggingCategory& log, const char* what, const std::exception_ptr& error) {
    logFailure(log, what, error);
    return readableText(error);
}

QString readableText(const std::exception_ptr& error) {
    if (!error) {
        return unknownError();
    }
    try {
        std::rethrow_exception(error);
    } catch (const ApiFailure& failure) {
        return failure.message().isEmpty() ? unknownError() : failure.message();
    } catch (const FormatError&) {
        // What did not fit is for the log; the person only needs to know the answer was unusable.
        return QCoreApplication::translate("Async", "The service's answer could not be read.");
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? unknownError() : message;
    } catch (...) {
        return unknownError();
    }
}

// Only an ApiFailure with a non-empty message replaces the fallback; a null error, an empty
// message and other exception types all reach the last line.
QString failureMessage(const QLoggingCategory& log, const char* what, const std::exception_ptr& error,
                       const QString& fallback) {
    logFailure(log, what, error);
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiFailure& failure) {
        if (!failure.message().isEmpty()) {
            return failure.message();
        }
    } catch (...) {
    }
    return fallback;
}

void reportUnhandled(const char* what, const std::exception_ptr& error) {
    logFailure(lcAsync(), what, error);
}

namespace {
// The task is taken by value so that it lives in this coroutine's frame until it ends. The
// QPointer turns null when the context is destroyed, and hadContext tells that apart from a start
// without one: "load" is then logged as "(closed): load" instead of plain "load". The text behind
// what is not copied, so it must outlive the task; a string literal does.
QCoro::Task<> guarded(QPointer<const QObject> context, bool hadContext, QCoro::Task<> task,
                      const char* what) {
    try {
        co_await std::move(task);
    } catch (...) {
        QString where = QString::fromLatin1(what);
        if (hadContext) {
            where = (context ? QString::fromLatin1(context->metaObject()->className())
                             : QStringLiteral("(closed)")) +
                    QStringLiteral(": ") + where;
        }
        reportUnhandled(where.toUtf8().constData(), std::current_exception());
    }
}
} // namespace

void runDetached(const QObject* context, QCoro::Task<> task, const char* what) {
    // The coroutine frame outlives the returned handle and frees itself when it ends.
    guarded(QPointer<const QObject>(context), context != nullptr, std::move(task), what);
}

} // namespace solvane
