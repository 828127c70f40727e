#include "store/Db.h"

#include "store/Pg.h"
#include "store/RawStatement.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace solvane::server {

struct PgQuery {
    QByteArray sql; // PostgreSQL's text
    QByteArray name;
    PgParams params;
    PgResult result;
};

struct Connection {
    Backend backend = Backend::Sqlite;
    QString name;
    std::unique_ptr<PgConnection> pg;
    QHash<QString, Query*> statements; // built at run time, by their text
    QHash<const char*, Query*> native; // by the address of this dialect's text
    QHash<const char*, RawStatement*> raw;
    void clearStatements() {
        qDeleteAll(statements);
        statements.clear();
        qDeleteAll(native);
        native.clear();
        qDeleteAll(raw);
        raw.clear();
    }
    ~Connection() { clearStatements(); }
};

namespace {

std::atomic<bool> g_trigram{false};

std::atomic<int> g_openConnections{0};

// Per-thread registry of connections. Threads must release theirs on their own
// thread while the Qt SQL machinery is alive: request workers as they finish,
// pool jobs at the end of each job (see ThreadConnectionScope), the main thread
// when the server stops. The destructor below only runs for a thread that did
// not: by then (pthread TLS destruction, possibly after the QThread was
// joined and while the main thread tears down Qt's connection registry) touching
// the connections could free their statements twice, so it leaves them alone.
struct ThreadConnections {
    QHash<QString, Connection*> byPath;
    ~ThreadConnections() {
        if (!byPath.isEmpty()) {
            // Deliberately leaked; see above.
            std::fprintf(stderr, "solvane-server: %d database connection(s) not released by their thread\n",
                         int(byPath.size()));
        }
    }
    void closeAll() {
        for (Connection* c : std::as_const(byPath)) {
            c->clearStatements();
            if (c->backend == Backend::Sqlite) {
                {
                    QSqlDatabase db = QSqlDatabase::database(c->name, false);
                    db.close();
                }
                QSqlDatabase::removeDatabase(c->name);
            }
            delete c;
            g_openConnections.fetch_sub(1);
        }
        byPath.clear();
    }
};

thread_local ThreadConnections t_connections;
std::atomic<quint64> g_connectionCounter{0};

Connection* connectionFor(const QString& location) {
    auto it = t_connections.byPath.find(location);
    if (it != t_connections.byPath.end()) {
        return it.value();
    }
    auto* c = new Connection;
    c->backend = Db::backendOf(location);
    if (c->backend == Backend::Postgres) {
        try {
            c->pg = std::make_unique<PgConnection>(location);
        } catch (...) {
            delete c;
            throw;
        }
        t_connections.byPath.insert(location, c);
        g_openConnections.fetch_add(1);
        return c;
    }
    c->name = QStringLiteral("sv-%1").arg(++g_connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name);
    db.setDatabaseName(location);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(c->name);
        delete c;
        throw DbError(QStringLiteral("cannot open %1: %2").arg(location, err).toStdString());
    }
    QSqlQuery q(db);
    for (const char* pragma :
         {"PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL", "PRAGMA temp_store=MEMORY",
          "PRAGMA cache_size=-32000", "PRAGMA mmap_size=67108864"}) {
        q.exec(QString::fromLatin1(pragma));
        q.finish();
    }
    t_connections.byPath.insert(location, c);
    g_openConnections.fetch_add(1);
    return c;
}

} // namespace

Query::Query() = default;
Query::~Query() = default;
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

bool Query::next() {
    return m_pg ? m_pg->result.next() : m_sql.next();
}

QVariant Query::value(int column) const {
    return m_pg ? m_pg->result.value(column) : m_sql.value(column);
}

bool Query::isNull(int column) const {
    return m_pg ? m_pg->result.isNull(column) : m_sql.isNull(column);
}

void Query::finish() {
    if (m_pg) {
        m_pg->result.reset();
    } else {
        m_sql.finish();
    }
}

QVariant Query::lastInsertId() const {
    return m_pg ? m_pg->result.first() : m_sql.lastInsertId();
}

int Query::numRowsAffected() const {
    return m_pg ? m_pg->result.affected() : m_sql.numRowsAffected();
}

