#include "lib/core/network/Endpoints.h"

#include <QUrl>

#include <stdexcept>

namespace solvane::Endpoints {

QString segment(QStringView value) {
    if (value == u"." || value == u"..") {
        throw std::invalid_argument("a path segment may not be \".\" or \"..\"");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

namespace {
QString underProfile(QStringView uuid, QStringView tail) {
    return QStringLiteral("/profiles/") + segment(uuid) + tail.toString();
}
} // namespace

QString channels(QStringView uuid) {
    return underProfile(uuid, u"/channels");
}
QString movies(QStringView uuid) {
    return underProfile(uuid, u"/movies");
}
QString series(QStringView uuid) {
    return underProfile(uuid, u"/series");
}
QString categories(QStringView uuid) {
    return underProfile(uuid, u"/categories");
}
QString favorites(QStringView uuid) {
    return underProfile(uuid, u"/favorites");
}
QString continueWatching(QStringView uuid) {
    return underProfile(uuid, u"/continue-watching");
}
QString recentlyPlayed(QStringView uuid) {
    return underProfile(uuid, u"/recently-played");
}
QString stream(QStringView uuid, QStringView kind, QStringView ref) {
    return underProfile(uuid, u"/stream/") + segment(kind) + QLatin1Char('/') + segment(ref);
}
QString catchup(QStringView uuid, QStringView channelRef, qint64 startSecs, qint64 durationSecs) {
    return underProfile(uuid, u"/catchup/") + segment(channelRef) +
           QStringLiteral("?start=%1&duration=%2").arg(startSecs).arg(durationSecs);
}
QString seriesDetail(qint64 id) {
    return QStringLiteral("/series/") + QString::number(id);
}
QString profile(QStringView uuid) {
    return underProfile(uuid, u"");
}
QString profileDefault(QStringView uuid) {
    return underProfile(uuid, u"/set-default");
}
QString profileRefresh(QStringView uuid) {
    return underProfile(uuid, u"/refresh");
}
QString notificationRead(qint64 id) {
    return QStringLiteral("/notifications/") + QString::number(id) + QStringLiteral("/read");
}

QString channelList(const QStringList& channels) {
    QString out;
    for (const QString& channel : channels) {
        if (!out.isEmpty()) {
            out += QLatin1Char(',');
        }
        out += QString::fromLatin1(QUrl::toPercentEncoding(channel));
    }
    return out;
}

QString isoUtc(const QDateTime& time) {
    QDateTime utc = time.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

QString epgNowNext(QStringView uuid, const QStringList& channels) {
    return underProfile(uuid, u"/epg/now-next") + QStringLiteral("?channels=") + channelList(channels);
}

QString epg(QStringView uuid, const QStringList& channels, const QDateTime& from, const QDateTime& to) {
    // The times' characters (digits, "-", ":", "T", "Z") need no encoding in a query.
    return underProfile(uuid, u"/epg") + QStringLiteral("?channels=") + channelList(channels) +
           QStringLiteral("&from=") + isoUtc(from) + QStringLiteral("&to=") + isoUtc(to);
}

} // namespace solvane::Endpoints
