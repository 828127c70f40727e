#include "service/ProfileHandlers.h"

#include "importers/m3u/M3uParser.h"
#include "importers/xtream/Xtream.h"
#include "service/PlaylistFiles.h"
#include "store/Db.h"
#include "store/ProfileStore.h"
#include "util/Json.h"

namespace solvane::server {

namespace {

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

QJsonObject profileJson(const ProfileRow& p, ImportManager& imports) {
    QJsonObject importState{{QStringLiteral("state"), p.importState},
                            {QStringLiteral("message"), json::orNull(p.importMessage)}};
    if (p.importState == QLatin1String("running")) {
        if (const std::optional<qint64> entries = imports.entriesSoFar(p.id)) {
            importState.insert(QStringLiteral("entries"), *entries);
        }
    }
    QJsonObject o{
        {QStringLiteral("uuid"), p.uuid},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("type"), p.type},
        {QStringLiteral("status"), p.status},
        {QStringLiteral("is_default"), p.isDefault},
        {QStringLiteral("last_sync_at"), json::orNull(p.lastSyncAt)},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("channels"), p.counts[0]},
                                               {QStringLiteral("movies"), p.counts[1]},
                                               {QStringLiteral("series"), p.counts[2]}}},
        {QStringLiteral("import"), importState},
        {QStringLiteral("created_at"), p.createdAt},
    };
    if (p.type == QLatin1String("xtream")) {
        o.insert(QStringLiteral("server_url"), p.serverUrl);
        o.insert(QStringLiteral("username"), p.username);
    } else if (p.type == QLatin1String("m3u_url")) {
        o.insert(QStringLiteral("m3u_url"), p.m3uUrl);
    } else if (p.type == QLatin1String("m3u_file")) {
        // What the client needs to tell whether its copy on disk changed since.
        o.insert(QStringLiteral("file"),
                 p.hasFile ? QJsonValue(QJsonObject{{QStringLiteral("name"), p.fileName},
                                                    {QStringLiteral("bytes"), p.fileBytes},
                                                    {QStringLiteral("sha256"), p.fileSha256},
                                                    {QStringLiteral("uploaded_at"), p.fileUploadedAt}})
                           : QJsonValue());
    }
    o.insert(QStringLiteral("user_agent"), json::orNull(p.userAgent));
    o.insert(QStringLiteral("referrer"), json::orNull(p.referrer));
    return o;
}

void ProfileHandlers::addRoutes(Router& r) {
    r.add("GET", QStringLiteral("/profiles"), bindHandler(this, &ProfileHandlers::list));
    r.add("POST", QStringLiteral("/profiles"), bindHandler(this, &ProfileHandlers::create));
    // Waits on the source: runs on the HTTP layer's slow pool (see Router::add).
    r.add("POST", QStringLiteral("/profiles/validate"), bindHandler(this, &ProfileHandlers::validate), true,
          true);
    r.add("DELETE", QStringLiteral("/profiles/:uuid"), bindHandler(this, &ProfileHandlers::remove));
    r.add("POST", QStringLiteral("/profiles/:uuid/refresh"), bindHandler(this, &ProfileHandlers::refresh));
    // Slow: a changed source is checked with its server before it is kept.
    r.add("PATCH", QStringLiteral("/profiles/:uuid"), bindHandler(this, &ProfileHandlers::update), true,
          true);
    r.add("POST", QStringLiteral("/profiles/:uuid/set-default"),
          bindHandler(this, &ProfileHandlers::setDefault));
    // A playlist file: the one request past the body limit; slow, as it is inflated and checked.
    r.add("POST", QStringLiteral("/profiles/files"), bindHandler(this, &ProfileHandlers::uploadPlaylist),
          true, true);
    r.setBodyLimit("POST", QStringLiteral("/profiles/files"), m_ctx.config.maxUploadBytes);
    r.add("GET", QStringLiteral("/profiles/:uuid/guide-sources"),
          bindHandler(this, &ProfileHandlers::guideSources));
}

