#include "service/Service.h"

#include "importers/m3u/M3uParser.h"
#include "importers/xtream/Xtream.h"
#include "service/PlaylistFiles.h"
#include "store/Db.h"
#include "store/RawStatement.h"
#include "util/Json.h"

namespace solvane::server {

namespace {

const char* const kProfileColumns =
    "SELECT id, uuid, name, type, status, is_default, last_sync_at, channels, movies, series, import_state, "
    "import_message, created_at, server_url, username, m3u_url, "
    "(SELECT user_agent FROM profile_headers h WHERE h.profile_id=profiles.id), "
    "(SELECT referrer FROM profile_headers h WHERE h.profile_id=profiles.id), "
    "(SELECT display_name FROM playlist_files f WHERE f.profile_id=profiles.id), "
    "(SELECT bytes FROM playlist_files f WHERE f.profile_id=profiles.id), "
    "(SELECT sha256 FROM playlist_files f WHERE f.profile_id=profiles.id), "
    "(SELECT created_at FROM playlist_files f WHERE f.profile_id=profiles.id) FROM profiles ";

QJsonObject profileFromRow(const Query& q, ImportManager& imports) {
    QJsonObject o{
        {QStringLiteral("uuid"), q.value(1).toString()},
        {QStringLiteral("name"), q.value(2).toString()},
        {QStringLiteral("type"), q.value(3).toString()},
        {QStringLiteral("status"), q.value(4).toString()},
        {QStringLiteral("is_default"), q.value(5).toInt() != 0},
        {QStringLiteral("last_sync_at"), json::orNull(q.value(6).toString())},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("channels"), q.value(7).toInt()},
                                               {QStringLiteral("movies"), q.value(8).toInt()},
                                               {QStringLiteral("series"), q.value(9).toInt()}}},
        {QStringLiteral("import"),
         QJsonObject{{QStringLiteral("state"), q.value(10).toString()},
                     {QStringLiteral("message"), json::orNull(q.value(11).toString())}}},
        {QStringLiteral("created_at"), q.value(12).toString()},
    };
    if (q.value(10).toString() == QLatin1String("running")) {
        if (const std::optional<qint64> entries = imports.entriesSoFar(q.value(0).toLongLong())) {
            QJsonObject state = o.value(QStringLiteral("import")).toObject();
            state.insert(QStringLiteral("entries"), *entries);
            o.insert(QStringLiteral("import"), state);
        }
    }
    if (q.value(3).toString() == QLatin1String("xtream")) {
        o.insert(QStringLiteral("server_url"), q.value(13).toString());
        o.insert(QStringLiteral("username"), q.value(14).toString());
    } else if (q.value(3).toString() == QLatin1String("m3u_url")) {
        o.insert(QStringLiteral("m3u_url"), q.value(15).toString());
    } else if (q.value(3).toString() == QLatin1String("m3u_file")) {
        // What the client needs to tell whether its copy on disk changed since.
        o.insert(QStringLiteral("file"),
                 q.isNull(18)
                     ? QJsonValue()
                     : QJsonValue(QJsonObject{{QStringLiteral("name"), q.value(18).toString()},
                                              {QStringLiteral("bytes"), q.value(19).toLongLong()},
                                              {QStringLiteral("sha256"), q.value(20).toString()},
                                              {QStringLiteral("uploaded_at"), q.value(21).toString()}}));
    }
    o.insert(QStringLiteral("user_agent"), json::orNull(q.value(16).toString()));
    o.insert(QStringLiteral("referrer"), json::orNull(q.value(17).toString()));
    return o;
}

bool isHttpUrl(const QString& s) {
    const QUrl u(s);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !u.host().isEmpty();
}

// A request header's value as the user gave it: one line of printable text,
// bounded; empty means none.
QVariant headerValue(const QJsonObject& body, const char* key, const QString& label) {
    const QString value = json::text(body.value(QLatin1String(key))).trimmed();
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            throw errors::validation(QStringLiteral("The %1 must be one line of text.").arg(label),
                                     {{QString::fromLatin1(key), QStringLiteral("invalid")}});
        }
    }
    if (value.size() > 512) {
        throw errors::validation(QStringLiteral("The %1 is longer than 512 characters.").arg(label),
                                 {{QString::fromLatin1(key), QStringLiteral("invalid")}});
    }
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

