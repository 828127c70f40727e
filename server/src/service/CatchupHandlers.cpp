#include "service/CatchupHandlers.h"

#include "catchup/CatchupAddress.h"
#include "service/StreamHeaders.h"
#include "store/CatalogueStore.h"
#include "store/Db.h"
#include "store/ProfileStore.h"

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

void CatchupHandlers::addRoutes(Router& r) {
    r.add("GET", QStringLiteral("/profiles/:uuid/catchup/:ref"),
          bindHandler(this, &CatchupHandlers::catchupStream));
}

// A channel's archive from `start` for `duration` seconds, played with the same headers as the
// channel's live stream.
Response CatchupHandlers::catchupStream(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    const qint64 start = wholeNumber(req, QStringLiteral("start"));
    const qint64 duration = wholeNumber(req, QStringLiteral("duration"));
    const QString ref = req.params.value(1);
    const std::optional<CatalogueStore::Stream> stream = CatalogueStore(db).stream(p.id, KindLive, ref);
    if (!stream) {
        throw errors::notFound(QStringLiteral("This channel is not in the profile's catalogue."));
    }
    const QString& url = stream->url;
    const QString& extraText = stream->extra;
    const QJsonObject extra =
        extraText.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(extraText.toUtf8()).object();

    catchup::ChannelArchive channel;
    if (p.type == QLatin1String("xtream")) {
        const ProfileSource source = ProfileStore(db).source(p.id);
        QByteArray password;
        if (!m_ctx.secrets.open(source.sealedPassword, &password)) {
            throw ApiError(409, QStringLiteral("PROFILE_BROKEN"),
                           QStringLiteral("The stored password cannot be read; add the profile again."));
        }
        channel = catchup::archiveOfPanelStream(source.serverUrl, source.username,
                                                QString::fromUtf8(password), url, extra);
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
