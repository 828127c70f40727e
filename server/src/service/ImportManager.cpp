#include "service/ImportManager.h"

#include "importers/CatalogueWriter.h"
#include "importers/m3u/M3uImporter.h"
#include "importers/xtream/Xtream.h"
#include "service/CatalogueSearch.h"
#include "service/PlaylistFiles.h"
#include "store/Db.h"
#include "store/ProfileStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <climits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>

Q_LOGGING_CATEGORY(lcImport, "solvane.server.import")

namespace solvane::server {

namespace {

// Carries a text meant for the profile's import_message. Other exceptions are only logged in
// detail and leave a general message there.
struct ImportFailure : std::runtime_error {
    explicit ImportFailure(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

// The profile may have been deleted while its source was downloading.
bool stillWanted(Db& db, qint64 profileId) {
    const std::optional<QString> status = ProfileStore(db).status(profileId);
    return status && *status != QLatin1String("deleted");
}

// Builds the profile's search indexes for the generation just imported, so the
// first search after an import does not pay for them.
void warmSearch(Db& db, const QString& dbPath, qint64 profileId) {
    try {
        CatalogueSearch::instance().forget(dbPath, profileId);
        const qint64 generation = ProfileStore(db).generation(profileId);
        CatalogueSearch::instance().warm(db, dbPath, profileId, generation);
    } catch (const std::exception& e) {
        qCWarning(lcImport) << "search index of profile" << profileId << "not built:" << e.what();
    }
}

// One import of a profile at a time across every server process on a
// PostgreSQL database: a session advisory lock on the profile, taken before the
// download and released when the import ends (or its connection goes, should
// the process die). On SQLite there is one process, and the manager's own
// bookkeeping already keeps a profile's imports apart.
class ImportClaim {
public:
    ImportClaim(Db& db, qint64 profileId) : m_db(db), m_profileId(profileId) {
        if (m_db.isPostgres()) {
            ProfileStore(m_db).claimImport(profileId);
        }
    }
    ~ImportClaim() {
        if (!m_db.isPostgres()) {
            return;
        }
        try {
            ProfileStore(m_db).releaseImport(m_profileId);
        } catch (...) {
        }
    }
    ImportClaim(const ImportClaim&) = delete;
    ImportClaim& operator=(const ImportClaim&) = delete;

private:
    Db& m_db;
    qint64 m_profileId;
};

} // namespace

ImportManager::ImportManager(const ServerConfig& config, const Secrets& secrets, QString dbPath)
    : m_config(config), m_secrets(secrets), m_dbPath(std::move(dbPath)) {
    // Imports mostly wait on the network; two at a time, one per account, keeps
    // one user's big or slow refreshes from holding up everyone else's import.
    m_imports.pool.setMaxThreadCount(2);
    m_imports.share = 1;
    // Guides follow their imports on threads of their own, so a slow guide never
    // holds an import thread after its import is done.
    m_guides.pool.setMaxThreadCount(2);
    m_guides.share = 1;
    m_fetchPool.setMaxThreadCount(8);
}

ImportManager::~ImportManager() {
    // Jobs that finish start queued ones: wait until none is left in either lane.
    waitForIdle(INT_MAX);
    m_imports.pool.waitForDone();
    m_guides.pool.waitForDone();
    m_fetchPool.waitForDone();
}

FetchPolicy ImportManager::fetchPolicy() const {
    FetchPolicy p;
    p.allowPrivate = m_config.privateSourcesAllowed();
    p.maxBytes = m_config.maxDownloadBytes;
    p.idleTimeoutMs = m_config.fetchIdleTimeoutMs;
    p.totalTimeoutMs = m_config.fetchTotalTimeoutMs;
    return p;
}

bool ImportManager::takeSlowTurn(qint64 accountId) {
    QMutexLocker lock(&m_mutex);
    int& n = m_slowTurns[accountId];
    if (n >= slowShare()) {
        if (n == 0) {
            m_slowTurns.remove(accountId);
        }
        return false;
    }
    ++n;
    return true;
}

void ImportManager::giveSlowTurn(qint64 accountId) {
    QMutexLocker lock(&m_mutex);
    auto it = m_slowTurns.find(accountId);
    if (it != m_slowTurns.end() && --it.value() <= 0) {
        m_slowTurns.erase(it);
    }
}

qint64 ImportManager::accountOf(qint64 profileId) {
    try {
        Db db(m_dbPath);
        return ProfileStore(db).accountOf(profileId);
    } catch (const std::exception& e) {
        qCWarning(lcImport) << "account of profile" << profileId << "not read:" << e.what();
        return 0;
    }
}

void ImportManager::submit(Lane& lane, qint64 accountId, std::function<void()> job) {
    QMutexLocker lock(&m_mutex);
    ++m_jobs;
    lane.waiting.append(Lane::Job{accountId, std::move(job)});
    pump(lane);
}

void ImportManager::pump(Lane& lane) {
    for (qsizetype i = 0; i < lane.waiting.size() && lane.active < lane.pool.maxThreadCount();) {
        const qint64 account = lane.waiting[i].account;
        if (lane.running.value(account) >= lane.share) {
            ++i; // this account has its share running; later accounts' jobs go first
            continue;
        }
        Lane::Job job = lane.waiting.takeAt(i);
        ++lane.active;
        ++lane.running[account];
        lane.pool.start([this, &lane, account, run = std::move(job.run)] {
            {
                ThreadConnectionScope release;
                run();
            }
#ifdef __GLIBC__
            // An import or guide frees hundreds of megabytes at its end; hand them
            // back, so the next one does not start on top of them.
            malloc_trim(0);
#endif
            QMutexLocker lock(&m_mutex);
            --lane.active;
            if (--lane.running[account] <= 0) {
                lane.running.remove(account);
            }
            --m_jobs;
            pump(lane);
        });
    }
}

void ImportManager::importProfile(qint64 profileId) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_running.contains(profileId)) {
            m_again.insert(profileId);
            return;
        }
        m_running.insert(profileId);
    }
    submit(m_imports, accountOf(profileId), [this, profileId] { runImport(profileId); });
}