Service::ProfileRef Service::profileFor(Db& db, const Request& req, const QString& uuid) {
    RawStatement& q = db.raw("SELECT id, type, import_generation, channels, movies, series FROM profiles "
                             "WHERE uuid=? AND account_id=? AND status!='deleted'");
    q.text(1, uuid, false);
    q.integer(2, req.caller.accountId);
    if (!q.step()) {
        throw errors::notFound(QStringLiteral("This profile does not exist."));
    }
    ProfileRef p;
    p.id = q.int64(0);
    p.uuid = uuid;
    p.type = q.string(1);
    p.generation = q.int64(2);
    for (int i = 0; i < 3; ++i) {
        p.counts[i] = q.int64(3 + i);
    }
    q.reset();
    return p;
}

QJsonObject Service::profileJson(Db& db, qint64 profileId) {
    Query& q = db.run(QString::fromLatin1(kProfileColumns) + QStringLiteral("WHERE id=?"), {profileId});
    QJsonObject o;
    qint64 account = 0;
    if (q.next()) {
        o = profileFromRow(q, *m_imports);
        account =
            db.scalar(QStringLiteral("SELECT account_id FROM profiles WHERE id=?"), {profileId}).toLongLong();
    }
    q.finish();
    if (!o.isEmpty()) {
        o.insert(QStringLiteral("guide"), guideStates(db, account, profileId).value(profileId));
    }
    return o;
}

QJsonArray Service::profilesOf(Db& db, qint64 accountId) {
    Query& q = db.run(QString::fromLatin1(kProfileColumns) +
                          QStringLiteral("WHERE account_id=? AND status!='deleted' ORDER BY id"),
                      {accountId});
    QList<std::pair<qint64, QJsonObject>> rows;
    while (q.next()) {
        rows.append({q.value(0).toLongLong(), profileFromRow(q, *m_imports)});
    }
    q.finish();
    const QHash<qint64, QJsonObject> guides = guideStates(db, accountId);
    QJsonArray out;
    for (auto& [id, o] : rows) {
        o.insert(QStringLiteral("guide"),
                 guides.value(id, QJsonObject{{QStringLiteral("urls"), QJsonArray()},
                                              {QStringLiteral("sources"), QJsonArray()}}));
        out.append(o);
    }
    return out;
}

Response Service::listProfiles(Request& req) {
    Db db(dbPath());
    return ok(profilesOf(db, req.caller.accountId));
}

void Service::checkSource(const QJsonObject& body, QString* type, QString* serverUrl, QString* username,
                          QString* password, QString* m3uUrl, QString* fileId) {
    *type = json::text(body.value(QLatin1String("type"))).trimmed();
    QJsonObject fields;
    if (*type == QLatin1String("xtream")) {
        *serverUrl = json::text(body.value(QLatin1String("server_url"))).trimmed();
        *username = json::text(body.value(QLatin1String("username"))).trimmed();
        *password = json::text(body.value(QLatin1String("password")));
        if (serverUrl->isEmpty()) {
            fields.insert(QStringLiteral("server_url"), QStringLiteral("required"));
        }
        if (username->isEmpty()) {
            fields.insert(QStringLiteral("username"), QStringLiteral("required"));
        }
        if (password->isEmpty()) {
            fields.insert(QStringLiteral("password"), QStringLiteral("required"));
        }
        if (!fields.isEmpty()) {
            throw errors::validation(QStringLiteral("Server URL, username and password are required."),
                                     fields);
        }
        *serverUrl = normalizeXtreamServer(*serverUrl);
        if (!isHttpUrl(*serverUrl) || serverUrl->size() > 2048 || username->size() > 256 ||
            password->size() > 256) {
            throw errors::validation(QStringLiteral("The server URL must start with http:// or https://."),
                                     {{QStringLiteral("server_url"), QStringLiteral("invalid")}});
        }
    } else if (*type == QLatin1String("m3u_url")) {
        *m3uUrl = json::text(body.value(QLatin1String("m3u_url"))).trimmed();
        if (m3uUrl->isEmpty()) {
            throw errors::validation(QStringLiteral("The M3U URL is required."),
                                     {{QStringLiteral("m3u_url"), QStringLiteral("required")}});
        }
        if (!isHttpUrl(*m3uUrl) || m3uUrl->size() > 4096) {
            throw errors::validation(QStringLiteral("The M3U URL must start with http:// or https://."),
                                     {{QStringLiteral("m3u_url"), QStringLiteral("invalid")}});
        }
    } else if (*type == QLatin1String("m3u_file") && fileId) {
        // The file itself was checked when it was sent (POST /profiles/files).
        *fileId = json::text(body.value(QLatin1String("file_id"))).trimmed();
        if (fileId->isEmpty() || fileId->size() > 64) {
            throw errors::validation(QStringLiteral("Choose the playlist file to send."),
                                     {{QStringLiteral("file"), QStringLiteral("required")}});
        }
    } else {
        throw errors::validation(
            QStringLiteral("The profile type must be \"xtream\", \"m3u_url\" or \"m3u_file\"."),
            {{QStringLiteral("type"), QStringLiteral("invalid")}});
    }
}

