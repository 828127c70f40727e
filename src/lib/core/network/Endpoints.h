#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace solvane {

// Paths of the service API, relative to its base address. Every segment that comes from
// outside (uuids, item types, references) is percent-encoded, so a reference holding "/",
// "?" or "#" stays one segment; a segment that is exactly "." or ".." is refused
// (std::invalid_argument), because URLs normalise dot segments away.
namespace Endpoints {

QString segment(QStringView value);

QString channels(QStringView uuid);
QString movies(QStringView uuid);
QString series(QStringView uuid);
QString categories(QStringView uuid);
QString favorites(QStringView uuid);
QString continueWatching(QStringView uuid);
QString recentlyPlayed(QStringView uuid);
QString stream(QStringView uuid, QStringView kind, QStringView ref);
// A channel's archive: `durationSecs` from `startSecs` (epoch seconds); the query is part of it.
QString catchup(QStringView uuid, QStringView channelRef, qint64 startSecs, qint64 durationSecs);
QString seriesDetail(qint64 id);
QString profile(QStringView uuid);
QString profileDefault(QStringView uuid);
QString profileRefresh(QStringView uuid);
QString notificationRead(qint64 id);

// The programme guide's paths carry their query: "channels" is a list whose references are
// each percent-encoded and joined by bare commas, so a reference holding a comma stays one
// reference (encoding the whole list as one value would turn the separators into %2C).
// Times go as ISO-8601 UTC with whole seconds and a trailing "Z".
QString epgNowNext(QStringView uuid, const QStringList& channels);
QString epg(QStringView uuid, const QStringList& channels, const QDateTime& from, const QDateTime& to);
QString channelList(const QStringList& channels);
QString isoUtc(const QDateTime& time);

inline const QString devicesRegister = QStringLiteral("/devices/register");
inline const QString config = QStringLiteral("/config");
inline const QString authLogout = QStringLiteral("/auth/logout");
inline const QString appVersion = QStringLiteral("/app/version");
inline const QString profiles = QStringLiteral("/profiles");
inline const QString profilesValidate = QStringLiteral("/profiles/validate");
inline const QString profileFiles = QStringLiteral("/profiles/files");
inline const QString sync = QStringLiteral("/sync");
inline const QString notifications = QStringLiteral("/notifications");
inline const QString pairingCreate = QStringLiteral("/pairing/create");
inline const QString pairingStatus = QStringLiteral("/pairing/status");
inline const QString pairingApprove = QStringLiteral("/pairing/approve");
inline const QString pairingComplete = QStringLiteral("/pairing/complete");

} // namespace Endpoints
} // namespace solvane
