#include "fetch/Fetcher.h"
#include "service/ProfileHandlers.h"
#include "store/Db.h"
#include "util/Json.h"

#include <QUrl>

namespace solvane::server {

namespace {
constexpr int kMaxGuideUrls = 10;
} // namespace

QStringList ProfileHandlers::checkGuideUrls(const QJsonValue& value) const {
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    auto invalid = [](const QString& message) {
        return errors::validation(message, {{QStringLiteral("guide_urls"), QStringLiteral("invalid")}});
    };
    if (!value.isArray()) {
        throw invalid(QStringLiteral("\"guide_urls\" must be a list of addresses."));
    }
    const QJsonArray list = value.toArray();
    QStringList out;
    FetchPolicy policy;
    policy.allowPrivate = m_ctx.config.privateSourcesAllowed();
    const Fetcher fetcher(policy);
    for (const QJsonValue& v : list) {
        if (!v.isString()) {
            throw invalid(QStringLiteral("\"guide_urls\" must be a list of addresses."));
        }
        const QString address = v.toString().trimmed();
        if (address.isEmpty() || out.contains(address)) {
            continue;
        }
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty() || address.size() > 4096) {
            throw invalid(QStringLiteral("A guide address must start with http:// or https://."));
        }
        // The rules every fetch follows, as far as they can be told now (a name is looked
        // up when the guide is read, and refused then when it leads somewhere special).
        FetchError fe;
        if (!fetcher.checkUrl(url, &fe)) {
            throw invalid(fe.message);
        }
        out.append(address);
    }
    if (out.size() > kMaxGuideUrls) {
        throw invalid(QStringLiteral("A profile takes at most %1 guide addresses.").arg(kMaxGuideUrls));
    }
    return out;
}

void ProfileHandlers::storeGuideUrls(Db& db, qint64 profileId, const QStringList& urls) {
    db.run(QStringLiteral("DELETE FROM profile_guide_urls WHERE profile_id=?"), {profileId});
    for (qsizetype i = 0; i < urls.size(); ++i) {
        db.run(QStringLiteral("INSERT INTO profile_guide_urls(profile_id, position, url) VALUES(?,?,?)"),
               {profileId, qint64(i), urls[i]});
    }
}

QHash<qint64, QJsonObject> ProfileHandlers::guideStates(Db& db, qint64 accountId, qint64 profileId) {
    QHash<qint64, QJsonArray> urls;
    QHash<qint64, QJsonArray> sources;
    const QString scope = profileId > 0
                              ? QStringLiteral("profile_id=?")
                              : QStringLiteral("profile_id IN (SELECT id FROM profiles WHERE account_id=?)");
    const QVariant key = profileId > 0 ? QVariant(profileId) : QVariant(accountId);
    Query& u = db.run(QStringLiteral("SELECT profile_id, url FROM profile_guide_urls WHERE ") + scope +
                          QStringLiteral(" ORDER BY profile_id, position"),
                      {key});
    while (u.next()) {
        urls[u.value(0).toLongLong()].append(u.value(1).toString());
    }
    u.finish();
    Query& r = db.run(QStringLiteral("SELECT profile_id, origin, url, state, reason, channels, programmes, "
                                     "checked_at FROM guide_results WHERE ") +
                          scope + QStringLiteral(" ORDER BY profile_id, position"),
                      {key});
    while (r.next()) {
        sources[r.value(0).toLongLong()].append(QJsonObject{
            {QStringLiteral("origin"), r.value(1).toString()},
            {QStringLiteral("url"), r.value(2).toString()},
            {QStringLiteral("state"), r.value(3).toString()},
            {QStringLiteral("reason"), json::orNull(r.value(4).toString())},
            {QStringLiteral("channels"), r.value(5).toLongLong()},
            {QStringLiteral("programmes"), r.value(6).toLongLong()},
            {QStringLiteral("checked_at"), r.value(7).toString()},
        });
    }
    r.finish();
    QHash<qint64, QJsonObject> out;
    QList<qint64> ids = urls.keys() + sources.keys();
    if (profileId > 0) {
        ids.append(profileId);
    }
    for (qint64 id : std::as_const(ids)) {
        out.insert(id, QJsonObject{{QStringLiteral("urls"), urls.value(id)},
                                   {QStringLiteral("sources"), sources.value(id)}});
    }
    return out;
}

Response ProfileHandlers::guideSources(Request& req) {
    Db db(m_ctx.dbPath());
    const ProfileRef p = m_ctx.profileFor(db, req, req.params.value(0));
    QJsonObject state = guideStates(db, req.caller.accountId, p.id).value(p.id);
    return ok(state);
}

} // namespace solvane::server
