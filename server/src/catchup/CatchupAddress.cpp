#include "catchup/CatchupAddress.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace solvane::server::catchup {

namespace {

ArchiveAddress refuse(Refusal why, const QString& message) {
    return ArchiveAddress{QString(), why, message};
}

bool hasControl(const QString& s) {
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

QString number(qint64 n) {
    return QString::number(n);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The values a template may name, worked out once per request.
struct Values {
    qint64 start = 0;
    qint64 end = 0;
    qint64 now = 0;
    qint64 duration = 0;
    QDateTime local; // the start on the source's clock, for the date fields
    QString catchupId;
};

// Replaces every {name}, {name:N} and ${name} in `text`; nullopt with `error` set for a
// placeholder it does not know, a bad divisor or an unclosed brace.
std::optional<QString> expand(const QString& text, const Values& v, QString* error) {
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        const bool dollar = c == QLatin1Char('$') && i + 1 < n && text[i + 1] == QLatin1Char('{');
        if (c != QLatin1Char('{') && !dollar) {
            if (c == QLatin1Char('}')) {
                *error = QStringLiteral("The archive address has a '}' that opens nothing.");
                return std::nullopt;
            }
            out += c;
            ++i;
            continue;
        }
        const qsizetype open = dollar ? i + 1 : i;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            *error = QStringLiteral("The archive address has a '{' that is never closed.");
            return std::nullopt;
        }
        const QString inner = text.mid(open + 1, close - open - 1);
        QString name = inner;
        std::optional<qint64> divisor;
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            name = inner.left(colon);
            bool okN = false;
            const qint64 d = inner.mid(colon + 1).toLongLong(&okN);
            if (!okN || d <= 0) {
                *error = QStringLiteral("The archive address divides by \"%1\".").arg(inner.mid(colon + 1));
                return std::nullopt;
            }
            divisor = d;
        }
        const bool divisible = name == QLatin1String("duration") || name == QLatin1String("offset");
        if (divisor && !divisible) {
            *error = QStringLiteral("The archive address has an unknown placeholder {%1}.").arg(inner);
            return std::nullopt;
        }
        const qint64 by = divisor.value_or(1);
        if (name == QLatin1String("utc") || name == QLatin1String("start")) {
            out += number(v.start);
        } else if (name == QLatin1String("utcend") || name == QLatin1String("end")) {
            out += number(v.end);
        } else if (name == QLatin1String("lutc") || name == QLatin1String("now") ||
                   name == QLatin1String("timestamp")) {
            out += number(v.now);
        } else if (name == QLatin1String("duration")) {
            out += number(v.duration / by);
        } else if (name == QLatin1String("offset")) {
            out += number((v.now - v.start) / by);
        } else if (name == QLatin1String("Y")) {
            out += number(v.local.date().year());
        } else if (name == QLatin1String("m")) {
            out += twoDigits(v.local.date().month());
        } else if (name == QLatin1String("d")) {
            out += twoDigits(v.local.date().day());
        } else if (name == QLatin1String("H")) {
            out += twoDigits(v.local.time().hour());
        } else if (name == QLatin1String("M")) {
            out += twoDigits(v.local.time().minute());
        } else if (name == QLatin1String("S")) {
            out += twoDigits(v.local.time().second());
        } else if (name == QLatin1String("catchup-id")) {
            if (v.catchupId.isEmpty()) {
                *error = QStringLiteral("The archive address needs the programme's id, and none was given.");
                return std::nullopt;
            }
            out += encoded(v.catchupId);
        } else {
            *error = QStringLiteral("The archive address has an unknown placeholder {%1}.").arg(inner);
            return std::nullopt;
        }
        i = close + 1;
    }
    return out;
}

// The part of an address between "://" and the path; empty when it has no scheme.
QStringView authorityOf(QStringView url) {
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0) {
        return {};
    }
    const QStringView rest = url.mid(scheme + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?') &&
           rest[end] != QLatin1Char('#')) {
        ++end;
    }
    return rest.left(end);
}

bool networkScheme(const QString& scheme) {
    static const QStringList kSchemes = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"), QStringLiteral("rtmps"),
        QStringLiteral("rtsp"), QStringLiteral("rtp"),   QStringLiteral("udp")};
    return kSchemes.contains(scheme.toLower());
}

bool sameServer(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port() &&
           a.userInfo() == b.userInfo();
}