void ImportManager::refreshGuideOf(qint64 profileId) {
    submit(m_guides, accountOf(profileId), [this, profileId] {
        Db db(m_dbPath);
        refreshGuide(db, profileId, GuideSources{});
    });
}

void ImportManager::purgeProfile(qint64 profileId) {
    submit(m_imports, accountOf(profileId), [this, profileId] { runPurge(profileId); });
}

void ImportManager::finish(qint64 profileId) {
    bool again = false;
    {
        QMutexLocker lock(&m_mutex);
        again = m_again.remove(profileId);
        if (!again) {
            m_running.remove(profileId);
        }
    }
    if (again) {
        submit(m_imports, accountOf(profileId), [this, profileId] { runImport(profileId); });
    }
}

bool ImportManager::waitForIdle(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_running.isEmpty() && m_jobs == 0) {
                return true;
            }
        }
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(10);
    }
}

std::function<bool()> ImportManager::s_tempWriteFault;
std::function<void(qint64)> ImportManager::s_progressProbe;

void ImportManager::recoverInterrupted() {
    // Imports run in one transaction each: after a crash or kill the old
    // catalogue is intact, but the state still says the import runs.
    Db db(m_dbPath);
    // On PostgreSQL other processes may be importing right now: their claims
    // (advisory locks) mark the imports that are still alive.
    ProfileStore store(db);
    store.failInterruptedImports();
    // Profiles deleted while the server was down still need their rows purged.
    const QList<qint64> deleted = store.deletedProfiles();
    for (qint64 id : std::as_const(deleted)) {
        purgeProfile(id);
    }
    try {
        sweepStrayUploads(db, m_config);
    } catch (const std::exception& e) {
        qCWarning(lcImport) << "stray uploads not swept:" << e.what();
    }
}

void ImportManager::runPurge(qint64 profileId) {
    try {
        Db db(m_dbPath);
        ImportClaim claim(db, profileId);
        WriteTurn writing(db, m_writeLock);
        Transaction tx(db);
        CatalogueWriter::wipe(db, profileId);
        ProfileStore profiles(db);
        // Its playlist file goes once the rows are gone for good.
        const QStringList kept = profiles.takePlaylistFiles(profileId);
        profiles.purge(profileId);
        tx.commit();
        removePlaylistFiles(m_config, kept);
        CatalogueSearch::instance().forget(m_dbPath, profileId);
    } catch (const std::exception& e) {
        qCWarning(lcImport) << "purge of profile" << profileId << "failed:" << e.what();
    }
}

std::shared_ptr<std::atomic<qint64>> ImportManager::startProgress(qint64 profileId) {
    auto counter = std::make_shared<std::atomic<qint64>>(0);
    QMutexLocker lock(&m_mutex);
    m_progress.insert(profileId, counter);
    return counter;
}

void ImportManager::endProgress(qint64 profileId) {
    QMutexLocker lock(&m_mutex);
    m_progress.remove(profileId);
}

