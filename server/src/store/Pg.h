#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

struct pg_conn;
struct pg_result;

namespace solvane::server {

// The number of parameters of a statement written for PostgreSQL: its highest
// `$n` outside quotes.
int pgParamCount(const char* sql);

// Parameters of one execution, in text form (bytea in binary form).
struct PgParams {
    std::vector<QByteArray> values;
    std::vector<char> isNull;
    std::vector<int> formats;
    void resize(int n);
    void clear();
    void setNull(int index);
    void setText(int index, const QString& s);
    void setUtf8(int index, QByteArray utf8);
    void setBytes(int index, const QByteArray& b);
    void setInt(int index, qint64 v);
    void setReal(int index, double v);
    void setVariant(int index, const QVariant& v);
};

// One result, read row by row.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r);
    ~PgResult();
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    void reset(pg_result* r = nullptr);
    bool valid() const { return m_res != nullptr; }
    // Moves to the next row; false after the last.
    bool next();
    int rows() const;
    int affected() const;
    bool isNull(int col) const;
    qint64 int64(int col) const;
    double real(int col) const;
    QByteArrayView utf8(int col) const;
    QVariant value(int col) const;
    // First column of the first row (RETURNING id), whatever row the cursor is on.
    QVariant first() const;

private:
    pg_result* m_res = nullptr;
    int m_row = -1;
};

// One libpq connection with its prepared statements (prepared once, by name).
class PgConnection {
public:
    explicit PgConnection(const QString& url);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return m_conn; }
    // Name of the prepared statement for this SQL (PostgreSQL's dialect).
    QByteArray prepare(const QByteArray& pgSql, int paramCount);
    // Runs a prepared statement; throws DbError on failure.
    pg_result* execPrepared(const QByteArray& name, const PgParams& params, const QByteArray& sqlForErrors);
    // Runs plain SQL (several statements allowed); throws DbError on failure.
    void exec(const QByteArray& sql);
    // Plain SQL whose failure is only reported (ROLLBACK).
    bool tryExec(const QByteArray& sql);
    // COPY ... FROM STDIN with `data` in COPY's text format.
    void copyIn(const QByteArray& copySql, const QByteArray& data);
    QString lastError() const;

private:
    pg_conn* m_conn = nullptr;
    QHash<QByteArray, QByteArray> m_prepared; // SQL -> statement name
};

// Appends one field in COPY's text format (tab separated, \N for NULL).
void copyField(QByteArray& out, const QString& text, bool nullIfEmpty = true);
void copyField(QByteArray& out, qint64 v);
void copyField(QByteArray& out, const QVariant& v);
void copyNull(QByteArray& out);
void copyEndRow(QByteArray& out);

} // namespace solvane::server
