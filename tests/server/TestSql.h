#pragma once

#include "store/Db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cctype>

namespace solvane::server::testsql {

// The tests write their own SQL once, in SQLite's dialect with `?` (or `?N`)
// parameters; on PostgreSQL those become `$N` outside quotes. Nothing else of
// the text changes, so a test statement keeps to what both databases accept.
inline QString forDb(const Db& db, const QString& sql) {
    if (!db.isPostgres()) {
        return sql;
    }
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int next = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '\'') {
            quoted = !quoted;
        }
        if (quoted || c != '?') {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        int n = 0;
        while (j < in.size() && std::isdigit(uchar(in.at(j)))) {
            n = n * 10 + (in.at(j) - '0');
            ++j;
        }
        if (j == i + 1) {
            n = ++next;
        }
        out += '$';
        out += QByteArray::number(n);
        i = j - 1;
    }
    return QString::fromUtf8(out);
}

inline Query& run(Db& db, const QString& sql, const QVariantList& binds = {}) {
    return db.runText(forDb(db, sql), binds);
}

inline QVariant scalar(Db& db, const QString& sql, const QVariantList& binds = {}) {
    return db.scalarText(forDb(db, sql), binds);
}

} // namespace solvane::server::testsql