QJsonObject ProfileHandlers::profileJson(Db& db, qint64 profileId) {
    const std::optional<ProfileRow> p = ProfileStore(db).row(profileId);
    if (!p) {
        return {};
    }
    QJsonObject o = solvane::server::profileJson(*p, *m_ctx.imports);
    o.insert(QStringLiteral("guide"), guideStates(db, 0, profileId).value(profileId));
    return o;
}

QJsonArray ProfileHandlers::profilesOf(Db& db, qint64 accountId) {
    const QList<ProfileRow> rows = ProfileStore(db).ofAccount(accountId);
    const QHash<qint64, QJsonObject> guides = guideStates(db, accountId);
    QJsonArray out;
    for (const ProfileRow& p : rows) {
        QJsonObject o = solvane::server::profileJson(p, *m_ctx.imports);
        o.insert(QStringLiteral("guide"),
                 guides.value(p.id, QJsonObject{{QStringLiteral("urls"), QJsonArray()},
                                                {QStringLiteral("sources"), QJsonArray()}}));
        out.append(o);
    }
    return out;
}

Response ProfileHandlers::list(Request& req) {
    Db db(m_ctx.dbPath());
    return ok(profilesOf(db, req.caller.accountId));
}

void ProfileHandlers::checkSource(const QJsonObject& body, QString* type, QString* serverUrl,
                                  QString* username, QString* password, QString* m3uUrl, QString* fileId) {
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

void ProfileHandlers::probeSource(const QString& type, const QString& serverUrl, const QString& username,
                                  const QString& password, const QString& m3uUrl, QJsonObject* facts) {
    FetchPolicy policy = m_ctx.imports->fetchPolicy();
    // A person is waiting for this answer.
    policy.idleTimeoutMs = qMin(policy.idleTimeoutMs, 15000);
    policy.totalTimeoutMs = qMin(policy.totalTimeoutMs, 20000);
    QString error;
    const bool good = m_ctx.imports->runBlocking([&]() -> bool {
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

Response ProfileHandlers::validate(Request& req) {
    m_ctx.rateLimit(QStringLiteral("validate:%1").arg(req.caller.accountId),
                    m_ctx.config.validationsPerMinute);
    const QJsonObject body = req.jsonBody();
    QString type, serverUrl, username, password, m3uUrl, fileId;
    checkSource(body, &type, &serverUrl, &username, &password, &m3uUrl, &fileId);
    QJsonObject facts{{QStringLiteral("valid"), true}, {QStringLiteral("type"), type}};
    if (!fileId.isEmpty()) {
        Db db(m_ctx.dbPath());
        checkUpload(db, req, fileId);
        return ok(facts);
    }
    SlowTurn turn(*m_ctx.imports, req.caller.accountId);
    probeSource(type, serverUrl, username, password, m3uUrl, &facts);
    return ok(facts);
}

Response ProfileHandlers::create(Request& req) {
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
    Db db(m_ctx.dbPath());
    m_ctx.checkImportAllowed(db, req, true);
    ProfileStore store(db);
    Transaction tx(db);
    // The first profile is the default whatever the request says; someone has to be.
    const bool isDefault = def.toBool() || store.liveCount(req.caller.accountId) == 0;
    if (isDefault) {
        store.clearDefault(req.caller.accountId);
    }
    const ProfileSource source{
        type,     serverUrl,
        username, password.isEmpty() ? QByteArray() : m_ctx.secrets.seal(password.toUtf8()),
        m3uUrl,   QString()};
    const qint64 id = store.create(Secrets::newUuid(), req.caller.accountId, name, source, isDefault);
    if (!userAgent.isNull() || !referrer.isNull()) {
        store.addHeaders(id, userAgent, referrer);
    }
    if (!fileId.isEmpty()) {
        attachUpload(db, req, id, fileId);
    }
    storeGuideUrls(db, id, guideUrls);
    tx.commit();
    m_ctx.imports->importProfile(id);
    Response r = ok(profileJson(db, id));
    r.status = 201;
    return r;
}

Response ProfileHandlers::refresh(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    m_ctx.checkImportAllowed(db, req, false);
    ProfileStore(db).queueImport(p.id);
    m_ctx.imports->importProfile(p.id);
    return ok(profileJson(db, p.id));
}

Response ProfileHandlers::update(Request& req) {
    const QJsonObject body = req.jsonBody();
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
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
        m_ctx.checkImportAllowed(db, req, false);
    }

    // A new address or credentials are checked with the source first; until they pass,
    // the profile keeps the source it has.
    const bool newSource = given("server_url") || given("username") || given("password") || given("m3u_url");
    QString type, serverUrl, username, password, m3uUrl;
    if (newSource) {
        const ProfileSource stored = ProfileStore(db).source(p.id);
        QJsonObject source{{QStringLiteral("type"), stored.type}};
        const QString& storedType = stored.type;
        const QByteArray& sealed = stored.sealedPassword;
        source.insert(QStringLiteral("server_url"),
                      given("server_url") ? body.value(QLatin1String("server_url")) : stored.serverUrl);
        source.insert(QStringLiteral("username"),
                      given("username") ? body.value(QLatin1String("username")) : stored.username);
        source.insert(QStringLiteral("m3u_url"),
                      given("m3u_url") ? body.value(QLatin1String("m3u_url")) : stored.m3uUrl);
        if (given("password")) {
            source.insert(QStringLiteral("password"), body.value(QLatin1String("password")));
        } else if (storedType == QLatin1String("xtream")) {
            QByteArray stored;
            if (!m_ctx.secrets.open(sealed, &stored)) {
                throw errors::validation(
                    QStringLiteral("The stored password cannot be read; enter it again."),
                    {{QStringLiteral("password"), QStringLiteral("required")}});
            }
            source.insert(QStringLiteral("password"), QString::fromUtf8(stored));
        }
        checkSource(source, &type, &serverUrl, &username, &password, &m3uUrl);
        m_ctx.checkImportAllowed(db, req, false);
        QJsonObject facts;
        probeSource(type, serverUrl, username, password, m3uUrl, &facts);
    }

    ProfileStore store(db);
    Transaction tx(db);
    if (!name.isNull()) {
        store.rename(p.id, name.toString());
    }
    if (given("user_agent")) {
        store.setUserAgent(p.id, userAgent);
    }
    if (given("referrer")) {
        store.setReferrer(p.id, referrer);
    }
    QStringList replacedFiles;
    if (!fileId.isEmpty()) {
        replacedFiles = attachUpload(db, req, p.id, fileId);
        store.queueImport(p.id);
    }
    if (given("guide_urls")) {
        storeGuideUrls(db, p.id, guideUrls);
    }
    if (newSource) {
        store.setSource(
            p.id, ProfileSource{type, serverUrl, username,
                                password.isEmpty() ? QByteArray() : m_ctx.secrets.seal(password.toUtf8()),
                                m3uUrl, QString()});
    }
    tx.commit();
    removePlaylistFiles(m_ctx.config, replacedFiles);
    if (newSource || !fileId.isEmpty()) {
        m_ctx.imports->importProfile(p.id);
    } else if (given("guide_urls")) {
        // The guide alone is read again; addresses cleared bring back the source's own,
        // which only an import knows.
        if (guideUrls.isEmpty()) {
            m_ctx.checkImportAllowed(db, req, false);
            m_ctx.imports->importProfile(p.id);
        } else {
            m_ctx.imports->refreshGuideOf(p.id);
        }
    }
    return ok(profileJson(db, p.id));
}

Response ProfileHandlers::setDefault(Request& req) {
    Db db(m_ctx.dbPath());
    Transaction tx(db);
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    ProfileStore(db).makeDefault(p.id, req.caller.accountId);
    tx.commit();
    return ok(profileJson(db, p.id));
}

Response ProfileHandlers::remove(Request& req) {
    Db db(m_ctx.dbPath());
    Transaction tx(db);
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    // Hidden at once; the catalogue is removed in the background.
    ProfileStore(db).markDeleted(p.id, req.caller.accountId);
    tx.commit();
    m_ctx.imports->purgeProfile(p.id);
    return ok(QJsonObject{{QStringLiteral("uuid"), p.uuid}, {QStringLiteral("deleted"), true}});
}

} // namespace solvane::server
