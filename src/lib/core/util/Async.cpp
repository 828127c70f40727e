#include "lib/core/util/Async.h"

#include "lib/core/network/ApiFailure.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAsync, "solvane.async")

namespace solvane {

QString errorText(const std::exception_ptr& error) {
    if (!error) {
        return QCoreApplication::translate("Async", "Unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const ApiFailure& failure) {
        return failure.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("Async", "Unknown error");
    }
}

QString failureMessage(const std::exception_ptr& error, const QString& fallback) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ApiFailure& failure) {
        return failure.message();
    } catch (...) {
    }
    return fallback;
}

void reportUnhandled(const char* what, const std::exception_ptr& error) {
    qCWarning(lcAsync).noquote() << what << "failed:" << errorText(error);
}

namespace {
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
