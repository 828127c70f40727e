#include "service/PlaylistFiles.h"

#include "store/Db.h"
#include "store/ProfileStore.h"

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
    ProfileStore profiles(db);
    const QStringList stray = profiles.strayPlaylistFiles(accountId, before);
    for (const QString& uuid : stray) {
        profiles.dropWaitingPlaylistFile(uuid);
    }
    removePlaylistFiles(config, stray);
}

QString playlistFileOf(Db& db, qint64 profileId) {
    return ProfileStore(db).playlistFileOf(profileId);
}

} // namespace solvane::server
