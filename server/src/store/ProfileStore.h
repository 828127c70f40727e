#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace solvane::server {

class Db;

// What the endpoints of a profile's catalogue need to know of it.
struct ProfileRef {
    qint64 id = 0;
    QString uuid;
    QString type;
    qint64 generation = 0; // bumps with every import
    qint64 counts[3] = {0, 0, 0};
};

// A profile as the client sees it.
struct ProfileRow {
    qint64 id = 0;
    QString uuid;
    QString name;
    QString type;
    QString status;
    bool isDefault = false;
    QString lastSyncAt;
    int counts[3] = {0, 0, 0}; // channels, movies, series
    QString importState;
    QString importMessage;
    QString createdAt;
    QString serverUrl;
    QString username;
    QString m3uUrl;
    QString userAgent;
    QString referrer;
    // A playlist file's (m3u_file profiles), for the client to tell whether its copy changed.
    bool hasFile = false;
    QString fileName;
    qint64 fileBytes = 0;
    QString fileSha256;
    QString fileUploadedAt;
};

// Where a profile's catalogue comes from; the password sealed (util/Secrets.h).
struct ProfileSource {
    QString type;
    QString serverUrl;
    QString username;
    QByteArray sealedPassword;
    QString m3uUrl;
    QString status; // as read only
};

// The headers a profile's streams are asked for with (empty: none set).
struct ProfileHeaders {
    QString userAgent;
    QString referrer;
};

// A playlist file as it is kept: the file is on disk under its uuid.
struct PlaylistFileRow {
    QString uuid;
    qint64 account = 0;
    QString displayName;
    qint64 bytes = 0;
    QString sha256;
    QString createdAt;
    qint64 createdSecs = 0;
};

// One guide address a profile's owner gave, in their order.
struct GuideUrlRow {
    qint64 profileId = 0;
    QString url;
};

// The IPTV profiles of the accounts.
class ProfileStore {
public:
    explicit ProfileStore(Db& db) : m_db(db) {}

    // The account's profile with this uuid (deleted ones are gone).
    std::optional<ProfileRef> ref(const QString& uuid, qint64 account);
    std::optional<ProfileRow> row(qint64 id);
    QList<ProfileRow> ofAccount(qint64 account);
    int liveCount(qint64 account);
    int importsInFlight(qint64 account);

    // A new profile; empty texts and passwords are stored as NULL.
    qint64 create(const QString& uuid, qint64 account, const QString& name, const ProfileSource& source,
                  bool isDefault);
    ProfileSource source(qint64 id);
    // A new source, and an import queued unless one runs.
    void setSource(qint64 id, const ProfileSource& source);
    void rename(qint64 id, const QString& name);
    // Null values clear the header; `setUserAgent` and `setReferrer` change one only.
    void addHeaders(qint64 id, const QVariant& userAgent, const QVariant& referrer);
    void setUserAgent(qint64 id, const QVariant& userAgent);
    void setReferrer(qint64 id, const QVariant& referrer);
    ProfileHeaders headers(qint64 id);
    // Queues an import unless one runs.
    void queueImport(qint64 id);

    void clearDefault(qint64 account);
    void makeDefault(qint64 id, qint64 account);
    bool isDefault(qint64 id);
    // Hidden at once (the catalogue is removed later); the account's first
    // profile left becomes the default when this one was.
    void markDeleted(qint64 id, qint64 account);

    // Imports.
    std::optional<QString> status(qint64 id);
    qint64 generation(qint64 id);
    qint64 accountOf(qint64 id);
    void importRunning(qint64 id);
    // Done: the summary as its message, a new generation for the caches.
    void importDone(qint64 id, const QString& summary);
    void importFailed(qint64 id, const QString& message);
    // Imports that were running or queued when the server stopped: failed. On
    // PostgreSQL only those no live process claims.
    void failInterruptedImports();
    QList<qint64> deletedProfiles();
    // Forgets the profile's playlist files; returns their uuids (the files on disk go).
    QStringList takePlaylistFiles(qint64 id);
    // Uploaded playlist files. A file waits, held by no profile, until a profile takes it.
    void addPlaylistFile(const PlaylistFileRow& file);
    int waitingPlaylistFiles(qint64 account);
    // Kept, the account's, and held by no profile yet.
    bool isWaitingPlaylistFile(const QString& uuid, qint64 account);
    // The profile takes the account's waiting file (see takePlaylistFiles() for the one it held).
    void attachPlaylistFile(qint64 id, const QString& uuid, qint64 account);
    // Waiting files uploaded before `beforeSecs`: of one account, or of all when `account` is 0.
    QStringList strayPlaylistFiles(qint64 account, qint64 beforeSecs);
    void dropWaitingPlaylistFile(const QString& uuid);
    // The profile's newest file, or an empty string.
    QString playlistFileOf(qint64 id);

    // The guide addresses of one profile, or of all the account's when `id` is 0.
    QList<GuideUrlRow> guideUrls(qint64 account, qint64 id);
    void setGuideUrls(qint64 id, const QStringList& urls);

    // The row of a deleted profile, once its catalogue is gone.
    void purge(qint64 id);
    // PostgreSQL: one import of a profile at a time across processes (a session
    // advisory lock, released with the connection should the process die).
    void claimImport(qint64 id);
    void releaseImport(qint64 id);

private:
    Db& m_db;
};

} // namespace solvane::server
