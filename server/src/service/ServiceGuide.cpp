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

void writeProgramme(JsonWriter& w, const RawStatement& q) {
    w.beginObject();
    w.key("title").string(q.utf8(2));
    w.key("description").string(q.utf8(3));
    w.key("start").string(isoFromSecs(q.int64(0)));
    w.key("end").string(isoFromSecs(q.int64(1)));
    w.endObject();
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
