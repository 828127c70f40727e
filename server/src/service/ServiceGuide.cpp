#include "importers/guide/GuideWriter.h"
#include "service/Service.h"
#include "store/Db.h"
#include "store/RawStatement.h"
#include "util/JsonWriter.h"

#include <QDateTime>

namespace solvane::server {

namespace {

constexpr int kMaxGuideChannels = 200;
constexpr qint64 kMaxGuideRangeSecs = 48 * 3600;

ApiError guideValidation(const QString& message, const char* field) {
    return ApiError(
        400, QStringLiteral("VALIDATION_ERROR"), message,
        {{QStringLiteral("fields"), QJsonObject{{QLatin1String(field), QStringLiteral("invalid")}}}});
}

// `channels=a,b,c`: each reference percent-encoded on its own, so a comma
// inside one (%2C) stays inside it.
QStringList channelRefs(const Request& req) {
    const QString encoded = req.query.queryItemValue(QStringLiteral("channels"), QUrl::FullyEncoded);
    if (encoded.isEmpty()) {
        throw guideValidation(QStringLiteral("\"channels\" must name at least one channel."), "channels");
    }
    QStringList refs;
    for (const QString& part : encoded.split(QLatin1Char(','))) {
        QByteArray raw = part.toUtf8();
        raw.replace('+', ' ');
        const QString ref = QUrl::fromPercentEncoding(raw);
        if (ref.isEmpty()) {
            throw guideValidation(QStringLiteral("\"channels\" has an empty channel reference."), "channels");
        }
        refs.append(ref);
        if (refs.size() > kMaxGuideChannels) {
            throw guideValidation(
                QStringLiteral("\"channels\" may name at most %1 channels.").arg(kMaxGuideChannels),
                "channels");
        }
    }
    return refs;
}

qint64 timeParam(const Request& req, const char* name) {
    const QString text = req.queryValue(QLatin1String(name)).trimmed();
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (text.isEmpty() || !t.isValid()) {
        throw guideValidation(QStringLiteral("\"%1\" must be an ISO-8601 time.").arg(QLatin1String(name)),
                              name);
    }
    if (t.timeSpec() == Qt::LocalTime) {
        t.setTimeSpec(Qt::UTC); // a time without a zone is read as UTC, as the guide's are
    }
    return t.toSecsSinceEpoch();
}

// Columns from `first` on: start, stop, title, description.
void writeProgramme(JsonWriter& w, const RawStatement& q, int first = 0) {
    w.beginObject();
    w.key("title").string(q.utf8(first + 2));
    w.key("description").string(q.utf8(first + 3));
    w.key("start").string(isoFromSecs(q.int64(first)));
    w.key("end").string(isoFromSecs(q.int64(first + 1)));
    w.endObject();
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

// The reads of one answer see one state of the guide, never half of a swap.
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

Response Service::guideNowNext(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    const QStringList refs = channelRefs(req);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    JsonWriter w(refs.size() * 400 + 64);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    ReadSnapshot snapshot(db);
    if (db.isPostgres()) {
        // One statement for all channels: a round trip per channel would cost
        // more than the lookups themselves.
        const QString array = pgTextArray(refs);
        RawStatement& q = db.raw(
            "SELECT r.ord, n.start, n.stop, n.title, n.description, x.start, x.stop, x.title, x.description "
            "FROM unnest(CAST(? AS TEXT[])) WITH ORDINALITY AS r(ch, ord) "
            "LEFT JOIN LATERAL (SELECT start, stop, title, description FROM programmes WHERE profile_id=? "
            "AND channel=r.ch AND start>? AND start<=? AND stop>? ORDER BY start DESC LIMIT 1) n ON true "
            "LEFT JOIN LATERAL (SELECT start, stop, title, description FROM programmes WHERE profile_id=? "
            "AND channel=r.ch AND start>=COALESCE(n.stop, ?) ORDER BY start LIMIT 1) x ON true ORDER BY "
            "r.ord");
        q.text(1, array, false);
        q.integer(2, p.id);
        q.integer(3, now - kMaxProgrammeSecs);
        q.integer(4, now);
        q.integer(5, now);
        q.integer(6, p.id);
        q.integer(7, now);
        for (const QString& ref : refs) {
            if (!q.step()) {
                throw DbError("now/next: fewer rows than channels");
            }
            w.beginObject().key("channel").string(ref);
            for (const auto& [key, column] : {std::pair{"now", 1}, std::pair{"next", 5}}) {
                w.key(key);
                if (q.isNull(column)) {
                    w.null();
                } else {
                    writeProgramme(w, q, column);
                }
            }
            w.endObject();
        }
        q.reset();
        w.endArray().endObject();
        return Response{200, w.take()};
    }
    for (const QString& ref : refs) {
        w.beginObject().key("channel").string(ref);
        // The latest start at or before now that has not ended yet.
        RawStatement& cur =
            db.raw("SELECT start, stop, title, description FROM programmes WHERE profile_id=? "
                   "AND channel=? AND start>? AND start<=? AND stop>? ORDER BY start DESC LIMIT 1");
        cur.integer(1, p.id);
        cur.text(2, ref, false);
        cur.integer(3, now - kMaxProgrammeSecs);
        cur.integer(4, now);
        cur.integer(5, now);
        qint64 after = now;
        w.key("now");
        if (cur.step()) {
            after = cur.int64(1);
            writeProgramme(w, cur);
        } else {
            w.null();
        }
        cur.reset();
        RawStatement& next =
            db.raw("SELECT start, stop, title, description FROM programmes WHERE profile_id=? "
                   "AND channel=? AND start>=? ORDER BY start LIMIT 1");
        next.integer(1, p.id);
        next.text(2, ref, false);
        next.integer(3, after);
        w.key("next");
        if (next.step()) {
            writeProgramme(w, next);
        } else {
            w.null();
        }
        next.reset();
        w.endObject();
    }
    w.endArray().endObject();
    return Response{200, w.take()};
}

Response Service::guideRange(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    const QStringList refs = channelRefs(req);
    const qint64 from = timeParam(req, "from");
    qint64 to = timeParam(req, "to");
    if (to <= from) {
        throw guideValidation(QStringLiteral("\"to\" must be later than \"from\"."), "to");
    }
    to = qMin(to, from + kMaxGuideRangeSecs);
    JsonWriter w(refs.size() * 4000 + 64);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    ReadSnapshot snapshot(db);
    if (db.isPostgres()) {
        // One statement for all channels, its rows grouped by channel here.
        RawStatement& q =
            db.raw("SELECT channel, start, stop, title, description FROM programmes "
                   "WHERE profile_id=? AND channel=ANY(CAST(? AS TEXT[])) AND start>? AND start<? "
                   "AND stop>? ORDER BY channel, start");
        const QString array = pgTextArray(refs);
        q.integer(1, p.id);
        q.text(2, array, false);
        q.integer(3, from - kMaxProgrammeSecs);
        q.integer(4, to);
        q.integer(5, from);
        QHash<QString, QByteArray> byChannel;
        while (q.step()) {
            JsonWriter one(256);
            writeProgramme(one, q, 1);
            QByteArray& list = byChannel[q.string(0)];
            if (!list.isEmpty()) {
                list += ',';
            }
            list += one.take();
        }
        q.reset();
        for (const QString& ref : refs) {
            w.beginObject().key("channel").string(ref).key("programmes");
            w.raw("[" + byChannel.value(ref) + "]");
            w.endObject();
        }
        w.endArray().endObject();
        return Response{200, w.take()};
    }
    for (const QString& ref : refs) {
        w.beginObject().key("channel").string(ref).key("programmes").beginArray();
        // Overlapping [from, to): programmes are at most kMaxProgrammeSecs long,
        // so the key's range starts that far before `from`.
        RawStatement& q = db.raw("SELECT start, stop, title, description FROM programmes WHERE profile_id=? "
                                 "AND channel=? AND start>? AND start<? AND stop>? ORDER BY start");
        q.integer(1, p.id);
        q.text(2, ref, false);
        q.integer(3, from - kMaxProgrammeSecs);
        q.integer(4, to);
        q.integer(5, from);
        while (q.step()) {
            writeProgramme(w, q);
        }
        q.reset();
        w.endArray().endObject();
    }
    w.endArray().endObject();
    return Response{200, w.take()};
}

} // namespace solvane::server
