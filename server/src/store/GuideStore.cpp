#include "store/GuideStore.h"

#include "importers/guide/GuideWriter.h"
#include "store/Db.h"
#include "store/RawStatement.h"

namespace solvane::server {

namespace {

#define SV_RESULTS                                                                                           \
    "SELECT profile_id, origin, url, state, reason, channels, programmes, checked_at FROM guide_results "
constexpr Sql kResults{SV_RESULTS "WHERE profile_id=? ORDER BY profile_id, position",
                       SV_RESULTS "WHERE profile_id=$1 ORDER BY profile_id, position"};
constexpr Sql kResultsOfAccount{
    SV_RESULTS
    "WHERE profile_id IN (SELECT id FROM profiles WHERE account_id=?) ORDER BY profile_id, position",
    SV_RESULTS
    "WHERE profile_id IN (SELECT id FROM profiles WHERE account_id=$1) ORDER BY profile_id, position"};
#undef SV_RESULTS
constexpr Sql kDropResults{"DELETE FROM guide_results WHERE profile_id=?",
                           "DELETE FROM guide_results WHERE profile_id=$1"};
constexpr Sql kAddResult{
    "INSERT INTO guide_results(profile_id, position, origin, url, state, reason, channels, "
    "programmes, checked_at) VALUES(?,?,?,?,?,?,?,?,?)",
    "INSERT INTO guide_results(profile_id, position, origin, url, state, reason, channels, "
    "programmes, checked_at) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9)"};

// The latest start at or before now that has not ended yet (programmes are at
// most kMaxProgrammeSecs long, so the key's range starts that far back).
constexpr Sql kNow{"SELECT start, stop, title, description FROM programmes WHERE profile_id=? AND channel=? "
                   "AND start>? AND start<=? AND stop>? ORDER BY start DESC LIMIT 1",
                   nullptr};
constexpr Sql kNext{"SELECT start, stop, title, description FROM programmes WHERE profile_id=? AND channel=? "
                    "AND start>=? ORDER BY start LIMIT 1",
                    nullptr};
// PostgreSQL answers all channels in one statement: a round trip per channel
// would cost more than the lookups themselves.
constexpr Sql kNowNextAll{
    nullptr,
    "SELECT r.ord, n.start, n.stop, n.title, n.description, x.start, x.stop, x.title, x.description "
    "FROM unnest(CAST($1 AS TEXT[])) WITH ORDINALITY AS r(ch, ord) "
    "LEFT JOIN LATERAL (SELECT start, stop, title, description FROM programmes WHERE profile_id=$2 "
    "AND channel=r.ch AND start>$3 AND start<=$4 AND stop>$4 ORDER BY start DESC LIMIT 1) n ON true "
    "LEFT JOIN LATERAL (SELECT start, stop, title, description FROM programmes WHERE profile_id=$2 "
    "AND channel=r.ch AND start>=COALESCE(n.stop, $4) ORDER BY start LIMIT 1) x ON true ORDER BY r.ord"};

// Overlapping [from, to): starts from kMaxProgrammeSecs before `from`.
constexpr Sql kRange{
    "SELECT start, stop, title, description FROM programmes WHERE profile_id=? AND channel=? "
    "AND start>? AND start<? AND stop>? ORDER BY start",
    nullptr};
constexpr Sql kRangeAll{
    nullptr,
    "SELECT r.ord, p.start, p.stop, p.title, p.description FROM unnest(CAST($1 AS TEXT[])) WITH ORDINALITY "
    "AS r(ch, ord) JOIN programmes p ON p.profile_id=$2 AND p.channel=r.ch AND p.start>$3 AND p.start<$4 "
    "AND p.stop>$5 ORDER BY r.ord, p.start"};

// Columns from `first` on: start, stop, title, description.
Programme programmeAt(const RawStatement& q, int first) {
    enum { Start, Stop, Title, Description };
    return Programme{q.int64(first + Start), q.int64(first + Stop), q.utf8(first + Title),
                     q.utf8(first + Description)};
}

// A PostgreSQL text[] literal: every element quoted, so commas, braces and
// spaces inside references stay inside them.
QString pgTextArray(const QStringList& items) {
    QString out = QStringLiteral("{");
    for (const QString& item : items) {
        if (out.size() > 1) {
            out += QLatin1Char(',');
        }
        QString e = item;
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        e.replace(QLatin1Char('"'), QLatin1String("\\\""));
        out += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

// The reads of one answer see one state of the guide.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Db& db) : m_db(db) {
        m_db.exec(db.isPostgres() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                  : QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot() {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Db& m_db;
};

} // namespace

void GuideStore::nowNext(qint64 profileId, const QStringList& channels, qint64 now, const NowNext& fn) {
    ReadSnapshot snapshot(m_db);
    if (m_db.isPostgres()) {
        enum { Ord, Now, Next = Now + 4 };
        RawStatement& q = m_db.raw(kNowNextAll);
        q.text(1, pgTextArray(channels), false);
        q.integer(2, profileId);
        q.integer(3, now - kMaxProgrammeSecs);
        q.integer(4, now);
        for (int i = 0; i < channels.size(); ++i) {
            if (!q.step()) {
                throw DbError("now/next: fewer rows than channels");
            }
            const Programme cur = programmeAt(q, Now);
            const Programme next = programmeAt(q, Next);
            fn(i, q.isNull(Now) ? nullptr : &cur, q.isNull(Next) ? nullptr : &next);
        }
        q.reset();
        return;
    }
    for (int i = 0; i < channels.size(); ++i) {
        RawStatement& cur = m_db.raw(kNow);
        cur.integer(1, profileId);
        cur.text(2, channels.at(i), false);
        cur.integer(3, now - kMaxProgrammeSecs);
        cur.integer(4, now);
        cur.integer(5, now);
        RawStatement& next = m_db.raw(kNext);
        next.integer(1, profileId);
        next.text(2, channels.at(i), false);
        const bool hasNow = cur.step();
        Programme p;
        if (hasNow) {
            p = programmeAt(cur, 0);
        }
        next.integer(3, hasNow ? p.stop : now);
        if (next.step()) {
            const Programme n = programmeAt(next, 0);
            fn(i, hasNow ? &p : nullptr, &n);
        } else {
            fn(i, hasNow ? &p : nullptr, nullptr);
        }
        cur.reset();
        next.reset();
    }
}

void GuideStore::range(qint64 profileId, const QStringList& channels, qint64 from, qint64 to,
                       const InRange& fn) {
    ReadSnapshot snapshot(m_db);
    if (m_db.isPostgres()) {
        enum { Ord, First };
        RawStatement& q = m_db.raw(kRangeAll);
        q.text(1, pgTextArray(channels), false);
        q.integer(2, profileId);
        q.integer(3, from - kMaxProgrammeSecs);
        q.integer(4, to);
        q.integer(5, from);
        while (q.step()) {
            fn(int(q.int64(Ord)) - 1, programmeAt(q, First));
        }
        q.reset();
        return;
    }
    for (int i = 0; i < channels.size(); ++i) {
        RawStatement& q = m_db.raw(kRange);
        q.integer(1, profileId);
        q.text(2, channels.at(i), false);
        q.integer(3, from - kMaxProgrammeSecs);
        q.integer(4, to);
        q.integer(5, from);
        while (q.step()) {
            fn(i, programmeAt(q, 0));
        }
        q.reset();
    }
}

QList<GuideResultRow> GuideStore::results(qint64 account, qint64 profileId) {
    Query& q = profileId > 0 ? m_db.run(kResults, {profileId}) : m_db.run(kResultsOfAccount, {account});
    QList<GuideResultRow> out;
    while (q.next()) {
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toLongLong(),
                    q.value(6).toLongLong(), q.value(7).toString()});
    }
    q.finish();
    return out;
}

void GuideStore::setResults(qint64 profileId, const QList<GuideResultRow>& rows) {
    m_db.run(kDropResults, {profileId});
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const GuideResultRow& r = rows[i];
        m_db.run(kAddResult, {profileId, qint64(i), r.origin, r.url, r.state,
                              r.reason.isEmpty() ? QVariant() : QVariant(r.reason), r.channels, r.programmes,
                              r.checkedAt});
    }
}

} // namespace solvane::server