void Service::probeSource(const QString& type, const QString& serverUrl, const QString& username,
                          const QString& password, const QString& m3uUrl, QJsonObject* facts) {
    FetchPolicy policy = m_imports->fetchPolicy();
    // A person is waiting for this answer.
    policy.idleTimeoutMs = qMin(policy.idleTimeoutMs, 15000);
    policy.totalTimeoutMs = qMin(policy.totalTimeoutMs, 20000);
    QString error;
    const bool good = m_imports->runBlocking([&]() -> bool {
        Fetcher fetcher(policy);
        if (type == QLatin1String("xtream")) {
            XtreamClient client(fetcher, XtreamSource{serverUrl, username, password});
            QJsonObject info;
            if (!client.login(&info, &error)) {
                return false;
            }
            facts->insert(
                QStringLiteral("account"),
                QJsonObject{{QStringLiteral("status"), json::text(info.value(QLatin1String("status")))},
                            {QStringLiteral("exp_date"),
                             json::orNull(json::text(info.value(QLatin1String("exp_date"))))},
                            {QStringLiteral("max_connections"),
                             json::integer(info.value(QLatin1String("max_connections")), 0)}});
            return true;
        }
        // Read the beginning of the playlist only; enough to know what it is.
        M3uParser parser(QUrl(m3uUrl), [](M3uEntry&&) {});
        qint64 seen = 0;
        FetchError fe;
        if (!fetcher.get(
                QUrl(m3uUrl),
                [&](QByteArrayView chunk) {
                    parser.feed(chunk);
                    seen += chunk.size();
                    return seen < 256 * 1024 && parser.stats().entries < 20;
                },
                &fe)) {
            error = fe.message;
            return false;
        }
        parser.finish();
        if (!parser.stats().header && parser.stats().entries == 0) {
            error = QStringLiteral("This address does not lead to an M3U playlist.");
            return false;
        }
        return true;
    });
    if (!good) {
        throw ApiError(422, QStringLiteral("SOURCE_INVALID"), error);
    }
}

Response Service::validateProfile(Request& req) {
    rateLimit(QStringLiteral("validate:%1").arg(req.caller.accountId), m_config.validationsPerMinute);
    const QJsonObject body = req.jsonBody();
    QString type, serverUrl, username, password, m3uUrl, fileId;
    checkSource(body, &type, &serverUrl, &username, &password, &m3uUrl, &fileId);
    QJsonObject facts{{QStringLiteral("valid"), true}, {QStringLiteral("type"), type}};
    if (!fileId.isEmpty()) {
        Db db(dbPath());
        checkUpload(db, req, fileId);
        return ok(facts);
    }
    SlowTurn turn(*m_imports, req.caller.accountId);
    probeSource(type, serverUrl, username, password, m3uUrl, &facts);
    return ok(facts);
}