// The built address, checked: a network address whose server is `server` (the live
// address's, or the one the template itself names).
ArchiveAddress checked(const QString& built, const QUrl& server) {
    const QUrl u(built, QUrl::StrictMode);
    if (hasControl(built) || !u.isValid() || !networkScheme(u.scheme()) || u.host().isEmpty()) {
        return refuse(Refusal::BadTemplate, QStringLiteral("The archive address is not a network address."));
    }
    if (!sameServer(u, server)) {
        return refuse(
            Refusal::BadTemplate,
            QStringLiteral("The archive address would lead to another server than the source names."));
    }
    return ArchiveAddress{built, Refusal::None, QString()};
}

// A whole address from a template: its server is the one the template writes, and no
// placeholder may stand in for it.
ArchiveAddress fromTemplate(const QString& tmpl, const Values& v) {
    const QStringView authority = authorityOf(tmpl);
    if (authority.isEmpty()) {
        return refuse(Refusal::BadTemplate, QStringLiteral("The archive address names no server."));
    }
    if (authority.contains(QLatin1Char('{')) || authority.contains(QLatin1Char('$')) ||
        authority.contains(QLatin1Char('}'))) {
        return refuse(Refusal::BadTemplate,
                      QStringLiteral("The archive address builds its server from values."));
    }
    QString error;
    const std::optional<QString> built = expand(tmpl, v, &error);
    if (!built) {
        return refuse(Refusal::BadTemplate, error);
    }
    return checked(*built, QUrl(tmpl.left(tmpl.indexOf(authority) + authority.size())));
}

// The live address with `tail` expanded after it: still the live address's server.
ArchiveAddress appended(const QString& live, const QString& tail, const Values& v) {
    QString error;
    const std::optional<QString> t = expand(tail, v, &error);
    if (!t) {
        return refuse(Refusal::BadTemplate, error);
    }
    QString joined = *t;
    if (joined.startsWith(QLatin1Char('?')) && live.contains(QLatin1Char('?'))) {
        joined[0] = QLatin1Char('&');
    }
    return checked(live + joined, QUrl(live));
}

// Flussonic's archive names: "<name>-<from>-<duration>.m3u8" beside an HLS playlist
// (index, video or mono), "archive-<from>-<duration>.ts" for MPEG-TS.
ArchiveAddress flussonic(const QString& live, const QString& mode, const Values& v) {
    QUrl u(live);
    const QString path = u.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString file = slash >= 0 ? path.mid(slash + 1) : path;
    const bool hlsFile = file.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
    const bool tsFile =
        file == QLatin1String("mpegts") || file.endsWith(QLatin1String(".ts"), Qt::CaseInsensitive);
    // The stream's name is the folder of its playlist, or the whole path when there is none.
    if ((hlsFile || tsFile) ? slash <= 0 : path.size() <= 1) {
        return refuse(Refusal::BadTemplate,
                      QStringLiteral("The channel's address names no Flussonic stream."));
    }
    bool hls = hlsFile;
    if (mode == QLatin1String("flussonic-hls")) {
        hls = true;
    } else if (mode == QLatin1String("flussonic-ts")) {
        hls = false;
    } else if (!hlsFile && !tsFile) {
        return refuse(
            Refusal::BadTemplate,
            QStringLiteral("The channel's address is neither a Flussonic HLS nor an MPEG-TS stream."));
    }
    // A stream addressed without a file name ("…/channel") is the folder itself.
    const QString dir = hlsFile || tsFile || file.isEmpty() ? path.left(slash + 1) : path + QLatin1Char('/');
    QString name = QStringLiteral("index");
    if (hlsFile) {
        const QString base = file.left(file.size() - 5);
        if (base == QLatin1String("video") || base == QLatin1String("mono")) {
            name = base;
        }
    }
    const QString range = number(v.start) + QLatin1Char('-') + number(v.duration);
    u.setPath(dir + (hls ? name + QLatin1Char('-') + range + QLatin1String(".m3u8")
                         : QLatin1String("archive-") + range + QLatin1String(".ts")));
    return checked(u.toString(QUrl::FullyEncoded), QUrl(live));
}

// "YYYY-MM-DD:HH-MM", the start as panels read it.
QString panelClock(const QDateTime& t) {
    return QStringLiteral("%1-%2-%3:%4-%5")
        .arg(t.date().year())
        .arg(twoDigits(t.date().month()), twoDigits(t.date().day()), twoDigits(t.time().hour()),
             twoDigits(t.time().minute()));
}

