#include "store/Db.h"

#include "store/RawStatement.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace solvane::server {

struct Connection {
    QString name;
    QHash<QString, QSqlQuery> statements;
    QHash<const char*, RawStatement*> raw;
    ~Connection() { qDeleteAll(raw); }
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
            c->statements.clear();
            qDeleteAll(c->raw);
            c->raw.clear();
            {
                QSqlDatabase db = QSqlDatabase::database(c->name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(c->name);
            delete c;
            g_openConnections.fetch_sub(1);
        }
        byPath.clear();
    }
};

thread_local ThreadConnections t_connections;
std::atomic<quint64> g_connectionCounter{0};

Connection* connectionFor(const QString& path) {
    auto it = t_connections.byPath.find(path);
    if (it != t_connections.byPath.end()) {
        return it.value();
    }
    auto* c = new Connection;
    c->name = QStringLiteral("sv-%1").arg(++g_connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(c->name);
        delete c;
        throw DbError(QStringLiteral("cannot open %1: %2").arg(path, err).toStdString());
    }
    QSqlQuery q(db);
    for (const char* pragma :
         {"PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL", "PRAGMA temp_store=MEMORY",
          "PRAGMA cache_size=-32000", "PRAGMA mmap_size=268435456"}) {
        q.exec(QString::fromLatin1(pragma));
        q.finish();
    }
    t_connections.byPath.insert(path, c);
    g_openConnections.fetch_add(1);
    return c;
}

} // namespace

Db::Db(const QString& path) {
    m_conn = connectionFor(path);
    m_db = QSqlDatabase::database(m_conn->name, false);
}

QSqlQuery& Db::run(const QString& sql, const QVariantList& binds) {
    Connection* c = m_conn;
    auto it = c->statements.find(sql);
    if (it == c->statements.end()) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            throw DbError(
                QStringLiteral("prepare failed: %1 in %2").arg(q.lastError().text(), sql).toStdString());
        }
        it = c->statements.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    q.finish();
    for (int i = 0; i < binds.size(); ++i) {
        q.bindValue(i, binds.at(i));
    }
    if (!q.exec()) {
        throw DbError(QStringLiteral("query failed: %1 in %2").arg(q.lastError().text(), sql).toStdString());
    }
    return q;
}

RawStatement& Db::raw(const char* sql) {
    RawStatement*& st = m_conn->raw[sql];
    if (!st) {
        st = new RawStatement(*this, sql);
    }
    st->reset();
    return *st;
}

void Db::exec(const QString& sql) {
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        throw DbError(
            QStringLiteral("statement failed: %1 in %2").arg(q.lastError().text(), sql).toStdString());
    }
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
    }
    q.finish();
    return v;
}

void Db::begin() {
    // IMMEDIATE takes the write lock up front, so two writers queue on the busy
    // time-out instead of failing half way through.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Db::commit() {
    // A statement left mid-result would make COMMIT fail.
    for (QSqlQuery& q : m_conn->statements) {
        q.finish();
    }
    for (RawStatement* r : std::as_const(m_conn->raw)) {
        r->reset();
    }
    exec(QStringLiteral("COMMIT"));
}