Response Service::createProfile(Request& req) {
    const QJsonObject body = req.jsonBody();
    QString type, serverUrl, username, password, m3uUrl, fileId;
    checkSource(body, &type, &serverUrl, &username, &password, &m3uUrl, &fileId);
    const QStringList guideUrls = checkGuideUrls(body.value(QLatin1String("guide_urls")));
    QString name = json::text(body.value(QLatin1String("name"))).trimmed();
    if (name.isEmpty()) {
        throw errors::validation(QStringLiteral("The profile needs a name."),
                                 {{QStringLiteral("name"), QStringLiteral("required")}});
    }
    name = name.left(120);
    const QVariant userAgent = headerValue(body, "user_agent", QStringLiteral("user agent"));
    const QVariant referrer = headerValue(body, "referrer", QStringLiteral("referrer"));
    const QJsonValue def = body.value(QLatin1String("is_default"));
    if (!def.isUndefined() && !def.isNull() && !def.isBool()) {
        throw errors::validation(QStringLiteral("\"is_default\" must be true or false."),
                                 {{QStringLiteral("is_default"), QStringLiteral("invalid")}});
    }
    Db db(dbPath());
    checkImportAllowed(db, req, true);
    Transaction tx(db);
    const int existing = db.scalar(QStringLiteral("SELECT count(*) FROM profiles WHERE account_id=? AND "
                                                  "status!='deleted'"),
                                   {req.caller.accountId})
                             .toInt();
    // The first profile is the default whatever the request says; someone has to be.
    const bool isDefault = def.toBool() || existing == 0;
    if (isDefault) {
        db.run(QStringLiteral("UPDATE profiles SET is_default=0 WHERE account_id=?"), {req.caller.accountId});
    }
    const QString uuid = Secrets::newUuid();
    Query& q = db.run(
        QStringLiteral(
            "INSERT INTO profiles(uuid, account_id, name, type, server_url, username, password_enc, "
            "m3u_url, is_default, created_at) VALUES(?,?,?,?,?,?,?,?,?,?)"),
        {uuid, req.caller.accountId, name, type, serverUrl.isEmpty() ? QVariant() : QVariant(serverUrl),
         username.isEmpty() ? QVariant() : QVariant(username),
         password.isEmpty() ? QVariant() : QVariant(m_secrets.seal(password.toUtf8())),
         m3uUrl.isEmpty() ? QVariant() : QVariant(m3uUrl), isDefault ? 1 : 0, nowIso()});
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    if (!userAgent.isNull() || !referrer.isNull()) {
        db.run(QStringLiteral("INSERT INTO profile_headers(profile_id, user_agent, referrer) VALUES(?,?,?)"),
               {id, userAgent, referrer});
    }
    if (!fileId.isEmpty()) {
        attachUpload(db, req, id, fileId);
    }
    storeGuideUrls(db, id, guideUrls);
    tx.commit();
    m_imports->importProfile(id);
    Response r = ok(profileJson(db, id));
    r.status = 201;
    return r;
}

Response Service::refreshProfile(Request& req) {
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    checkImportAllowed(db, req, false);
    db.run(QStringLiteral("UPDATE profiles SET import_state='queued' WHERE id=? AND import_state!='running'"),
           {p.id});
    m_imports->importProfile(p.id);
    return ok(profileJson(db, p.id));
}

