#include "fetch/Fetcher.h"
#include "service/ProfileHandlers.h"
#include "store/Db.h"
#include "store/GuideStore.h"
#include "store/ProfileStore.h"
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
    ProfileStore(db).setGuideUrls(profileId, urls);
}

QHash<qint64, QJsonObject> ProfileHandlers::guideStates(Db& db, qint64 accountId, qint64 profileId) {
    QHash<qint64, QJsonArray> urls;
    QHash<qint64, QJsonArray> sources;
    for (const GuideUrlRow& u : ProfileStore(db).guideUrls(accountId, profileId)) {
        urls[u.profileId].append(u.url);
    }
    for (const GuideResultRow& r : GuideStore(db).results(accountId, profileId)) {
        sources[r.profileId].append(QJsonObject{
            {QStringLiteral("origin"), r.origin},
            {QStringLiteral("url"), r.url},
            {QStringLiteral("state"), r.state},
            {QStringLiteral("reason"), json::orNull(r.reason)},
            {QStringLiteral("channels"), r.channels},
            {QStringLiteral("programmes"), r.programmes},
            {QStringLiteral("checked_at"), r.checkedAt},
        });
    }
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
