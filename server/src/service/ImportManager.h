#pragma once

#include "config/ServerConfig.h"
#include "fetch/Fetcher.h"
#include "importers/xtream/Xtream.h"
#include "store/Db.h"
#include "util/Secrets.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace solvane::server {

// Serializes catalogue writes within this process on SQLite (one writer at a
// time there anyway: waiting here beats SQLite's busy time-out, which a long
// import would outlast). PostgreSQL writers of different profiles run side by side.
class WriteTurn {
public:
    WriteTurn(Db& db, QMutex& lock) : m_lock(db.isPostgres() ? nullptr : &lock) {
        if (m_lock) {
            m_lock->lock();
        }
    }
    ~WriteTurn() {
        if (m_lock) {
            m_lock->unlock();
        }
    }
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    QMutex* m_lock;
};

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
    // How many entries the running import of a profile has read so far; none
    // while it is not writing its catalogue.
    std::optional<qint64> entriesSoFar(qint64 profileId);
    // At start-up: imports that a crash or kill interrupted end as failed (their
    // old catalogue is intact), and purges of deleted profiles resume.
    void recoverInterrupted();
    // Tests: makes storing the downloaded playlist fail (as on a full disk).
    static std::function<bool()> s_tempWriteFault;
    // Tests: called on the import's thread with the entries read so far, after
    // they are counted.
    static std::function<void(qint64 entries)> s_progressProbe;
    // Waits until no job is queued or running (tests, shutdown).
    bool waitForIdle(int timeoutMs);

    // Where a profile's programme guide comes from: XMLTV addresses (a
    // playlist's header, a panel's xmltv.php) and, for a panel, its per-stream
    // guide as the fallback.
    struct GuideSources {
        QStringList xmltvUrls;
        const XtreamSource* panel = nullptr;
    };
    // Replaces the profile's guide from its sources. Never throws: a guide that
    // cannot be had is logged and the guide in service stays.
    void refreshGuide(Db& db, qint64 profileId, const GuideSources& sources);
    // At most this many streams are asked for their guide one by one when a
    // panel has no usable xmltv.php.
    static constexpr int kMaxStreamGuides = 200;

private:
    void runImport(qint64 profileId);
    void runPurge(qint64 profileId);
    void finish(qint64 profileId);
    // The counter the profile's catalogue writer fills while it runs.
    std::shared_ptr<std::atomic<qint64>> startProgress(qint64 profileId);
    void endProgress(qint64 profileId);

    const ServerConfig& m_config;
    const Secrets& m_secrets;
    QString m_dbPath;
    QThreadPool m_pool;
    QThreadPool m_fetchPool;
    QMutex m_mutex;
    QMutex m_writeLock; // one catalogue write transaction at a time
    QSet<qint64> m_running;
    QSet<qint64> m_again;
    QHash<qint64, std::shared_ptr<std::atomic<qint64>>> m_progress;
};

} // namespace solvane::server
