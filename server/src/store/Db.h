#pragma once

#include "store/Sql.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace solvane::server {

struct Connection;
class RawStatement;
class PgConnection;
struct PgQuery;

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A prepared statement of Db::run() and its current result. On SQLite it is a
// QSqlQuery; on PostgreSQL a libpq result read in text form. Values come back
// as the same QVariant types on both (integers as qlonglong, reals as double,
// blobs as QByteArray, text as QString, NULL as a null variant).
class Query {
public:
    Query();
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;

    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    void finish();
    // The id of the row just inserted: `RETURNING id` on PostgreSQL, the rowid on SQLite.
    QVariant lastInsertId() const;
    int numRowsAffected() const;

private:
    friend class Db;
    friend struct QueryPrep;
    QSqlQuery m_sql;
    std::unique_ptr<PgQuery> m_pg;
};

// Which database a server runs on: an SQLite file (the default, one process) or
// PostgreSQL (`postgres://` or `postgresql://` address, several processes).
enum class Backend { Sqlite, Postgres };

// One connection per thread and database, with a cache of prepared statements.
// Every thread that touches the database (request workers, import jobs) gets
// its own connection; SQLite in WAL mode lets them read side by side, and
// PostgreSQL serves any number of them from any number of processes.
//
// Every statement runs as written: the service's come in both dialects
// (store/Sql.h), and the text forms (runText, scalarText) take a statement
// already in this database's own dialect.
class Db {
public:
    explicit Db(const QString& location);

    static Backend backendOf(const QString& location);
    Backend backend() const { return m_backend; }
    bool isPostgres() const { return m_backend == Backend::Postgres; }

    // SQLite only.
    QSqlDatabase& handle() { return m_db; }
    // PostgreSQL only.
    PgConnection& pg() { return *m_pg; }

    // A prepared statement from the cache, bound with `binds` (in order) and run.
    // Throws DbError on failure. The reference stays valid until the next call
    // with the same SQL on this thread.
    Query& run(const Sql& sql, const QVariantList& binds = {});
    // `sql` in this database's dialect, built at run time (tests, tools); cached by its text.
    Query& runText(const QString& sql, const QVariantList& binds = {});
    // A cached statement on the driver's own handle, reset and ready to bind. For
    // the hot request paths, where QSqlQuery's QVariant traffic dominates.
    RawStatement& raw(const Sql& sql);
    // Runs an unprepared statement (schema, settings).
    void exec(const QString& sql);
    // First column of the first row, or an invalid variant.
    QVariant scalar(const Sql& sql, const QVariantList& binds = {});
    QVariant scalarText(const QString& sql, const QVariantList& binds = {});
    // This database's text of `sql`.
    const char* text(const Sql& sql) const { return m_pg ? sql.postgres : sql.sqlite; }
    qint64 lastInsertId(Query& q) const { return q.lastInsertId().toLongLong(); }

    // Locks a profile's row until the transaction ends (PostgreSQL). On SQLite the write
    // transaction already excludes every other writer, so nothing to do.
    void lockProfile(qint64 profileId);

    void begin();
    void commit();
    void rollback();

    // Name search over an index of trigrams: FTS5 on SQLite (when the library
    // has the trigram tokenizer), pg_trgm on PostgreSQL.
    bool hasTrigramSearch() const;
    // Creates or upgrades the schema; call once before serving. Safe to run
    // from several processes at once.
    static void migrate(const QString& location);
    // The schema version a database is at (0 before the first migration).
    static int schemaVersion(const QString& location);
    static int latestSchemaVersion();
    // Drops this thread's connections and cached statements.
    static void closeThreadConnections();
    // Connections open on all threads together (tests: zero once the server stopped).
    static int openConnections();

private:
    Query& execute(Query& q, const QVariantList& binds, const char* text);

    Connection* m_conn = nullptr;
    Backend m_backend = Backend::Sqlite;
    QSqlDatabase m_db;
    PgConnection* m_pg = nullptr;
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

// Commits made while it lives are on disk before they return. SQLite:
// synchronous=FULL on this thread's connection (set outside a transaction),
// other writes keep NORMAL (safe against crashes, may lose the last commits on
// power loss). PostgreSQL: synchronous_commit on for this connection.
class DurableWrites {
public:
    explicit DurableWrites(Db& db);
    ~DurableWrites();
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
