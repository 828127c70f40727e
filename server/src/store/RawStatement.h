#pragma once

#include "store/Sql.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace solvane::server {

class Db;
struct PgStatement;

// A prepared statement on the connection's own handle (SQLite's, or libpq's),
// for the hot paths where QSqlQuery's per-value overhead would dominate.
class RawStatement {
public:
    // `sql` in this database's dialect.
    RawStatement(Db& db, const char* sql);
    // This database's text of `sql`.
    RawStatement(Db& db, const Sql& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // 1-based like SQLite. Text is converted to UTF-8 into a buffer of the
    // statement's own (SQLite would otherwise convert UTF-16 itself, allocating
    // for every value).
    void text(int i, const QString& s, bool nullIfEmpty = true);
    void blob(int i, const QByteArray& b); // not copied either
    void integer(int i, qint64 v);
    void real(int i, double v);
    void null(int i);
    void variant(int i, const QVariant& v);
    // Runs the statement, resets it and returns the last inserted row id
    // (PostgreSQL: the `id` the INSERT returned, or 0).
    qint64 exec();

    // Reading: step() until it returns false, then reset() (also done by exec()
    // and by the next bind through Db::raw()).
    bool step();
    void reset();
    bool isNull(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    QByteArrayView utf8(int col) const; // valid until the next step()
    QString string(int col) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_utf8; // per parameter, reused from one exec() to the next
    std::unique_ptr<PgStatement> m_pg;
};

} // namespace solvane::server
