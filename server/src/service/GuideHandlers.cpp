#include "service/GuideHandlers.h"

#include "store/Db.h"
#include "store/GuideStore.h"
#include "store/ProfileStore.h"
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

void writeProgramme(JsonWriter& w, const Programme& p) {
    w.beginObject();
    w.key("title").string(p.title);
    w.key("description").string(p.description);
    w.key("start").string(isoFromSecs(p.start));
    w.key("end").string(isoFromSecs(p.stop));
    w.endObject();
}

} // namespace

void GuideHandlers::addRoutes(Router& r) {
    r.add("GET", QStringLiteral("/profiles/:uuid/epg/now-next"), bindHandler(this, &GuideHandlers::nowNext));
    r.add("GET", QStringLiteral("/profiles/:uuid/epg"), bindHandler(this, &GuideHandlers::range));
}

Response GuideHandlers::nowNext(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    const QStringList refs = channelRefs(req);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    JsonWriter w(refs.size() * 400 + 64);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    GuideStore(db).nowNext(p.id, refs, now, [&](int i, const Programme* cur, const Programme* next) {
        w.beginObject().key("channel").string(refs.at(i));
        for (const auto& [key, programme] : {std::pair{"now", cur}, std::pair{"next", next}}) {
            w.key(key);
            if (programme) {
                writeProgramme(w, *programme);
            } else {
                w.null();
            }
        }
        w.endObject();
    });
    w.endArray().endObject();
    return Response{200, w.take()};
}

Response GuideHandlers::range(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    const QStringList refs = channelRefs(req);
    const qint64 from = timeParam(req, "from");
    qint64 to = timeParam(req, "to");
    if (to <= from) {
        throw guideValidation(QStringLiteral("\"to\" must be later than \"from\"."), "to");
    }
    to = qMin(to, from + kMaxGuideRangeSecs);
    JsonWriter w(refs.size() * 4000 + 64);
    w.beginObject().key("success").boolean(true).key("data").beginArray();
    // Programmes come channel by channel in request order; channels without
    // any get an empty list.
    int open = -1;
    auto openUpTo = [&](int channel) {
        while (open < channel) {
            if (open >= 0) {
                w.endArray().endObject();
            }
            ++open;
            w.beginObject().key("channel").string(refs.at(open)).key("programmes").beginArray();
        }
    };
    GuideStore(db).range(p.id, refs, from, to, [&](int channel, const Programme& programme) {
        openUpTo(channel);
        writeProgramme(w, programme);
    });
    openUpTo(int(refs.size()) - 1);
    w.endArray().endObject();
    w.endArray().endObject();
    return Response{200, w.take()};
}

} // namespace solvane::server
