#include "service/PlaylistFiles.h"

#include "store/Db.h"

#include <QDateTime>
#include <QFile>

namespace solvane::server {

QString playlistFolder(const ServerConfig& config) {
    return config.dataDir + QStringLiteral("/playlists");
}

QString playlistFilePath(const ServerConfig& config, const QString& uuid) {
    return playlistFolder(config) + QLatin1Char('/') + uuid + QStringLiteral(".m3u");
}

void removePlaylistFiles(const ServerConfig& config, const QStringList& uuids) {
    for (const QString& uuid : uuids) {
        QFile::remove(playlistFilePath(config, uuid));
    }
}

void sweepStrayUploads(Db& db, const ServerConfig& config, qint64 accountId) {
    const qint64 before = QDateTime::currentSecsSinceEpoch() - 3600;
    Query& q =
        accountId > 0
            ? db.run(QStringLiteral("SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND "
                                    "account_id=? AND created_secs<?"),
                     {accountId, before})
            : db.run(QStringLiteral(
                         "SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND created_secs<?"),
                     {before});
    QStringList stray;
    while (q.next()) {
        stray.append(q.value(0).toString());
    }
    q.finish();
    for (const QString& uuid : std::as_const(stray)) {
        db.run(QStringLiteral("DELETE FROM playlist_files WHERE uuid=? AND profile_id IS NULL"), {uuid});
    }
    removePlaylistFiles(config, stray);
}

QString playlistFileOf(Db& db, qint64 profileId) {
    return db
        .scalar(QStringLiteral("SELECT uuid FROM playlist_files WHERE profile_id=? ORDER BY created_secs "
                               "DESC LIMIT 1"),
                {profileId})
        .toString();
}

} // namespace solvane::server