Backend Db::backendOf(const QString& location) {
    return location.startsWith(QLatin1String("postgres://")) ||
                   location.startsWith(QLatin1String("postgresql://"))
               ? Backend::Postgres
               : Backend::Sqlite;
}

Db::Db(const QString& location) {
    m_conn = connectionFor(location);
    m_backend = m_conn->backend;
    if (m_backend == Backend::Postgres) {
        m_pg = m_conn->pg.get();
    } else {
        m_db = QSqlDatabase::database(m_conn->name, false);
    }
}

struct QueryPrep {
    static Query* sqlite(QSqlDatabase& db, const QString& sql) {
        auto q = std::make_unique<Query>();
        q->m_sql = QSqlQuery(db);
        q->m_sql.setForwardOnly(true);
        if (!q->m_sql.prepare(sql)) {
            throw DbError(QStringLiteral("prepare failed: %1 in %2")
                              .arg(q->m_sql.lastError().text(), sql)
                              .toStdString());
        }
        return q.release();
    }

    static Query* pg(PgConnection& pg, QByteArray pgSql, int params) {
        auto q = std::make_unique<Query>();
        q->m_pg = std::make_unique<PgQuery>();
        q->m_pg->sql = std::move(pgSql);
        q->m_pg->name = pg.prepare(q->m_pg->sql, params);
        q->m_pg->params.resize(params);
        return q.release();
    }
};

Query& Db::run(const Sql& sql, const QVariantList& binds) {
    const char* text = this->text(sql);
    Query*& q = m_conn->native[text];
    if (!q) {
        q = m_pg ? QueryPrep::pg(*m_pg, QByteArray(text), pgParamCount(text))
                 : QueryPrep::sqlite(m_db, QString::fromUtf8(text));
    }
    return execute(*q, binds, text);
}

Query& Db::runText(const QString& sql, const QVariantList& binds) {
    Query*& q = m_conn->statements[sql];
    if (!q) {
        if (m_pg) {
            QByteArray pgSql = sql.toUtf8();
            const int params = pgParamCount(pgSql.constData());
            q = QueryPrep::pg(*m_pg, std::move(pgSql), params);
        } else {
            q = QueryPrep::sqlite(m_db, sql);
        }
    }
    return execute(*q, binds, nullptr);
}

Query& Db::execute(Query& q, const QVariantList& binds, const char* text) {
    if (PgQuery* pq = q.m_pg.get()) {
        pq->result.reset();
        pq->params.clear();
        for (int i = 0; i < binds.size() && i < int(pq->params.values.size()); ++i) {
            pq->params.setVariant(i, binds.at(i));
        }
        pq->result.reset(m_pg->execPrepared(pq->name, pq->params, pq->sql));
        return q;
    }
    QSqlQuery& s = q.m_sql;
    s.finish();
    for (int i = 0; i < binds.size(); ++i) {
        s.bindValue(i, binds.at(i));
    }
    if (!s.exec()) {
        throw DbError(QStringLiteral("query failed: %1 in %2")
                          .arg(s.lastError().text(), text ? QString::fromUtf8(text) : s.lastQuery())
                          .toStdString());
    }
    return q;
}

RawStatement& Db::raw(const Sql& sql) {
    const char* text = this->text(sql);
    RawStatement*& st = m_conn->raw[text];
    if (!st) {
        st = new RawStatement(*this, text);
    }
    st->reset();
    return *st;
}

void Db::exec(const QString& sql) {
    if (m_pg) {
        m_pg->exec(sql.toUtf8());
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        throw DbError(
            QStringLiteral("statement failed: %1 in %2").arg(q.lastError().text(), sql).toStdString());
    }
}

QVariant Db::scalar(const Sql& sql, const QVariantList& binds) {
    Query& q = run(sql, binds);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
    }
    q.finish();
    return v;
}

QVariant Db::scalarText(const QString& sql, const QVariantList& binds) {
    Query& q = runText(sql, binds);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
    }
    q.finish();
    return v;
}