// A panel's address inside a playlist: "<server>[/live]/<user>/<password>/<id>[.ext]".
ArchiveAddress xcFromLive(const QString& live, const Values& v) {
    QUrl u(live);
    QStringList parts = u.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first() == QLatin1String("live")) {
        parts.removeFirst();
    }
    if (parts.size() != 3) {
        return refuse(Refusal::BadTemplate, QStringLiteral("The channel's address is not a panel's stream."));
    }
    QString id = parts[2];
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        id.truncate(dot);
    }
    const QString when = panelClock(v.local);
    const qint64 minutes = (v.duration + 59) / 60;
    u.setPath(
        QStringLiteral("/timeshift/%1/%2/%3/%4/%5.ts").arg(parts[0], parts[1], number(minutes), when, id),
        QUrl::TolerantMode);
    u.setQuery(QString());
    return checked(u.toString(QUrl::FullyEncoded), QUrl(live));
}

ArchiveAddress panelAddress(const ChannelArchive& c, const Values& v) {
    const QString when = panelClock(v.local);
    const QString minutes = number((v.duration + 59) / 60);
    QString url;
    if (c.queryForm) {
        url = c.server + QStringLiteral("/streaming/timeshift.php?username=") + encoded(c.username) +
              QStringLiteral("&password=") + encoded(c.password) + QStringLiteral("&stream=") +
              encoded(c.streamId) + QStringLiteral("&start=") + when + QStringLiteral("&duration=") + minutes;
    } else {
        url = c.server + QStringLiteral("/timeshift/") + encoded(c.username) + QLatin1Char('/') +
              encoded(c.password) + QLatin1Char('/') + minutes + QLatin1Char('/') + when + QLatin1Char('/') +
              encoded(c.streamId) + QStringLiteral(".ts");
    }
    return checked(url, QUrl(c.server));
}

} // namespace

qint64 archiveDays(const ChannelArchive& c) {
    if (c.xtream) {
        return qMax<qint64>(0, c.archiveDays);
    }
    if (c.mode.trimmed().isEmpty() && c.source.trimmed().isEmpty()) {
        return 0;
    }
    const QString days = c.days.trimmed();
    if (days.isEmpty()) {
        return kDefaultDays;
    }
    bool okDays = false;
    const qint64 n = days.toLongLong(&okDays);
    // More than a year back is no archive anyone keeps: a typo, not a promise.
    return okDays && n > 0 ? qMin<qint64>(n, 366) : 0;
}

qint64 storedArchiveDays(const QJsonObject& extra) {
    if (extra.contains(QLatin1String("tv_archive_duration"))) {
        return archiveDays(archiveOfPanelStream({}, {}, {}, {}, extra));
    }
    return archiveDays(archiveOfPlaylistEntry({}, extra));
}

