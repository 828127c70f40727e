#pragma once

#include "config/ServerConfig.h"
#include "fetch/Fetcher.h"
#include "http/Http.h"
#include "importers/xtream/Xtream.h"
#include "store/Db.h"
#include "util/Secrets.h"

#include <QHash>
#include <QList>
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

    // Queues an import of the profile. Imports share the import threads fairly:
    // an account runs at most its share of them at once (the others wait their
    // turn behind other accounts' work), each import has a time budget, and the
    // guide that follows runs on threads and a budget of its own.
    void importProfile(qint64 profileId);
    // Reads the profile's guide again from the addresses its user set (GuideSources
    // are then of no account).
    void refreshGuideOf(qint64 profileId);
    // Removes a deleted profile's catalogue and row.
    void purgeProfile(qint64 profileId);

    // Runs `fn` on the fetch pool and blocks the caller until it is done. Used by
    // request handlers that must talk to a source (validation, series details)
    // without running a nested event loop on their own thread.
    //
    // Callers hold a SlowTurn of the account first: an account gets its share of
    // the threads that wait on sources, never all of them.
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

    // Slow calls (validation, series details) an account may have waiting on a
    // source at once: a quarter of the slow request threads, at least one.
    int slowShare() const { return qMax(1, m_config.slowWorkers / 4); }
    bool takeSlowTurn(qint64 accountId);
    void giveSlowTurn(qint64 accountId);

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
        QString origin; // of the addresses: "playlist" or "panel"
        const XtreamSource* panel = nullptr;
    };
    // Replaces the profile's guide from its sources, or from the addresses its user
    // set when there are any (those replace the source's own, the panel's too). What
    // each source gave is recorded (guide_results). Never throws: a guide that
    // cannot be had is logged and the guide in service stays.
    void refreshGuide(Db& db, qint64 profileId, const GuideSources& sources);
    // At most this many streams are asked for their guide one by one when a
    // panel has no usable xmltv.php.
    static constexpr int kMaxStreamGuides = 200;

private:
    // Threads shared fairly: queued jobs start in order, except that an account
    // already running its share waits while other accounts' jobs go first.
    struct Lane {
        QThreadPool pool;
        int share = 1;
        struct Job {
            qint64 account = 0;
            std::function<void()> run;
        };
        QList<Job> waiting;
        QHash<qint64, int> running;
        int active = 0;
    };
    void submit(Lane& lane, qint64 accountId, std::function<void()> job);
    void pump(Lane& lane); // with m_mutex held
    qint64 accountOf(qint64 profileId);

    void runImport(qint64 profileId);
    void runPurge(qint64 profileId);
    void finish(qint64 profileId);
    // The counter the profile's catalogue writer fills while it runs.
    std::shared_ptr<std::atomic<qint64>> startProgress(qint64 profileId);
    void endProgress(qint64 profileId);

    const ServerConfig& m_config;
    const Secrets& m_secrets;
    QString m_dbPath;
    Lane m_imports;
    Lane m_guides;
    QThreadPool m_fetchPool;
    QMutex m_mutex;
    QHash<qint64, int> m_slowTurns;
    int m_jobs = 0;     // queued or running in either lane
    QMutex m_writeLock; // one catalogue write transaction at a time
    QSet<qint64> m_running;
    QSet<qint64> m_again;
    QHash<qint64, std::shared_ptr<std::atomic<qint64>>> m_progress;
};

// One of the account's slow-call turns, for as long as it lives; 429 when the
// account already uses its share.
class SlowTurn {
public:
    SlowTurn(ImportManager& imports, qint64 accountId) : m_imports(imports), m_account(accountId) {
        if (!m_imports.takeSlowTurn(m_account)) {
            throw ApiError(429, QStringLiteral("RATE_LIMITED"),
                           QStringLiteral("This account is already waiting on a source; try again when that "
                                          "answer has come."),
                           {{QStringLiteral("retry_after_seconds"), 5}});
        }
    }
    ~SlowTurn() { m_imports.giveSlowTurn(m_account); }
    SlowTurn(const SlowTurn&) = delete;
    SlowTurn& operator=(const SlowTurn&) = delete;

private:
    ImportManager& m_imports;
    qint64 m_account;
};

} // namespace solvane::server