void Db::lockProfile(qint64 profileId) {
    if (!m_pg) {
        return;
    }
    static constexpr Sql kLock{"", "SELECT 1 FROM profiles WHERE id=$1 FOR UPDATE"};
    run(kLock, {profileId}).finish();
}

void Db::begin() {
    if (m_pg) {
        // Row locks and MVCC: writers of different accounts never wait on each other.
        m_pg->exec("BEGIN");
        return;
    }
    // IMMEDIATE takes the write lock up front, so two writers queue on the busy
    // time-out instead of failing half way through.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Db::commit() {
    // A statement left mid-result would make COMMIT fail.
    for (Query* q : std::as_const(m_conn->statements)) {
        q->finish();
    }
    for (Query* q : std::as_const(m_conn->native)) {
        q->finish();
    }
    for (RawStatement* r : std::as_const(m_conn->raw)) {
        r->reset();
    }
    exec(QStringLiteral("COMMIT"));
}

void Db::rollback() {
    if (m_pg) {
        m_pg->tryExec("ROLLBACK");
        return;
    }
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

bool Db::hasTrigramSearch() const {
    return isPostgres() || g_trigram.load();
}

void Db::closeThreadConnections() {
    t_connections.closeAll();
}

int Db::openConnections() {
    return g_openConnections.load();
}

DurableWrites::DurableWrites(Db& db) : m_db(db) {
    // PostgreSQL commits with synchronous_commit=on already.
    if (!m_db.isPostgres()) {
        m_db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
}

DurableWrites::~DurableWrites() {
    if (m_db.isPostgres()) {
        return;
    }
    try {
        m_db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (...) {
    }
}

QString nowIso() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString isoFromSecs(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

namespace {
constexpr Sql kCurrentVersion{"SELECT coalesce(max(version), 0) FROM schema_migrations",
                              "SELECT coalesce(max(version), 0) FROM schema_migrations"};
} // namespace

int Db::latestSchemaVersion() {
    return int(schemaMigrations().size());
}

int Db::schemaVersion(const QString& location) {
    Db db(location);
    static constexpr Sql kExists{
        "SELECT 1 FROM sqlite_master WHERE type='table' AND name='schema_migrations'",
        "SELECT 1 FROM information_schema.tables WHERE table_name='schema_migrations' "
        "AND table_schema=current_schema()"};
    if (!db.scalar(kExists).isValid()) {
        return 0;
    }
    return db.scalar(kCurrentVersion).toInt();
}

void Db::migrate(const QString& location) {
    Db db(location);
    if (!db.isPostgres()) {
        QSqlQuery q(db.handle());
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.finish();
    }
    db.begin();
    try {
        if (db.isPostgres()) {
            // Several processes may start at once: one migrates, the others wait
            // here and then find nothing left to do.
            db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7157001)"));
        }
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, "
                               "applied_at TEXT NOT NULL)"));
        const int current = db.scalar(kCurrentVersion).toInt();
        const auto& steps = schemaMigrations();
        for (int v = current + 1; v <= int(steps.size()); ++v) {
            const Migration& m = steps[size_t(v - 1)];
            for (const char* stmt : db.isPostgres() ? m.postgres : m.sqlite) {
                db.exec(QString::fromUtf8(stmt));
            }
            static constexpr Sql kApplied{"INSERT INTO schema_migrations(version, applied_at) VALUES(?,?)",
                                          "INSERT INTO schema_migrations(version, applied_at) VALUES($1,$2)"};
            db.run(kApplied, {v, nowIso()});
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (db.isPostgres()) {
        return;
    }
    // Substring search over names; the trigram tokenizer needs SQLite 3.34 or newer,
    // so a build without it serves search from the scan below and stays on schema.
    QSqlQuery fts(db.handle());
    const bool ok = fts.exec(QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(name, content='items', content_rowid='id', "
        "tokenize='trigram')"));
    if (ok) {
        // An import adds a whole catalogue at once: a bigger buffer of pending
        // terms (1 MiB by default) writes fewer, larger segments and merges less.
        fts.exec(QStringLiteral("INSERT INTO items_fts(items_fts, rank) VALUES('hashsize', 8388608)"));
    }
    g_trigram.store(ok);
}

} // namespace solvane::server
