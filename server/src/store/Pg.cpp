#include "store/Pg.h"

#include "store/Db.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace solvane::server {

namespace {

// Type oids of pg_type that matter for reading values back.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

} // namespace

int pgParamCount(const char* sql) {
    int highest = 0;
    bool quoted = false;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'') {
            quoted = !quoted;
        } else if (!quoted && *p == '$' && std::isdigit(uchar(p[1]))) {
            int n = 0;
            while (std::isdigit(uchar(p[1]))) {
                n = n * 10 + (*++p - '0');
            }
            highest = qMax(highest, n);
        }
    }
    return highest;
}

void PgParams::resize(int n) {
    values.resize(size_t(n));
    isNull.assign(size_t(n), 1);
    formats.assign(size_t(n), 0);
}

void PgParams::clear() {
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].clear();
        isNull[i] = 1;
        formats[i] = 0;
    }
}

void PgParams::setNull(int index) {
    isNull[size_t(index)] = 1;
    formats[size_t(index)] = 0;
}

void PgParams::setUtf8(int index, QByteArray utf8) {
    // PostgreSQL text cannot hold NUL; a source that sends one loses it.
    if (utf8.contains('\0')) {
        utf8.replace('\0', QByteArray());
    }
    values[size_t(index)] = std::move(utf8);
    isNull[size_t(index)] = 0;
    formats[size_t(index)] = 0;
}

void PgParams::setText(int index, const QString& s) {
    setUtf8(index, s.toUtf8());
}

void PgParams::setBytes(int index, const QByteArray& b) {
    values[size_t(index)] = b;
    isNull[size_t(index)] = 0;
    formats[size_t(index)] = 1;
}

void PgParams::setInt(int index, qint64 v) {
    values[size_t(index)] = QByteArray::number(v);
    isNull[size_t(index)] = 0;
    formats[size_t(index)] = 0;
}

void PgParams::setReal(int index, double v) {
    values[size_t(index)] = QByteArray::number(v, 'g', 17);
    isNull[size_t(index)] = 0;
    formats[size_t(index)] = 0;
}

