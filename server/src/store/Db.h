#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace solvane::server {

struct Connection;
class RawStatement;

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One SQLite connection per thread and database file, with a cache of prepared
// statements. Every thread that touches the database (request workers, import
// jobs) gets its own connection; SQLite in WAL mode lets them read side by side.
class Db {
public:
    explicit Db(const QString& path);

    QSqlDatabase& handle() { return m_db; }

    // A prepared statement from the cache, bound with `binds` (in order) and run.
    // Throws DbError on failure. The reference stays valid until the next call
    // with the same SQL on this thread.
    QSqlQuery& run(const QString& sql, const QVariantList& binds = {});
    // A cached statement on the raw SQLite handle, reset and ready to bind. For
    // the hot request paths, where QSqlQuery's QVariant traffic dominates.
    RawStatement& raw(const char* sql);
    // Runs an unprepared statement (schema, pragmas).
    void exec(const QString& sql);
    // First column of the first row, or an invalid variant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    qint64 lastInsertId(QSqlQuery& q) const { return q.lastInsertId().toLongLong(); }

    void begin();
    void commit();
    void rollback();

    static bool hasTrigramSearch();
    // Creates or upgrades the schema; call once before serving.
    static void migrate(const QString& path);
    // Drops this thread's connections and cached statements.
    static void closeThreadConnections();
    // Connections open on all threads together (tests: zero once the server stopped).
    static int openConnections();

private:
    Connection* m_conn = nullptr;
    QSqlDatabase m_db;
};

// Releases the calling thread's connections when it goes out of scope. Every
// job on a thread pool starts with one, so pool threads never hold a connection
// between jobs (their thread-local storage outlives the pool's join).
struct ThreadConnectionScope {
    ThreadConnectionScope() = default;
    ~ThreadConnectionScope() { Db::closeThreadConnections(); }
    ThreadConnectionScope(const ThreadConnectionScope&) = delete;
    ThreadConnectionScope& operator=(const ThreadConnectionScope&) = delete;
};

// synchronous=FULL on this thread's connection while it lives (set outside a
// transaction): commits made meanwhile are on disk, WAL included, before they
// return. Other writes keep synchronous=NORMAL (safe against crashes, may lose
// the last commits on power loss).
class DurableWrites {
public:
    explicit DurableWrites(Db& db) : m_db(db) { m_db.exec(QStringLiteral("PRAGMA synchronous=FULL")); }
    ~DurableWrites() {
        try {
            m_db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } catch (...) {
        }
    }
    DurableWrites(const DurableWrites&) = delete;
    DurableWrites& operator=(const DurableWrites&) = delete;

private:
    Db& m_db;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db) : m_db(db) { m_db.begin(); }
    ~Transaction() {
        if (!m_done) {
            m_db.rollback();
        }
    }
    void commit() {
        m_db.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Db& m_db;
    bool m_done = false;
};

QString nowIso();
QString isoFromSecs(qint64 secs);

} // namespace solvane::server
