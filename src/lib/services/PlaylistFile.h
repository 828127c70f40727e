#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace solvane {

class AppDatabase;

// A playlist file on this computer, as it was when looked at.
struct LocalPlaylistFile {
    QString path;
    bool exists = false;
    qint64 bytes = 0;
    qint64 modifiedMs = 0;
    QByteArray data; // when read
    QString sha256;  // of `data`, lower-case hex, when read
};

// A file that cannot be sent: unreadable, a folder, or too large; the message is the user's.
class PlaylistFileError : public std::runtime_error {
public:
    explicit PlaylistFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Files larger than this are not read into memory to be sent.
inline constexpr qint64 maxPlaylistFileBytes = qint64(256) << 20;

// Looks at the file on a worker thread (never on the caller's); with `read` also reads it
// whole and hashes it, failing with PlaylistFileError when it cannot be sent.
QCoro::Task<LocalPlaylistFile> inspectPlaylistFile(QString path, bool read);

// Where this device took a file profile's playlist from (path, size and time then); kept
// in the local database, for this device only.
QCoro::Task<std::optional<LocalPlaylistFile>> rememberedPlaylistFile(AppDatabase* database,
                                                                     QString profileUuid);
QCoro::Task<> rememberPlaylistFile(AppDatabase* database, QString profileUuid, LocalPlaylistFile file);

// What "Refresh" of a file profile does: import the copy the service keeps (nothing changed,
// or this device never sent it), send the file again (it changed on disk), or ask for it
// (it is no longer where it was).
struct FileRefreshPlan {
    enum Action { ImportKept, SendAgain, AskForFile };
    Action action = ImportKept;
    LocalPlaylistFile file; // read when SendAgain; where it was when AskForFile
};
QCoro::Task<FileRefreshPlan> planFileRefresh(AppDatabase* database, IptvProfileModel profile);

} // namespace solvane
