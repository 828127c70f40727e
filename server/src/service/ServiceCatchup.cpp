#include "service/Service.h"

#include "catchup/CatchupAddress.h"
#include "importers/CatalogueWriter.h"
#include "service/StreamHeaders.h"
#include "store/Db.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace solvane::server {

namespace {

Q_LOGGING_CATEGORY(lcCatchup, "solvane.server.catchup")

qint64 wholeNumber(const Request& req, const QString& key) {
    bool ok = false;
    const qint64 n = req.queryValue(key).trimmed().toLongLong(&ok);
    if (!ok) {
        throw ApiError(400, QStringLiteral("BAD_REQUEST"),
                       QStringLiteral("\"%1\" must be a whole number of seconds.").arg(key));
    }
    return n;
}

} // namespace

// A channel's archive from `start` for `duration` seconds: the address is built here, where the
// credentials are, and played with the same headers as the channel's live stream.
Response Service::catchupStream(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    const qint64 start = wholeNumber(req, QStringLiteral("start"));
    const qint64 duration = wholeNumber(req, QStringLiteral("duration"));
    const QString ref = req.params.value(1);
    Query& q =
        db.run(QStringLiteral("SELECT url, extra FROM items WHERE profile_id=? AND kind=? AND external_id=?"),
               {p.id, int(KindLive), ref});
    if (!q.next()) {
        q.finish();
        throw errors::notFound(QStringLiteral("This channel is not in the profile's catalogue."));
    }
    const QString url = q.value(0).toString();
    const QString extraText = q.value(1).toString();
    q.finish();
    const QJsonObject extra =
        extraText.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(extraText.toUtf8()).object();

    catchup::ChannelArchive channel;
    if (p.type == QLatin1String("xtream")) {
        Query& s = db.run(
            QStringLiteral("SELECT server_url, username, password_enc FROM profiles WHERE id=?"), {p.id});
        s.next();
        const QString server = s.value(0).toString();
        const QString username = s.value(1).toString();
        QByteArray password;
        const bool opened = m_secrets.open(s.value(2).toByteArray(), &password);
        s.finish();
        if (!opened) {
            throw ApiError(409, QStringLiteral("PROFILE_BROKEN"),
                           QStringLiteral("The stored password cannot be read; add the profile again."));
        }
        channel = catchup::archiveOfPanelStream(server, username, QString::fromUtf8(password), url, extra);
    } else {
        channel = catchup::archiveOfPlaylistEntry(url, extra);
    }
    const catchup::ArchiveAddress address = catchup::buildAddress(
        channel, catchup::ArchiveRequest{start, duration, QDateTime::currentSecsSinceEpoch(),
                                         req.queryValue(QStringLiteral("catchup_id"))});
    if (!address.ok()) {
        // The source's own archive address is at fault, not the request: worth an operator's look.
        // The address itself may carry the account's token, so only why is logged.
        if (address.refusal == catchup::Refusal::BadTemplate) {
            qCWarning(lcCatchup).noquote()
                << "profile" << p.id << "channel" << ref + QLatin1Char(':') << address.message;
        }
        throw ApiError(catchup::refusalStatus(address.refusal), catchup::refusalCode(address.refusal),
                       address.message);
    }
    QJsonObject out{{QStringLiteral("url"), address.url},
                    {QStringLiteral("item_type"), QStringLiteral("channel")},
                    {QStringLiteral("item_ref"), ref},
                    {QStringLiteral("start"), start},
                    {QStringLiteral("duration"), duration}};
    const QJsonObject headers = streamHeaders(db, p.id, extra);
    if (!headers.isEmpty()) {
        out.insert(QStringLiteral("headers"), headers);
    }
    return ok(out);
}

} // namespace solvane::server