void Db::rollback() {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

bool Db::hasTrigramSearch() {
    return g_trigram.load();
}

void Db::closeThreadConnections() {
    t_connections.closeAll();
}

int Db::openConnections() {
    return g_openConnections.load();
}

QString nowIso() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString isoFromSecs(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

static const char* const kSchema[] = {
    R"(CREATE TABLE IF NOT EXISTS accounts(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        sync_version INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS devices(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        install_id TEXT, name TEXT, platform TEXT, model TEXT, os_version TEXT,
        app_version TEXT, build INTEGER,
        created_at TEXT NOT NULL, last_seen_at TEXT))",
    R"(CREATE TABLE IF NOT EXISTS tokens(
        hash BLOB PRIMARY KEY,
        device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        kind TEXT NOT NULL DEFAULT 'device',
        created_at TEXT NOT NULL) WITHOUT ROWID)",
    R"(CREATE INDEX IF NOT EXISTS tokens_device ON tokens(device_id))",
    R"(CREATE TABLE IF NOT EXISTS profiles(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        name TEXT NOT NULL, type TEXT NOT NULL,
        server_url TEXT, username TEXT, password_enc BLOB, m3u_url TEXT,
        is_default INTEGER NOT NULL DEFAULT 0,
        status TEXT NOT NULL DEFAULT 'active',
        import_state TEXT NOT NULL DEFAULT 'queued',
        import_message TEXT,
        import_generation INTEGER NOT NULL DEFAULT 0,
        last_sync_at TEXT,
        channels INTEGER NOT NULL DEFAULT 0,
        movies INTEGER NOT NULL DEFAULT 0,
        series INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS profiles_account ON profiles(account_id, id))",
    // kind: 'live', 'movie', 'series'
    R"(CREATE TABLE IF NOT EXISTS categories(
        id INTEGER PRIMARY KEY,
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        position INTEGER NOT NULL,
        item_count INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS categories_ref ON categories(profile_id, kind, external_id))",
    // kind: 0 live channel, 1 movie, 2 series, 3 episode. `position` is dense per
    // (profile, kind) so that any page is a range lookup. Episodes hang off their
    // series through series_id.
    R"(CREATE TABLE IF NOT EXISTS items(
        id INTEGER PRIMARY KEY,
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind INTEGER NOT NULL,
        position INTEGER NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        image TEXT,
        url TEXT,
        year INTEGER,
        rating REAL,
        category_id TEXT,
        epg_id TEXT,
        extra TEXT,
        series_id INTEGER,
        season INTEGER,
        episode INTEGER))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_page ON items(profile_id, kind, position))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_ref ON items(profile_id, kind, external_id))",
    R"(CREATE INDEX IF NOT EXISTS items_series ON items(series_id) WHERE series_id IS NOT NULL)",
    // Items by category; `position` is dense per category.
    R"(CREATE TABLE IF NOT EXISTS item_categories(
        category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        item_id INTEGER NOT NULL,
        PRIMARY KEY(category_id, position)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS series_info(
        series_id INTEGER PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE,
        fetched_at INTEGER NOT NULL,
        info TEXT))",
    R"(CREATE TABLE IF NOT EXISTS favorites(
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        title TEXT, poster TEXT,
        deleted INTEGER NOT NULL DEFAULT 0,
        version INTEGER NOT NULL,
        created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS favorites_version ON favorites(account_id, version))",
    R"(CREATE TABLE IF NOT EXISTS progress(
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        series_ref TEXT, season INTEGER, episode INTEGER,
        title TEXT, poster TEXT,
        position_seconds INTEGER NOT NULL DEFAULT 0,
        duration_seconds INTEGER NOT NULL DEFAULT 0,
        progress_percent REAL NOT NULL DEFAULT 0,
        completed INTEGER NOT NULL DEFAULT 0,
        deleted INTEGER NOT NULL DEFAULT 0,
        version INTEGER NOT NULL,
        updated_at TEXT NOT NULL, updated_secs INTEGER NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS progress_version ON progress(account_id, version))",
    R"(CREATE INDEX IF NOT EXISTS progress_recent ON progress(account_id, profile_uuid, updated_secs))",
    R"(CREATE TABLE IF NOT EXISTS applied_ops(
        account_id INTEGER NOT NULL,
        client_op_id TEXT NOT NULL,
        applied_at TEXT NOT NULL,
        PRIMARY KEY(account_id, client_op_id)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS notifications(
        id INTEGER PRIMARY KEY,
        account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
        type TEXT NOT NULL DEFAULT 'info',
        title TEXT NOT NULL DEFAULT '',
        body TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS notification_reads(
        notification_id INTEGER NOT NULL REFERENCES notifications(id) ON DELETE CASCADE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        read_at TEXT NOT NULL,
        PRIMARY KEY(notification_id, account_id)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS pairings(
        id INTEGER PRIMARY KEY,
        token_hash BLOB NOT NULL UNIQUE,
        code TEXT NOT NULL,
        tv_device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        approver_account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT,
        status TEXT NOT NULL DEFAULT 'pending',
        issued_token TEXT,
        expires_secs INTEGER NOT NULL,
        created_at TEXT NOT NULL))",
};

void Db::migrate(const QString& path) {
    Db db(path);
    QSqlQuery q(db.handle());
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.finish();
    db.begin();
    try {
        for (const char* stmt : kSchema) {
            db.exec(QString::fromUtf8(stmt));
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    // Substring search over names; the trigram tokenizer needs SQLite 3.34 or newer.
    QSqlQuery fts(db.handle());
    const bool ok = fts.exec(QStringLiteral(
        "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(name, content='items', content_rowid='id', "
        "tokenize='trigram')"));
    g_trigram.store(ok);
}

} // namespace solvane::server