std::optional<qint64> ImportManager::entriesSoFar(qint64 profileId) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_progress.constFind(profileId);
    if (it == m_progress.constEnd()) {
        return std::nullopt;
    }
    return it.value()->load(std::memory_order_relaxed);
}

void ImportManager::runImport(qint64 profileId) {
    QElapsedTimer timer;
    timer.start();
    try {
        Db db(m_dbPath);
        ImportClaim claim(db, profileId);
        ProfileStore profiles(db);
        const ProfileSource source = profiles.source(profileId);
        if (source.type.isEmpty() || source.status == QLatin1String("deleted")) {
            finish(profileId);
            return;
        }
        const QString& type = source.type;
        XtreamSource xs{source.serverUrl, source.username, QString()};
        const QByteArray& sealed = source.sealedPassword;
        const QString& m3uUrl = source.m3uUrl;
        profiles.importRunning(profileId);
        // Readers see the count from the first entry on, and no longer once the
        // import has ended one way or the other.
        struct ProgressScope {
            ImportManager& owner;
            qint64 id;
            std::shared_ptr<std::atomic<qint64>> counter;
            ~ProgressScope() { owner.endProgress(id); }
        } progress{*this, profileId, startProgress(profileId)};

        // The whole import, downloads included, has a budget: a source that
        // trickles cannot keep an import thread for longer.
        FetchPolicy importPolicy = fetchPolicy();
        importPolicy.deadline = QDeadlineTimer(qint64(m_config.importBudgetSeconds) * 1000);
        Fetcher fetcher(importPolicy);
        QString summary;
        GuideSources guide;
        bool imported = false;
        try {
            if (type == QLatin1String("m3u_url") || type == QLatin1String("m3u_file")) {
                // Download to a temporary file first: the write lock is then held
                // only while parsing, never while waiting on the network. A file a
                // client sent is read where it is kept.
                QDir().mkpath(m_config.dataDir + QStringLiteral("/tmp"));
                QTemporaryFile download(m_config.dataDir + QStringLiteral("/tmp/playlist-XXXXXX"));
                QFile kept;
                QFileDevice& file = type == QLatin1String("m3u_file") ? static_cast<QFileDevice&>(kept)
                                                                      : static_cast<QFileDevice&>(download);
                if (type == QLatin1String("m3u_file")) {
                    const QString uuid = playlistFileOf(db, profileId);
                    kept.setFileName(playlistFilePath(m_config, uuid));
                    if (uuid.isEmpty() || !kept.open(QIODevice::ReadOnly)) {
                        throw ImportFailure(
                            QStringLiteral("The playlist file is no longer on the server; send it again."));
                    }
                } else {
                    if (!download.open()) {
                        throw ImportFailure(QStringLiteral("The server could not store the playlist."));
                    }
                    FetchError fe;
                    bool stored = false;
                    if (!fetcher.saveTo(QUrl(m3uUrl), download, &fe, &stored) && stored) {
                        throw ImportFailure(fe.message);
                    }
                    if (!stored || (s_tempWriteFault && s_tempWriteFault())) {
                        // Disk full or similar: the playlist on disk is incomplete, and
                        // the catalogue that is there stays as it is.
                        throw ImportFailure(QStringLiteral("The server could not store the playlist."));
                    }
                }
                file.seek(0);
                const qint64 fetchMs = timer.elapsed();
                // One catalogue write at a time: a second import waits here, not on
                // SQLite's busy time-out (which a long import would outlast).
                WriteTurn writing(db, m_writeLock);
                Transaction tx(db);
                if (!stillWanted(db, profileId)) {
                    finish(profileId);
                    return;
                }
                CatalogueWriter writer(db, profileId, m_config.maxImportEntries);
                writer.reportProgress([counter = progress.counter](qint64 entries) {
                    counter->store(entries, std::memory_order_relaxed);
                    if (s_progressProbe) {
                        s_progressProbe(entries);
                    }
                });
                writer.clear();
                const M3uImportStats st = importM3u(file, QUrl(m3uUrl), writer, m_config.maxLineBytes);
                if (st.parser.entries == 0 && !st.parser.header) {
                    throw ImportFailure(QStringLiteral("This address does not lead to an M3U playlist."));
                }
                writer.finish();
                summary = QStringLiteral("%1 channels, %2 movies, %3 series (%4 episodes)")
                              .arg(st.live)
                              .arg(st.movies)
                              .arg(st.series)
                              .arg(st.episodes);
                profiles.importDone(profileId, summary);
                tx.commit();
                qCInfo(lcImport).noquote() << "profile" << profileId << "imported:" << summary << "in"
                                           << timer.elapsed() << "ms (download" << fetchMs << "ms)";
                for (const QString& u : st.parser.guideUrls) {
                    guide.xmltvUrls.append(QUrl(m3uUrl).resolved(QUrl(u)).toString(QUrl::FullyEncoded));
                }
                guide.origin = QStringLiteral("playlist");
                imported = true;
            } else if (type == QLatin1String("xtream")) {
                QByteArray password;
                if (!m_secrets.open(sealed, &password)) {
                    throw ImportFailure(
                        QStringLiteral("The stored password cannot be read; add the profile again."));
                }
                xs.password = QString::fromUtf8(password);
                // Each panel answer is capped on its own and goes to disk first; its
                // entries are then read one at a time, under the write turn only.
                FetchPolicy panelPolicy = importPolicy;
                panelPolicy.maxBytes = qMin(panelPolicy.maxBytes, m_config.maxPanelBytes);
                Fetcher panelFetcher(panelPolicy);
                XtreamClient client(panelFetcher, xs);
                XtreamCatalogueFiles cat;
                QString err;
                const QString tempDir = m_config.dataDir + QStringLiteral("/tmp");
                QDir().mkpath(tempDir);
                if (!client.login(nullptr, &err) || !client.downloadCatalogue(&cat, tempDir, &err)) {
                    throw ImportFailure(err);
                }
                WriteTurn writing(db, m_writeLock);
                Transaction tx(db);
                if (!stillWanted(db, profileId)) {
                    finish(profileId);
                    return;
                }
                CatalogueWriter writer(db, profileId, m_config.maxImportEntries);
                writer.reportProgress([counter = progress.counter](qint64 entries) {
                    counter->store(entries, std::memory_order_relaxed);
                    if (s_progressProbe) {
                        s_progressProbe(entries);
                    }
                });
                writer.clear(/*keepPanelEpisodes=*/true);
                QString listError;
                const XtreamImportStats st = writeXtreamCatalogue(cat, writer, &listError);
                if (!listError.isEmpty()) {
                    throw ImportFailure(listError);
                }
                writer.finish();
                summary = QStringLiteral("%1 channels, %2 movies, %3 series")
                              .arg(st.live)
                              .arg(st.movies)
                              .arg(st.series);
                profiles.importDone(profileId, summary);
                tx.commit();
                qCInfo(lcImport).noquote()
                    << "profile" << profileId << "imported:" << summary << "in" << timer.elapsed() << "ms";
                // The panel's whole guide in one answer (xmltv.php) is far less
                // load than a request per channel, which is only the fallback.
                guide.xmltvUrls = {client.xmltvUrl().toString(QUrl::FullyEncoded)};
                guide.panel = &xs;
                guide.origin = QStringLiteral("panel");
                imported = true;
            } else {
                throw ImportFailure(QStringLiteral("This kind of profile cannot be imported."));
            }
        } catch (const ImportLimitError&) {
            const QString message =
                QStringLiteral("The source has more than %1 entries; this server accepts no more.")
                    .arg(m_config.maxImportEntries);
            qCWarning(lcImport).noquote() << "profile" << profileId << "import failed:" << message;
            profiles.importFailed(profileId, message);
        } catch (const ImportFailure& f) {
            qCWarning(lcImport).noquote() << "profile" << profileId << "import failed:" << f.message;
            profiles.importFailed(profileId, f.message);
        }
        if (imported) {
            // Once the import's own state is gone: the indexes reuse its memory
            // instead of adding to it.
            warmSearch(db, m_dbPath, profileId);
            // The guide follows the catalogue it belongs to, on the guide threads
            // (the import is done and its thread free); a guide that fails is only
            // logged.
            const QStringList urls = guide.xmltvUrls;
            const QString origin = guide.origin;
            const std::optional<XtreamSource> panel =
                guide.panel ? std::optional<XtreamSource>(*guide.panel) : std::nullopt;
            submit(m_guides, accountOf(profileId), [this, profileId, urls, origin, panel] {
                Db guideDb(m_dbPath);
                GuideSources sources;
                sources.xmltvUrls = urls;
                sources.origin = origin;
                sources.panel = panel ? &*panel : nullptr;
                refreshGuide(guideDb, profileId, sources);
            });
        }
    } catch (const std::exception& e) {
        qCWarning(lcImport) << "import of profile" << profileId << "failed:" << e.what();
        try {
            Db db(m_dbPath);
            ProfileStore(db).importFailed(profileId, QStringLiteral("The import failed on the server."));
        } catch (...) {
        }
    }
    finish(profileId);
}

} // namespace solvane::server
