#pragma once

#include "config/ServerConfig.h"
#include "fetch/Fetcher.h"
#include "store/Db.h"
#include "util/Secrets.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <future>

namespace solvane::server {

// Runs catalogue imports and other slow work away from the request threads.
// Each job opens its own database connection. A refresh of a profile whose
// import is running is remembered and runs once that import ends.
class ImportManager {
public:
    ImportManager(const ServerConfig& config, const Secrets& secrets, QString dbPath);
    ~ImportManager();

    void importProfile(qint64 profileId);
    // Removes a deleted profile's catalogue and row.
    void purgeProfile(qint64 profileId);

    // Runs `fn` on the fetch pool and blocks the caller until it is done. Used by
    // request handlers that must talk to a source (validation, series details)
    // without running a nested event loop on their own thread.
    template <typename F> auto runBlocking(F fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> future = promise->get_future();
        m_fetchPool.start([promise, fn = std::move(fn)]() mutable {
            ThreadConnectionScope release;
            try {
                promise->set_value(fn());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return future.get();
    }

    FetchPolicy fetchPolicy() const;
    // At start-up: imports that a crash or kill interrupted end as failed (their
    // old catalogue is intact), and purges of deleted profiles resume.
    void recoverInterrupted();
    // Tests: makes storing the downloaded playlist fail (as on a full disk).
    static std::function<bool()> s_tempWriteFault;
    // Waits until no job is queued or running (tests, shutdown).
    bool waitForIdle(int timeoutMs);

private:
    void runImport(qint64 profileId);
    void runPurge(qint64 profileId);
    void finish(qint64 profileId);

    const ServerConfig& m_config;
    const Secrets& m_secrets;
    QString m_dbPath;
    QThreadPool m_pool;
    QThreadPool m_fetchPool;
    QMutex m_mutex;
    QMutex m_writeLock; // one catalogue write transaction at a time
    QSet<qint64> m_running;
    QSet<qint64> m_again;
};

} // namespace solvane::server