void PgParams::setVariant(int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        setNull(index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        setBytes(index, v.toByteArray());
        break;
    case QMetaType::Bool:
        setInt(index, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setReal(index, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        setInt(index, v.toLongLong());
        break;
    default:
        setText(index, v.toString());
    }
}

PgResult::PgResult(pg_result* r) : m_res(r) {}

PgResult::~PgResult() {
    reset();
}

void PgResult::reset(pg_result* r) {
    if (m_res) {
        PQclear(m_res);
    }
    m_res = r;
    m_row = -1;
}

bool PgResult::next() {
    if (!m_res || m_row + 1 >= PQntuples(m_res)) {
        return false;
    }
    ++m_row;
    return true;
}

int PgResult::rows() const {
    return m_res ? PQntuples(m_res) : 0;
}

int PgResult::affected() const {
    return m_res ? std::atoi(PQcmdTuples(m_res)) : 0;
}

bool PgResult::isNull(int col) const {
    return !m_res || m_row < 0 || PQgetisnull(m_res, m_row, col);
}

qint64 PgResult::int64(int col) const {
    if (isNull(col)) {
        return 0;
    }
    const char* v = PQgetvalue(m_res, m_row, col);
    if (v[0] == 't' || v[0] == 'f') {
        return v[0] == 't';
    }
    return std::strtoll(v, nullptr, 10);
}

double PgResult::real(int col) const {
    return isNull(col) ? 0.0 : std::strtod(PQgetvalue(m_res, m_row, col), nullptr);
}

QByteArrayView PgResult::utf8(int col) const {
    if (isNull(col)) {
        return {};
    }
    return QByteArrayView(PQgetvalue(m_res, m_row, col), PQgetlength(m_res, m_row, col));
}

QVariant PgResult::value(int col) const {
    if (!m_res || m_row < 0 || col >= PQnfields(m_res)) {
        return {};
    }
    const Oid type = PQftype(m_res, col);
    if (PQgetisnull(m_res, m_row, col)) {
        return QVariant(QMetaType(type == kBytea ? QMetaType::QByteArray : QMetaType::QString));
    }
    const char* v = PQgetvalue(m_res, m_row, col);
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
        return QVariant(qlonglong(std::strtoll(v, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(std::strtod(v, nullptr));
    case kBool:
        return QVariant(qlonglong(v[0] == 't' ? 1 : 0));
    case kBytea: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(v, PQgetlength(m_res, m_row, col)));
    }
}

QVariant PgResult::first() const {
    if (!m_res || PQntuples(m_res) == 0 || PQnfields(m_res) == 0 || PQgetisnull(m_res, 0, 0)) {
        return {};
    }
    return QVariant(qlonglong(std::strtoll(PQgetvalue(m_res, 0, 0), nullptr, 10)));
}

PgConnection::PgConnection(const QString& url) {
    m_conn = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message names host and user, never the password.
        const QString err = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(QStringLiteral("cannot connect to PostgreSQL: %1").arg(err).toStdString());
    }
    // Notices (for example "relation already exists, skipping") are not errors.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    exec("SET client_encoding TO 'UTF8'; SET standard_conforming_strings TO on");
}

PgConnection::~PgConnection() {
    if (m_conn) {
        PQfinish(m_conn);
    }
}

QString PgConnection::lastError() const {
    return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
}

QByteArray PgConnection::prepare(const QByteArray& pgSql, int paramCount) {
    auto it = m_prepared.constFind(pgSql);
    if (it != m_prepared.constEnd()) {
        return it.value();
    }
    const QByteArray name = "s" + QByteArray::number(m_prepared.size() + 1);
    PGresult* r = PQprepare(m_conn, name.constData(), pgSql.constData(), paramCount, nullptr);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString err = ok ? QString() : lastError();
    PQclear(r);
    if (!ok) {
        throw DbError(
            QStringLiteral("prepare failed: %1 in %2").arg(err, QString::fromUtf8(pgSql)).toStdString());
    }
    m_prepared.insert(pgSql, name);
    return name;
}

pg_result* PgConnection::execPrepared(const QByteArray& name, const PgParams& params,
                                      const QByteArray& sqlForErrors) {
    const int n = int(params.values.size());
    std::vector<const char*> values(static_cast<size_t>(n));
    std::vector<int> lengths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        values[size_t(i)] = params.isNull[size_t(i)] ? nullptr : params.values[size_t(i)].constData();
        lengths[size_t(i)] = int(params.values[size_t(i)].size());
    }
    PGresult* r =
        PQexecPrepared(m_conn, name.constData(), n, values.data(), lengths.data(), params.formats.data(), 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString err = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : lastError();
        PQclear(r);
        throw DbError(
            QStringLiteral("query failed: %1 in %2").arg(err, QString::fromUtf8(sqlForErrors)).toStdString());
    }
    return r;
}

void PgConnection::exec(const QByteArray& sql) {
    PGresult* r = PQexec(m_conn, sql.constData());
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString err = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : lastError();
        PQclear(r);
        throw DbError(
            QStringLiteral("statement failed: %1 in %2").arg(err, QString::fromUtf8(sql)).toStdString());
    }
    PQclear(r);
}

bool PgConnection::tryExec(const QByteArray& sql) {
    PGresult* r = PQexec(m_conn, sql.constData());
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

void PgConnection::copyIn(const QByteArray& copySql, const QByteArray& data) {
    PGresult* r = PQexec(m_conn, copySql.constData());
    const bool started = r && PQresultStatus(r) == PGRES_COPY_IN;
    QString err = started ? QString() : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!started) {
        throw DbError(QStringLiteral("copy failed: %1").arg(err).toStdString());
    }
    bool sent = true;
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype at = 0; sent && at < data.size(); at += kChunk) {
        sent = PQputCopyData(m_conn, data.constData() + at, int(qMin(kChunk, data.size() - at))) == 1;
    }
    PQputCopyEnd(m_conn, sent ? nullptr : "client stopped");
    bool ok = sent;
    while ((r = PQgetResult(m_conn)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            err = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!ok) {
        throw DbError(QStringLiteral("copy failed: %1").arg(err.isEmpty() ? lastError() : err).toStdString());
    }
}

void copyField(QByteArray& out, const QString& text, bool nullIfEmpty) {
    if (text.isNull() || (nullIfEmpty && text.isEmpty())) {
        copyNull(out);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            break; // text cannot hold NUL
        default:
            out += c;
        }
    }
    out += '\t';
}

void copyField(QByteArray& out, qint64 v) {
    out += QByteArray::number(v);
    out += '\t';
}

void copyField(QByteArray& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        copyNull(out);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        out += QByteArray::number(v.toDouble(), 'g', 17);
        out += '\t';
    } else {
        copyField(out, v.toLongLong());
    }
}

void copyNull(QByteArray& out) {
    out += "\\N\t";
}

void copyEndRow(QByteArray& out) {
    if (!out.isEmpty() && out.back() == '\t') {
        out.back() = '\n';
    } else {
        out += '\n';
    }
}

} // namespace solvane::server
