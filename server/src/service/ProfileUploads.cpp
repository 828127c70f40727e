#include "importers/m3u/PlaylistUpload.h"
#include "service/PlaylistFiles.h"
#include "service/ProfileHandlers.h"
#include "store/Db.h"
#include "store/ProfileStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcUpload, "solvane.server.upload")

namespace solvane::server {

namespace {
constexpr int kMaxWaitingUploads = 8;
} // namespace

// The body is the file itself (gzip or not); ?name= is the file's name for display.
// Checked before anything is kept; kept, it waits for a profile to take it.
Response ProfileHandlers::uploadPlaylist(Request& req) {
    m_ctx.rateLimit(QStringLiteral("upload:%1").arg(req.caller.accountId), m_ctx.config.validationsPerMinute);
    {
        // Files no profile has taken yet hold disk space: a few per account at a time.
        Db db(m_ctx.dbPath());
        sweepStrayUploads(db, m_ctx.config, req.caller.accountId);
        const int waiting = ProfileStore(db).waitingPlaylistFiles(req.caller.accountId);
        if (waiting >= kMaxWaitingUploads) {
            throw ApiError(
                409, QStringLiteral("QUOTA_EXCEEDED"),
                QStringLiteral("Too many playlist files wait for a profile; make a profile of one, or "
                               "try again in an hour."),
                {{QStringLiteral("limit"), kMaxWaitingUploads}});
        }
    }
    const QString folder = playlistFolder(m_ctx.config);
    if (!QDir().mkpath(folder)) {
        throw ApiError(500, QStringLiteral("SERVER_ERROR"),
                       QStringLiteral("The server could not store the playlist."));
    }
    QTemporaryFile file(folder + QStringLiteral("/upload-XXXXXX"));
    if (!file.open()) {
        throw ApiError(500, QStringLiteral("SERVER_ERROR"),
                       QStringLiteral("The server could not store the playlist."));
    }
    UploadFacts facts;
    UploadRefusal refusal;
    if (!storePlaylistUpload(req.body, file, m_ctx.config.maxDownloadBytes, &facts, &refusal) ||
        !file.flush()) {
        if (refusal.code.isEmpty()) {
            refusal = {500, QStringLiteral("storage"),
                       QStringLiteral("The server could not store the playlist.")};
        }
        qCInfo(lcUpload).noquote() << "upload of" << req.body.size() << "bytes refused:" << refusal.code;
        throw ApiError(refusal.status,
                       refusal.status == 413 ? QStringLiteral("PAYLOAD_TOO_LARGE")
                                             : QStringLiteral("VALIDATION_ERROR"),
                       refusal.message,
                       {{QStringLiteral("fields"), QJsonObject{{QStringLiteral("file"), refusal.code}}}});
    }
    const QString uuid = Secrets::newUuid();
    const QString name = uploadDisplayName(req.queryValue(QStringLiteral("name")));
    file.close();
    if (!file.rename(playlistFilePath(m_ctx.config, uuid))) {
        throw ApiError(500, QStringLiteral("SERVER_ERROR"),
                       QStringLiteral("The server could not store the playlist."));
    }
    file.setAutoRemove(false);
    Db db(m_ctx.dbPath());
    try {
        ProfileStore(db).addPlaylistFile({uuid, req.caller.accountId, name, facts.bytes, facts.sha256,
                                          nowIso(), QDateTime::currentSecsSinceEpoch()});
    } catch (...) {
        removePlaylistFiles(m_ctx.config, {uuid});
        throw;
    }
    Response r = ok(QJsonObject{{QStringLiteral("file_id"), uuid},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("bytes"), facts.bytes},
                                {QStringLiteral("sha256"), facts.sha256},
                                {QStringLiteral("entries"), facts.entries}});
    r.status = 201;
    return r;
}

void ProfileHandlers::checkUpload(Db& db, const Request& req, const QString& fileId) {
    if (!ProfileStore(db).isWaitingPlaylistFile(fileId, req.caller.accountId)) {
        // Unknown, another account's, or already a profile's: the client sends it again.
        throw errors::validation(
            QStringLiteral("The playlist file is no longer on the server; choose it again."),
            {{QStringLiteral("file"), QStringLiteral("missing")}});
    }
}

QStringList ProfileHandlers::attachUpload(Db& db, const Request& req, qint64 profileId,
                                          const QString& fileId) {
    checkUpload(db, req, fileId);
    ProfileStore profiles(db);
    const QStringList replaced = profiles.takePlaylistFiles(profileId);
    profiles.attachPlaylistFile(profileId, fileId, req.caller.accountId);
    return replaced;
}

} // namespace solvane::server
