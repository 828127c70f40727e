#include "core/network/Endpoints.h"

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

} // namespace solvane::Endpoints
