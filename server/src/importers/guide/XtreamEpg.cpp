#include "importers/guide/XtreamEpg.h"

#include "util/Json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace solvane::server {

namespace {

// Panels send base64 mostly, but some send the text itself; text that does not
// decode strictly as base64 into UTF-8 is taken as it is.
QString decodedText(const QJsonValue& v) {
    const QString raw = json::text(v).trimmed();
    if (raw.isEmpty()) {
        return {};
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(raw.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || raw.size() % 4 != 0) {
        return raw;
    }
    QString text = QString::fromUtf8(*decoded);
    if (text.contains(QChar::ReplacementCharacter)) {
        return raw;
    }
    return text.trimmed();
}

qint64 timeOf(const QJsonObject& o, const char* stampKey, std::initializer_list<const char*> textKeys) {
    bool ok = false;
    const qint64 stamp = json::integer(o.value(QLatin1String(stampKey)), 0, &ok);
    if (ok && stamp > 0) {
        return stamp;
    }
    for (const char* k : textKeys) {
        const QString t = json::text(o.value(QLatin1String(k))).trimmed();
        // "end" often holds a stamp where "stop" holds the text.
        const qint64 n = t.toLongLong(&ok);
        if (ok && n > 100000000) {
            return n;
        }
        QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (d.isValid()) {
            d.setTimeSpec(Qt::UTC);
            return d.toSecsSinceEpoch();
        }
    }
    return 0;
}

} // namespace

QList<XmltvProgramme> parseXtreamEpg(const QJsonValue& answer, const QString& fallbackChannel) {
    QList<XmltvProgramme> out;
    const QJsonValue listings = answer.toObject().value(QLatin1String("epg_listings"));
    QJsonArray list = listings.toArray();
    if (listings.isObject()) {
        for (const QJsonValue& v : listings.toObject()) {
            list.append(v);
        }
    }
    for (const QJsonValue& v : std::as_const(list)) {
        const QJsonObject o = v.toObject();
        XmltvProgramme p;
        p.start = timeOf(o, "start_timestamp", {"start"});
        p.stop = timeOf(o, "stop_timestamp", {"end", "stop"});
        if (p.start <= 0 || p.stop <= p.start) {
            continue;
        }
        p.channel = json::text(o.value(QLatin1String("channel_id"))).trimmed();
        if (p.channel.isEmpty()) {
            p.channel = fallbackChannel;
        }
        p.title = decodedText(o.value(QLatin1String("title"))).left(1000);
        p.description = decodedText(o.value(QLatin1String("description"))).left(8000);
        out.append(std::move(p));
    }
    return out;
}

} // namespace solvane::server