ArchiveAddress buildAddress(const ChannelArchive& c, const ArchiveRequest& r) {
    const qint64 days = archiveDays(c);
    if (days <= 0) {
        return refuse(Refusal::NoArchive, QStringLiteral("This channel has no archive."));
    }
    if (r.duration <= 0 || r.duration > kMaxDurationSecs) {
        return refuse(Refusal::BadRequest,
                      QStringLiteral("\"duration\" must be between 1 second and 24 hours."));
    }
    if (r.start > r.now) {
        return refuse(Refusal::InFuture, QStringLiteral("This programme has not been on yet."));
    }
    if (r.start < r.now - days * 86400) {
        return refuse(Refusal::OutsideArchive,
                      days == 1 ? QStringLiteral("This channel's archive reaches 1 day back.")
                                : QStringLiteral("This channel's archive reaches %1 days back.").arg(days));
    }
    Values v;
    v.start = r.start;
    v.end = r.start + r.duration;
    v.now = r.now;
    v.duration = r.duration;
    v.catchupId = r.catchupId;
    if (c.xtream) {
        // Panels read the start on their own clock; one that names no zone we know is taken
        // to run on UTC, as most do.
        QTimeZone zone(c.panelTimeZone.trimmed().toUtf8());
        if (!zone.isValid()) {
            zone = QTimeZone::utc();
        }
        v.local = QDateTime::fromSecsSinceEpoch(r.start, zone);
        if (c.server.isEmpty() || c.streamId.isEmpty()) {
            return refuse(Refusal::NoArchive, QStringLiteral("This channel has no archive."));
        }
        return panelAddress(c, v);
    }
    v.local = QDateTime::fromSecsSinceEpoch(r.start, QTimeZone::utc());
    if (hasControl(c.source) || hasControl(c.liveUrl)) {
        return refuse(Refusal::BadTemplate, QStringLiteral("The archive address holds a line break."));
    }
    const QString mode = c.mode.trimmed().toLower();
    const QString source = c.source.trimmed();
    if (mode == QLatin1String("append")) {
        if (source.isEmpty()) {
            return refuse(Refusal::BadTemplate, QStringLiteral("The channel names nothing to append."));
        }
        return appended(c.liveUrl, source, v);
    }
    if (mode == QLatin1String("shift") || mode == QLatin1String("timeshift")) {
        return appended(c.liveUrl, QStringLiteral("?utc={utc}&lutc={lutc}"), v);
    }
    // Every other form takes a catchup-source, where the source gives one, as the whole address.
    if (!source.isEmpty()) {
        const bool known = mode.isEmpty() || mode == QLatin1String("default") ||
                           mode == QLatin1String("vod") || mode == QLatin1String("flussonic") ||
                           mode == QLatin1String("flussonic-hls") || mode == QLatin1String("flussonic-ts") ||
                           mode == QLatin1String("fs") || mode == QLatin1String("xc");
        if (!known) {
            return refuse(
                Refusal::BadTemplate,
                QStringLiteral("The channel's archive form \"%1\" is not known.").arg(c.mode.trimmed()));
        }
        return fromTemplate(source, v);
    }
    if (mode == QLatin1String("flussonic") || mode == QLatin1String("fs") ||
        mode == QLatin1String("flussonic-hls") || mode == QLatin1String("flussonic-ts")) {
        return flussonic(c.liveUrl, mode == QLatin1String("fs") ? QStringLiteral("flussonic") : mode, v);
    }
    if (mode == QLatin1String("xc")) {
        return xcFromLive(c.liveUrl, v);
    }
    if (mode == QLatin1String("default") || mode == QLatin1String("vod")) {
        return refuse(Refusal::BadTemplate, QStringLiteral("The channel's archive names no address."));
    }
    return refuse(Refusal::BadTemplate,
                  QStringLiteral("The channel's archive form \"%1\" is not known.").arg(c.mode.trimmed()));
}

ChannelArchive archiveOfPlaylistEntry(const QString& liveUrl, const QJsonObject& extra) {
    ChannelArchive c;
    c.liveUrl = liveUrl;
    c.mode = extra.value(QLatin1String("catchup")).toString();
    c.source = extra.value(QLatin1String("catchup_source")).toString();
    c.days = extra.value(QLatin1String("catchup_days")).toString();
    return c;
}

ChannelArchive archiveOfPanelStream(const QString& server, const QString& username, const QString& password,
                                    const QString& storedUrl, const QJsonObject& extra) {
    ChannelArchive c;
    c.xtream = true;
    c.server = server;
    c.username = username;
    c.password = password;
    const qsizetype dot = storedUrl.lastIndexOf(QLatin1Char('.'));
    c.streamId = dot >= 0 ? storedUrl.left(dot) : storedUrl;
    // A panel that serves its live streams only as HLS has no .ts timeshift path either: it
    // is asked through its timeshift script, which names no container.
    c.queryForm = dot >= 0 && storedUrl.mid(dot + 1).compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
    c.archiveDays = extra.value(QLatin1String("tv_archive_duration")).toVariant().toLongLong();
    c.panelTimeZone = extra.value(QLatin1String("panel_tz")).toString();
    return c;
}

QString refusalCode(Refusal r) {
    switch (r) {
    case Refusal::None:
        return {};
    case Refusal::NoArchive:
        return QStringLiteral("NO_ARCHIVE");
    case Refusal::OutsideArchive:
        return QStringLiteral("OUTSIDE_ARCHIVE");
    case Refusal::InFuture:
        return QStringLiteral("IN_FUTURE");
    case Refusal::BadRequest:
        return QStringLiteral("BAD_REQUEST");
    case Refusal::BadTemplate:
        return QStringLiteral("BAD_ARCHIVE_ADDRESS");
    }
    return {};
}

int refusalStatus(Refusal r) {
    switch (r) {
    case Refusal::None:
        return 200;
    case Refusal::BadRequest:
        return 400;
    case Refusal::NoArchive:
        return 404;
    case Refusal::OutsideArchive:
    case Refusal::InFuture:
    case Refusal::BadTemplate:
        return 422;
    }
    return 422;
}

} // namespace solvane::server::catchup
