#include "store/ProfileStore.h"

#include "store/Db.h"
#include "store/RawStatement.h"

namespace solvane::server {

namespace {

constexpr Sql kRef{"SELECT id, type, import_generation, channels, movies, series FROM profiles "
                   "WHERE uuid=? AND account_id=? AND status!='deleted'",
                   "SELECT id, type, import_generation, channels, movies, series FROM profiles "
                   "WHERE uuid=$1 AND account_id=$2 AND status!='deleted'"};

#define SV_PROFILE_ROW                                                                                       \
    "SELECT id, uuid, name, type, status, is_default, last_sync_at, channels, movies, series, "              \
    "import_state, "                                                                                         \
    "import_message, created_at, server_url, username, m3u_url, "                                            \
    "(SELECT user_agent FROM profile_headers h WHERE h.profile_id=profiles.id), "                            \
    "(SELECT referrer FROM profile_headers h WHERE h.profile_id=profiles.id), "                              \
    "(SELECT display_name FROM playlist_files f WHERE f.profile_id=profiles.id), "                           \
    "(SELECT bytes FROM playlist_files f WHERE f.profile_id=profiles.id), "                                  \
    "(SELECT sha256 FROM playlist_files f WHERE f.profile_id=profiles.id), "                                 \
    "(SELECT created_at FROM playlist_files f WHERE f.profile_id=profiles.id) FROM profiles "
constexpr Sql kRow{SV_PROFILE_ROW "WHERE id=?", SV_PROFILE_ROW "WHERE id=$1"};
constexpr Sql kOfAccount{SV_PROFILE_ROW "WHERE account_id=? AND status!='deleted' ORDER BY id",
                         SV_PROFILE_ROW "WHERE account_id=$1 AND status!='deleted' ORDER BY id"};
#undef SV_PROFILE_ROW

constexpr Sql kLiveCount{"SELECT count(*) FROM profiles WHERE account_id=? AND status!='deleted'",
                         "SELECT count(*) FROM profiles WHERE account_id=$1 AND status!='deleted'"};
constexpr Sql kInFlight{"SELECT count(*) FROM profiles WHERE account_id=? AND status!='deleted' AND "
                        "import_state IN ('queued','running')",
                        "SELECT count(*) FROM profiles WHERE account_id=$1 AND status!='deleted' AND "
                        "import_state IN ('queued','running')"};

constexpr Sql kCreate{
    "INSERT INTO profiles(uuid, account_id, name, type, server_url, username, password_enc, m3u_url, "
    "is_default, created_at) VALUES(?,?,?,?,?,?,?,?,?,?)",
    "INSERT INTO profiles(uuid, account_id, name, type, server_url, username, password_enc, m3u_url, "
    "is_default, created_at) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10) RETURNING id"};

constexpr Sql kSource{
    "SELECT type, server_url, username, password_enc, m3u_url, status FROM profiles WHERE id=?",
    "SELECT type, server_url, username, password_enc, m3u_url, status FROM profiles WHERE id=$1"};

constexpr Sql kStatus{"SELECT status FROM profiles WHERE id=?", "SELECT status FROM profiles WHERE id=$1"};
constexpr Sql kGeneration{"SELECT import_generation FROM profiles WHERE id=?",
                          "SELECT import_generation FROM profiles WHERE id=$1"};
constexpr Sql kAccountOf{"SELECT account_id FROM profiles WHERE id=?",
                         "SELECT account_id FROM profiles WHERE id=$1"};
constexpr Sql kImportRunning{"UPDATE profiles SET import_state='running', import_message=NULL WHERE id=?",
                             "UPDATE profiles SET import_state='running', import_message=NULL WHERE id=$1"};
constexpr Sql kImportDone{
    "UPDATE profiles SET status='active', import_state='done', import_message=?, last_sync_at=?, "
    "import_generation=import_generation+1 WHERE id=? AND status!='deleted'",
    "UPDATE profiles SET status='active', import_state='done', import_message=$1, last_sync_at=$2, "
    "import_generation=import_generation+1 WHERE id=$3 AND status!='deleted'"};
constexpr Sql kImportFailed{
    "UPDATE profiles SET status='error', import_state='failed', import_message=? WHERE id=? AND "
    "status!='deleted'",
    "UPDATE profiles SET status='error', import_state='failed', import_message=$1 WHERE id=$2 AND "
    "status!='deleted'"};
#define SV_INTERRUPTED                                                                                       \
    "UPDATE profiles SET status='error', import_state='failed', "                                            \
    "import_message='The server stopped during the import; refresh to try again.' "                          \
    "WHERE import_state IN ('running','queued') AND status!='deleted'"
// The key space 7157 is the import claim's (below).
constexpr Sql kFailInterrupted{SV_INTERRUPTED,
                               SV_INTERRUPTED " AND pg_try_advisory_xact_lock(7157, id::int)"};
#undef SV_INTERRUPTED
constexpr Sql kDeletedProfiles{"SELECT id FROM profiles WHERE status='deleted'",
                               "SELECT id FROM profiles WHERE status='deleted'"};
constexpr Sql kPlaylistFiles{"SELECT uuid FROM playlist_files WHERE profile_id=?",
                             "SELECT uuid FROM playlist_files WHERE profile_id=$1"};
constexpr Sql kDropPlaylistFiles{"DELETE FROM playlist_files WHERE profile_id=?",
                                 "DELETE FROM playlist_files WHERE profile_id=$1"};
constexpr Sql kAddPlaylistFile{
    "INSERT INTO playlist_files(uuid, account_id, profile_id, display_name, bytes, sha256, created_at, "
    "created_secs) VALUES(?,?,NULL,?,?,?,?,?)",
    "INSERT INTO playlist_files(uuid, account_id, profile_id, display_name, bytes, sha256, created_at, "
    "created_secs) VALUES($1,$2,NULL,$3,$4,$5,$6,$7)"};
constexpr Sql kWaitingFiles{"SELECT count(*) FROM playlist_files WHERE account_id=? AND profile_id IS NULL",
                            "SELECT count(*) FROM playlist_files WHERE account_id=$1 AND profile_id IS NULL"};
constexpr Sql kIsWaitingFile{
    "SELECT count(*) FROM playlist_files WHERE uuid=? AND account_id=? AND profile_id IS NULL",
    "SELECT count(*) FROM playlist_files WHERE uuid=$1 AND account_id=$2 AND profile_id IS NULL"};
constexpr Sql kAttachFile{
    "UPDATE playlist_files SET profile_id=? WHERE uuid=? AND account_id=? AND profile_id IS NULL",
    "UPDATE playlist_files SET profile_id=$1 WHERE uuid=$2 AND account_id=$3 AND profile_id IS NULL"};
constexpr Sql kStrayFilesOfAccount{
    "SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND account_id=? AND created_secs<?",
    "SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND account_id=$1 AND created_secs<$2"};
constexpr Sql kStrayFiles{"SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND created_secs<?",
                          "SELECT uuid FROM playlist_files WHERE profile_id IS NULL AND created_secs<$1"};
constexpr Sql kDropWaitingFile{"DELETE FROM playlist_files WHERE uuid=? AND profile_id IS NULL",
                               "DELETE FROM playlist_files WHERE uuid=$1 AND profile_id IS NULL"};
constexpr Sql kNewestFile{
    "SELECT uuid FROM playlist_files WHERE profile_id=? ORDER BY created_secs DESC LIMIT 1",
    "SELECT uuid FROM playlist_files WHERE profile_id=$1 ORDER BY created_secs DESC LIMIT 1"};

constexpr Sql kGuideUrls{"SELECT profile_id, url FROM profile_guide_urls WHERE profile_id=? "
                         "ORDER BY profile_id, position",
                         "SELECT profile_id, url FROM profile_guide_urls WHERE profile_id=$1 "
                         "ORDER BY profile_id, position"};
constexpr Sql kGuideUrlsOfAccount{
    "SELECT profile_id, url FROM profile_guide_urls WHERE profile_id IN "
    "(SELECT id FROM profiles WHERE account_id=?) ORDER BY profile_id, position",
    "SELECT profile_id, url FROM profile_guide_urls WHERE profile_id IN "
    "(SELECT id FROM profiles WHERE account_id=$1) ORDER BY profile_id, position"};
constexpr Sql kDropGuideUrls{"DELETE FROM profile_guide_urls WHERE profile_id=?",
                             "DELETE FROM profile_guide_urls WHERE profile_id=$1"};
constexpr Sql kAddGuideUrl{"INSERT INTO profile_guide_urls(profile_id, position, url) VALUES(?,?,?)",
                           "INSERT INTO profile_guide_urls(profile_id, position, url) VALUES($1,$2,$3)"};
constexpr Sql kPurge{"DELETE FROM profiles WHERE id=? AND status='deleted'",
                     "DELETE FROM profiles WHERE id=$1 AND status='deleted'"};
constexpr Sql kClaimImport{nullptr, "SELECT pg_advisory_lock(7157, $1)"};
constexpr Sql kReleaseImport{nullptr, "SELECT pg_advisory_unlock(7157, $1)"};

constexpr Sql kSetSource{
    "UPDATE profiles SET server_url=?, username=?, password_enc=?, m3u_url=?, "
    "import_state=CASE WHEN import_state='running' THEN import_state ELSE 'queued' END WHERE id=?",
    "UPDATE profiles SET server_url=$1, username=$2, password_enc=$3, m3u_url=$4, "
    "import_state=CASE WHEN import_state='running' THEN import_state ELSE 'queued' END WHERE id=$5"};

constexpr Sql kRename{"UPDATE profiles SET name=? WHERE id=?", "UPDATE profiles SET name=$1 WHERE id=$2"};

constexpr Sql kAddHeaders{"INSERT INTO profile_headers(profile_id, user_agent, referrer) VALUES(?,?,?)",
                          "INSERT INTO profile_headers(profile_id, user_agent, referrer) VALUES($1,$2,$3)"};
constexpr Sql kEnsureHeaders{
    "INSERT INTO profile_headers(profile_id) VALUES(?) ON CONFLICT(profile_id) DO NOTHING",
    "INSERT INTO profile_headers(profile_id) VALUES($1) ON CONFLICT(profile_id) DO NOTHING"};
constexpr Sql kSetUserAgent{"UPDATE profile_headers SET user_agent=? WHERE profile_id=?",
                            "UPDATE profile_headers SET user_agent=$1 WHERE profile_id=$2"};
constexpr Sql kSetReferrer{"UPDATE profile_headers SET referrer=? WHERE profile_id=?",
                           "UPDATE profile_headers SET referrer=$1 WHERE profile_id=$2"};

constexpr Sql kHeaders{"SELECT user_agent, referrer FROM profile_headers WHERE profile_id=?",
                       "SELECT user_agent, referrer FROM profile_headers WHERE profile_id=$1"};

constexpr Sql kQueueImport{
    "UPDATE profiles SET import_state='queued' WHERE id=? AND import_state!='running'",
    "UPDATE profiles SET import_state='queued' WHERE id=$1 AND import_state!='running'"};

constexpr Sql kClearDefault{"UPDATE profiles SET is_default=0 WHERE account_id=?",
                            "UPDATE profiles SET is_default=0 WHERE account_id=$1"};
constexpr Sql kMakeDefault{
    "UPDATE profiles SET is_default=CASE WHEN id=? THEN 1 ELSE 0 END WHERE account_id=?",
    "UPDATE profiles SET is_default=CASE WHEN id=$1 THEN 1 ELSE 0 END WHERE account_id=$2"};
constexpr Sql kIsDefault{"SELECT is_default FROM profiles WHERE id=?",
                         "SELECT is_default FROM profiles WHERE id=$1"};
constexpr Sql kMarkDeleted{"UPDATE profiles SET status='deleted', is_default=0 WHERE id=?",
                           "UPDATE profiles SET status='deleted', is_default=0 WHERE id=$1"};
constexpr Sql kDefaultToFirst{
    "UPDATE profiles SET is_default=1 WHERE id=(SELECT min(id) FROM profiles WHERE account_id=? AND "
    "status!='deleted')",
    "UPDATE profiles SET is_default=1 WHERE id=(SELECT min(id) FROM profiles WHERE account_id=$1 AND "
    "status!='deleted')"};

ProfileRow rowFrom(const Query& q) {
    enum {
        Id,
        Uuid,
        Name,
        Type,
        Status,
        IsDefault,
        LastSyncAt,
        Channels,
        Movies,
        Series,
        ImportState,
        ImportMessage,
        CreatedAt,
        ServerUrl,
        Username,
        M3uUrl,
        UserAgent,
        Referrer,
        FileName,
        FileBytes,
        FileSha256,
        FileUploadedAt
    };
    ProfileRow p;
    p.id = q.value(Id).toLongLong();
    p.uuid = q.value(Uuid).toString();
    p.name = q.value(Name).toString();
    p.type = q.value(Type).toString();
    p.status = q.value(Status).toString();
    p.isDefault = q.value(IsDefault).toInt() != 0;
    p.lastSyncAt = q.value(LastSyncAt).toString();
    p.counts[0] = q.value(Channels).toInt();
    p.counts[1] = q.value(Movies).toInt();
    p.counts[2] = q.value(Series).toInt();
    p.importState = q.value(ImportState).toString();
    p.importMessage = q.value(ImportMessage).toString();
    p.createdAt = q.value(CreatedAt).toString();
    p.serverUrl = q.value(ServerUrl).toString();
    p.username = q.value(Username).toString();
    p.m3uUrl = q.value(M3uUrl).toString();
    p.userAgent = q.value(UserAgent).toString();
    p.referrer = q.value(Referrer).toString();
    p.hasFile = !q.isNull(FileName);
    p.fileName = q.value(FileName).toString();
    p.fileBytes = q.value(FileBytes).toLongLong();
    p.fileSha256 = q.value(FileSha256).toString();
    p.fileUploadedAt = q.value(FileUploadedAt).toString();
    return p;
}

QVariant nullIfEmpty(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant nullIfEmpty(const QByteArray& b) {
    return b.isEmpty() ? QVariant() : QVariant(b);
}

QStringList uuids(Query& q) {
    QStringList out;
    while (q.next()) {
        out.append(q.value(0).toString());
    }
    q.finish();
    return out;
}

} // namespace

void ProfileStore::addPlaylistFile(const PlaylistFileRow& f) {
    m_db.run(kAddPlaylistFile,
             {f.uuid, f.account, f.displayName, f.bytes, f.sha256, f.createdAt, f.createdSecs});
}

int ProfileStore::waitingPlaylistFiles(qint64 account) {
    return m_db.scalar(kWaitingFiles, {account}).toInt();
}

bool ProfileStore::isWaitingPlaylistFile(const QString& uuid, qint64 account) {
    return m_db.scalar(kIsWaitingFile, {uuid, account}).toLongLong() == 1;
}

void ProfileStore::attachPlaylistFile(qint64 id, const QString& uuid, qint64 account) {
    m_db.run(kAttachFile, {id, uuid, account});
}

QStringList ProfileStore::strayPlaylistFiles(qint64 account, qint64 beforeSecs) {
    return uuids(account > 0 ? m_db.run(kStrayFilesOfAccount, {account, beforeSecs})
                             : m_db.run(kStrayFiles, {beforeSecs}));
}

void ProfileStore::dropWaitingPlaylistFile(const QString& uuid) {
    m_db.run(kDropWaitingFile, {uuid});
}

QString ProfileStore::playlistFileOf(qint64 id) {
    return m_db.scalar(kNewestFile, {id}).toString();
}

QList<GuideUrlRow> ProfileStore::guideUrls(qint64 account, qint64 id) {
    Query& q = id > 0 ? m_db.run(kGuideUrls, {id}) : m_db.run(kGuideUrlsOfAccount, {account});
    QList<GuideUrlRow> out;
    while (q.next()) {
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    q.finish();
    return out;
}

void ProfileStore::setGuideUrls(qint64 id, const QStringList& urls) {
    m_db.run(kDropGuideUrls, {id});
    for (qsizetype i = 0; i < urls.size(); ++i) {
        m_db.run(kAddGuideUrl, {id, qint64(i), urls[i]});
    }
}

std::optional<ProfileRef> ProfileStore::ref(const QString& uuid, qint64 account) {
    // Every catalogue request comes here first: the raw statement skips QVariant traffic.
    enum { Id, Type, Generation, Counts };
    RawStatement& q = m_db.raw(kRef);
    q.text(1, uuid, false);
    q.integer(2, account);
    if (!q.step()) {
        return std::nullopt;
    }
    ProfileRef p;
    p.id = q.int64(Id);
    p.uuid = uuid;
    p.type = q.string(Type);
    p.generation = q.int64(Generation);
    for (int i = 0; i < 3; ++i) {
        p.counts[i] = q.int64(Counts + i);
    }
    q.reset();
    return p;
}

std::optional<ProfileRow> ProfileStore::row(qint64 id) {
    Query& q = m_db.run(kRow, {id});
    std::optional<ProfileRow> out;
    if (q.next()) {
        out = rowFrom(q);
    }
    q.finish();
    return out;
}

QList<ProfileRow> ProfileStore::ofAccount(qint64 account) {
    Query& q = m_db.run(kOfAccount, {account});
    QList<ProfileRow> out;
    while (q.next()) {
        out.append(rowFrom(q));
    }
    q.finish();
    return out;
}

int ProfileStore::liveCount(qint64 account) {
    return m_db.scalar(kLiveCount, {account}).toInt();
}

int ProfileStore::importsInFlight(qint64 account) {
    return m_db.scalar(kInFlight, {account}).toInt();
}

qint64 ProfileStore::create(const QString& uuid, qint64 account, const QString& name, const ProfileSource& s,
                            bool isDefault) {
    Query& q = m_db.run(kCreate,
                        {uuid, account, name, s.type, nullIfEmpty(s.serverUrl), nullIfEmpty(s.username),
                         nullIfEmpty(s.sealedPassword), nullIfEmpty(s.m3uUrl), isDefault ? 1 : 0, nowIso()});
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

ProfileSource ProfileStore::source(qint64 id) {
    enum { Type, ServerUrl, Username, Password, M3uUrl, Status };
    Query& q = m_db.run(kSource, {id});
    ProfileSource s;
    if (q.next()) {
        s.type = q.value(Type).toString();
        s.serverUrl = q.value(ServerUrl).toString();
        s.username = q.value(Username).toString();
        s.sealedPassword = q.value(Password).toByteArray();
        s.m3uUrl = q.value(M3uUrl).toString();
        s.status = q.value(Status).toString();
    }
    q.finish();
    return s;
}

void ProfileStore::setSource(qint64 id, const ProfileSource& s) {
    m_db.run(kSetSource, {nullIfEmpty(s.serverUrl), nullIfEmpty(s.username), nullIfEmpty(s.sealedPassword),
                          nullIfEmpty(s.m3uUrl), id});
}

void ProfileStore::rename(qint64 id, const QString& name) {
    m_db.run(kRename, {name, id});
}

void ProfileStore::addHeaders(qint64 id, const QVariant& userAgent, const QVariant& referrer) {
    m_db.run(kAddHeaders, {id, userAgent, referrer});
}

void ProfileStore::setUserAgent(qint64 id, const QVariant& userAgent) {
    m_db.run(kEnsureHeaders, {id});
    m_db.run(kSetUserAgent, {userAgent, id});
}

void ProfileStore::setReferrer(qint64 id, const QVariant& referrer) {
    m_db.run(kEnsureHeaders, {id});
    m_db.run(kSetReferrer, {referrer, id});
}

ProfileHeaders ProfileStore::headers(qint64 id) {
    enum { UserAgent, Referrer };
    Query& q = m_db.run(kHeaders, {id});
    ProfileHeaders h;
    if (q.next()) {
        h.userAgent = q.value(UserAgent).toString();
        h.referrer = q.value(Referrer).toString();
    }
    q.finish();
    return h;
}

void ProfileStore::queueImport(qint64 id) {
    m_db.run(kQueueImport, {id});
}

void ProfileStore::clearDefault(qint64 account) {
    m_db.run(kClearDefault, {account});
}

void ProfileStore::makeDefault(qint64 id, qint64 account) {
    m_db.run(kMakeDefault, {id, account});
}

bool ProfileStore::isDefault(qint64 id) {
    return m_db.scalar(kIsDefault, {id}).toInt() != 0;
}

void ProfileStore::markDeleted(qint64 id, qint64 account) {
    const bool wasDefault = isDefault(id);
    m_db.run(kMarkDeleted, {id});
    if (wasDefault) {
        m_db.run(kDefaultToFirst, {account});
    }
}

std::optional<QString> ProfileStore::status(qint64 id) {
    const QVariant v = m_db.scalar(kStatus, {id});
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

qint64 ProfileStore::generation(qint64 id) {
    return m_db.scalar(kGeneration, {id}).toLongLong();
}

qint64 ProfileStore::accountOf(qint64 id) {
    return m_db.scalar(kAccountOf, {id}).toLongLong();
}

void ProfileStore::importRunning(qint64 id) {
    m_db.run(kImportRunning, {id});
}

void ProfileStore::importDone(qint64 id, const QString& summary) {
    m_db.run(kImportDone, {summary, nowIso(), id});
}

void ProfileStore::importFailed(qint64 id, const QString& message) {
    m_db.run(kImportFailed, {message, id});
}

void ProfileStore::failInterruptedImports() {
    m_db.run(kFailInterrupted);
}

QList<qint64> ProfileStore::deletedProfiles() {
    Query& q = m_db.run(kDeletedProfiles);
    QList<qint64> out;
    while (q.next()) {
        out.append(q.value(0).toLongLong());
    }
    q.finish();
    return out;
}

QStringList ProfileStore::takePlaylistFiles(qint64 id) {
    Query& q = m_db.run(kPlaylistFiles, {id});
    QStringList out;
    while (q.next()) {
        out.append(q.value(0).toString());
    }
    q.finish();
    m_db.run(kDropPlaylistFiles, {id});
    return out;
}

void ProfileStore::purge(qint64 id) {
    m_db.run(kPurge, {id});
}

void ProfileStore::claimImport(qint64 id) {
    m_db.scalar(kClaimImport, {id});
}

void ProfileStore::releaseImport(qint64 id) {
    m_db.scalar(kReleaseImport, {id});
}

} // namespace solvane::server
