#include "store/RawStatement.h"

#include "store/Db.h"
#include "store/Pg.h"

#include <QSqlDriver>
#include <QStringEncoder>

#include <sqlite3.h>

namespace solvane::server {

struct PgStatement {
    PgConnection* conn = nullptr;
    QByteArray sql;
    QByteArray name;
    PgParams params;
    PgResult result;
    bool executed = false;

    void run() {
        result.reset(conn->execPrepared(name, params, sql));
        executed = true;
    }
};

RawStatement::RawStatement(Db& db, const char* sql) {
    if (db.isPostgres()) {
        m_pg = std::make_unique<PgStatement>();
        m_pg->conn = &db.pg();
        m_pg->sql = QByteArray(sql);
        const int params = pgParamCount(sql);
        m_pg->name = m_pg->conn->prepare(m_pg->sql, params);
        m_pg->params.resize(params);
        return;
    }
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw DbError("the database driver does not expose an SQLite handle");
    }
    m_db = *static_cast<sqlite3* const*>(handle.constData());
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        throw DbError(std::string("prepare failed: ") + sqlite3_errmsg(m_db) + " in " + sql);
    }
}

RawStatement::RawStatement(Db& db, const Sql& sql) : RawStatement(db, db.text(sql)) {}

RawStatement::~RawStatement() {
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
    }
}

void RawStatement::text(int i, const QString& s, bool nullIfEmpty) {
    if (m_pg) {
        if (s.isNull() || (nullIfEmpty && s.isEmpty())) {
            m_pg->params.setNull(i - 1);
        } else {
            m_pg->params.setText(i - 1, s);
        }
        return;
    }
    if (s.isNull() || (nullIfEmpty && s.isEmpty())) {
        sqlite3_bind_null(m_stmt, i);
        return;
    }
    if (size_t(i) > m_utf8.size()) {
        m_utf8.resize(size_t(i));
    }
    QByteArray& buf = m_utf8[size_t(i - 1)];
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Growing only: the buffer keeps its capacity for the next value.
    const qsizetype need = toUtf8.requiredSpace(s.size());
    if (buf.size() < need) {
        buf.resize(need);
    }
    char* end = toUtf8.appendToBuffer(buf.data(), s);
    sqlite3_bind_text(m_stmt, i, buf.constData(), int(end - buf.constData()), SQLITE_STATIC);
}

void RawStatement::blob(int i, const QByteArray& b) {
    if (m_pg) {
        m_pg->params.setBytes(i - 1, b);
        return;
    }
    sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_STATIC);
}

void RawStatement::integer(int i, qint64 v) {
    if (m_pg) {
        m_pg->params.setInt(i - 1, v);
        return;
    }
    sqlite3_bind_int64(m_stmt, i, v);
}

void RawStatement::real(int i, double v) {
    if (m_pg) {
        m_pg->params.setReal(i - 1, v);
        return;
    }
    sqlite3_bind_double(m_stmt, i, v);
}

void RawStatement::null(int i) {
    if (m_pg) {
        m_pg->params.setNull(i - 1);
        return;
    }
    sqlite3_bind_null(m_stmt, i);
}

void RawStatement::variant(int i, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        null(i);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        real(i, v.toDouble());
    } else {
        integer(i, v.toLongLong());
    }
}

qint64 RawStatement::exec() {
    if (m_pg) {
        m_pg->run();
        const qint64 id = m_pg->result.first().toLongLong();
        reset();
        return id;
    }
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw DbError(std::string("statement failed: ") + sqlite3_errmsg(m_db));
    }
    return sqlite3_last_insert_rowid(m_db);
}

bool RawStatement::step() {
    if (m_pg) {
        if (!m_pg->executed) {
            m_pg->run();
        }
        return m_pg->result.next();
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        const std::string err = sqlite3_errmsg(m_db);
        sqlite3_reset(m_stmt);
        throw DbError("query failed: " + err);
    }
    return false;
}

void RawStatement::reset() {
    if (m_pg) {
        m_pg->result.reset();
        m_pg->params.clear();
        m_pg->executed = false;
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool RawStatement::isNull(int col) const {
    if (m_pg) {
        return m_pg->result.isNull(col);
    }
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 RawStatement::int64(int col) const {
    if (m_pg) {
        return m_pg->result.int64(col);
    }
    return sqlite3_column_int64(m_stmt, col);
}

double RawStatement::real(int col) const {
    if (m_pg) {
        return m_pg->result.real(col);
    }
    return sqlite3_column_double(m_stmt, col);
}

QByteArrayView RawStatement::utf8(int col) const {
    if (m_pg) {
        return m_pg->result.utf8(col);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

QString RawStatement::string(int col) const {
    const QByteArrayView v = utf8(col);
    return QString::fromUtf8(v.data(), v.size());
}

} // namespace solvane::server