Response Service::updateProfile(Request& req) {
    const QJsonObject body = req.jsonBody();
    Db db(dbPath());
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    auto given = [&](const char* key) { return body.contains(QLatin1String(key)); };

    QVariant name;
    if (given("name")) {
        const QString n = json::text(body.value(QLatin1String("name"))).trimmed();
        if (n.isEmpty()) {
            throw errors::validation(QStringLiteral("The profile needs a name."),
                                     {{QStringLiteral("name"), QStringLiteral("required")}});
        }
        name = n.left(120);
    }
    const QVariant userAgent = headerValue(body, "user_agent", QStringLiteral("user agent"));
    const QVariant referrer = headerValue(body, "referrer", QStringLiteral("referrer"));
    const QStringList guideUrls = checkGuideUrls(body.value(QLatin1String("guide_urls")));
    // A new file replaces a file profile's playlist; it was checked when it was sent.
    QString fileId;
    if (given("file_id")) {
        if (p.type != QLatin1String("m3u_file")) {
            throw errors::validation(QStringLiteral("Only a playlist file profile takes a file."),
                                     {{QStringLiteral("file"), QStringLiteral("invalid")}});
        }
        QString ignored;
        checkSource(QJsonObject{{QStringLiteral("type"), p.type},
                                {QStringLiteral("file_id"), body.value(QLatin1String("file_id"))}},
                    &ignored, &ignored, &ignored, &ignored, &ignored, &fileId);
        checkUpload(db, req, fileId);
        checkImportAllowed(db, req, false);
    }

    // A new address or credentials are checked with the source first; until they pass,
    // the profile keeps the source it has.
    const bool newSource = given("server_url") || given("username") || given("password") || given("m3u_url");
    QString type, serverUrl, username, password, m3uUrl;
    if (newSource) {
        Query& q =
            db.run(QStringLiteral("SELECT type, server_url, username, password_enc, m3u_url FROM profiles "
                                  "WHERE id=?"),
                   {p.id});
        q.next();
        QJsonObject source{{QStringLiteral("type"), q.value(0).toString()}};
        const QString storedType = q.value(0).toString();
        const QByteArray sealed = q.value(3).toByteArray();
        source.insert(QStringLiteral("server_url"),
                      given("server_url") ? body.value(QLatin1String("server_url")) : q.value(1).toString());
        source.insert(QStringLiteral("username"),
                      given("username") ? body.value(QLatin1String("username")) : q.value(2).toString());
        source.insert(QStringLiteral("m3u_url"),
                      given("m3u_url") ? body.value(QLatin1String("m3u_url")) : q.value(4).toString());
        q.finish();
        if (given("password")) {
            source.insert(QStringLiteral("password"), body.value(QLatin1String("password")));
        } else if (storedType == QLatin1String("xtream")) {
            QByteArray stored;
            if (!m_secrets.open(sealed, &stored)) {
                throw errors::validation(
                    QStringLiteral("The stored password cannot be read; enter it again."),
                    {{QStringLiteral("password"), QStringLiteral("required")}});
            }
            source.insert(QStringLiteral("password"), QString::fromUtf8(stored));
        }
        checkSource(source, &type, &serverUrl, &username, &password, &m3uUrl);
        checkImportAllowed(db, req, false);
        QJsonObject facts;
        probeSource(type, serverUrl, username, password, m3uUrl, &facts);
    }

    Transaction tx(db);
    if (!name.isNull()) {
        db.run(QStringLiteral("UPDATE profiles SET name=? WHERE id=?"), {name, p.id});
    }
    if (given("user_agent") || given("referrer")) {
        db.run(QStringLiteral(
                   "INSERT INTO profile_headers(profile_id) VALUES(?) ON CONFLICT(profile_id) DO NOTHING"),
               {p.id});
    }
    if (given("user_agent")) {
        db.run(QStringLiteral("UPDATE profile_headers SET user_agent=? WHERE profile_id=?"),
               {userAgent, p.id});
    }
    if (given("referrer")) {
        db.run(QStringLiteral("UPDATE profile_headers SET referrer=? WHERE profile_id=?"), {referrer, p.id});
    }
    QStringList replacedFiles;
    if (!fileId.isEmpty()) {
        replacedFiles = attachUpload(db, req, p.id, fileId);
        db.run(QStringLiteral("UPDATE profiles SET import_state=CASE WHEN import_state='running' THEN "
                              "import_state ELSE 'queued' END WHERE id=?"),
               {p.id});
    }
    if (given("guide_urls")) {
        storeGuideUrls(db, p.id, guideUrls);
    }
    if (newSource) {
        db.run(QStringLiteral(
                   "UPDATE profiles SET server_url=?, username=?, password_enc=?, m3u_url=?, "
                   "import_state=CASE WHEN import_state='running' THEN import_state ELSE 'queued' END "
                   "WHERE id=?"),
               {serverUrl.isEmpty() ? QVariant() : QVariant(serverUrl),
                username.isEmpty() ? QVariant() : QVariant(username),
                password.isEmpty() ? QVariant() : QVariant(m_secrets.seal(password.toUtf8())),
                m3uUrl.isEmpty() ? QVariant() : QVariant(m3uUrl), p.id});
    }
    tx.commit();
    removePlaylistFiles(m_config, replacedFiles);
    if (newSource || !fileId.isEmpty()) {
        m_imports->importProfile(p.id);
    } else if (given("guide_urls")) {
        // The guide alone is read again; addresses cleared bring back the source's own,
        // which only an import knows.
        if (guideUrls.isEmpty()) {
            checkImportAllowed(db, req, false);
            m_imports->importProfile(p.id);
        } else {
            m_imports->refreshGuideOf(p.id);
        }
    }
    return ok(profileJson(db, p.id));
}

Response Service::setDefaultProfile(Request& req) {
    Db db(dbPath());
    Transaction tx(db);
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    db.run(
        QStringLiteral("UPDATE profiles SET is_default=CASE WHEN id=? THEN 1 ELSE 0 END WHERE account_id=?"),
        {p.id, req.caller.accountId});
    tx.commit();
    return ok(profileJson(db, p.id));
}

Response Service::deleteProfile(Request& req) {
    Db db(dbPath());
    Transaction tx(db);
    const ProfileRef p = profileFor(db, req, req.params.value(0));
    const bool wasDefault =
        db.scalar(QStringLiteral("SELECT is_default FROM profiles WHERE id=?"), {p.id}).toInt() != 0;
    // Hidden at once; the catalogue is removed in the background.
    db.run(QStringLiteral("UPDATE profiles SET status='deleted', is_default=0 WHERE id=?"), {p.id});
    if (wasDefault) {
        db.run(QStringLiteral("UPDATE profiles SET is_default=1 WHERE id=(SELECT min(id) FROM profiles "
                              "WHERE account_id=? AND status!='deleted')"),
               {req.caller.accountId});
    }
    tx.commit();
    m_imports->purgeProfile(p.id);
    return ok(QJsonObject{{QStringLiteral("uuid"), p.uuid}, {QStringLiteral("deleted"), true}});
}

} // namespace solvane::server
