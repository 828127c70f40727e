#include "Async.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcAsync, "solvane.async")

namespace solvane {

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void reportUnhandled(const char* what, const std::exception_ptr& error) {
    qCWarning(lcAsync).noquote() << what << "failed:" << errorText(error);
}

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportUnhandled(what, std::current_exception());
    }
}
} // namespace

void runDetached(QCoro::Task<> task, const char* what) {
    // The coroutine frame outlives the returned handle and frees itself when it ends.
    guarded(std::move(task), what);
}

} // namespace solvane
