/*
 * Opens libmpv at run time and fills a table of function pointers, once per process. Callers on
 * any thread go through the same guarded load, so one arriving during a background preload waits
 * for it to finish. The outcome is kept either way: a failed load is not tried again.
 */
#include "lib/player/LibMpv.h"

#include <QLibrary>
#include <QThreadPool>

#include <mutex>

namespace solvane {

namespace {

struct Loaded {
    LibMpv api;
    bool ok = false;
    QString error;
};

Loaded& load() {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        // Never unloaded: players may live until the process ends.
        // Its file name carries the major version of its API.
        QLibrary library(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16));
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            loaded.error = library.errorString();
            qWarning("libmpv could not be loaded: %s", qPrintable(loaded.error));
            return;
        }
        bool complete = true;
// Each missing function overwrites the error, so the last one missing is the one reported, and a
// single gap makes get() return null.
#define SOLVANE_LIBMPV_RESOLVE(name)                                                                         \
    loaded.api.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                           \
    if (!loaded.api.name) {                                                                                  \
        complete = false;                                                                                    \
        loaded.error = QStringLiteral("libmpv has no %1").arg(QLatin1String(#name));                         \
    }
        SOLVANE_LIBMPV_FUNCTIONS(SOLVANE_LIBMPV_RESOLVE)
#undef SOLVANE_LIBMPV_RESOLVE
        loaded.ok = complete;
        if (!complete) {
            qWarning("%s", qPrintable(loaded.error));
        }
    });
    return loaded;
}

} // namespace

const LibMpv* LibMpv::get() {
    const Loaded& loaded = load();
    return loaded.ok ? &loaded.api : nullptr;
}

QString LibMpv::loadError() {
    return load().error;
}

void LibMpv::preloadInBackground() {
    QThreadPool::globalInstance()->start([] { load(); });
}

} // namespace solvane
