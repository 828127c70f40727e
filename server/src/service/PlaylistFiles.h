#pragma once

#include "config/ServerConfig.h"

#include <QString>
#include <QStringList>

namespace solvane::server {

class Db;

// Playlist files clients sent, kept in the data folder under the uuid the server gave them
// (never a name or path from the client).
QString playlistFolder(const ServerConfig& config);
QString playlistFilePath(const ServerConfig& config, const QString& uuid);
// Removes the files; rows are the caller's.
void removePlaylistFiles(const ServerConfig& config, const QStringList& uuids);
// Uploads no profile took within an hour go, with their files: of one account, or of all.
void sweepStrayUploads(Db& db, const ServerConfig& config, qint64 accountId = 0);
// The profile's playlist file, or empty.
QString playlistFileOf(Db& db, qint64 profileId);

} // namespace solvane::server
