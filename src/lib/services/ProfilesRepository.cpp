#include "lib/services/ProfilesRepository.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace solvane {

ProfilesRepository::ProfilesRepository(ApiClient* api, QObject* parent) : QObject(parent), m_api(api) {}

namespace {
void addSource(JsonObjectWriter& body, const ProfileSource& source) {
    body.addIfGiven(u"server_url", source.serverUrl)
        .addIfGiven(u"username", source.username)
        .addIfGiven(u"password", source.password)
        .addIfGiven(u"m3u_url", source.m3uUrl)
        .addIfGiven(u"file_id", source.fileId);
}

void addGuideUrls(JsonObjectWriter& body, const std::optional<QStringList>& urls) {
    if (urls) {
        body.addRaw(u"guide_urls",
                    QJsonDocument(QJsonArray::fromStringList(*urls)).toJson(QJsonDocument::Compact));
    }
}
} // namespace

QByteArray ProfilesRepository::validateBody(const QString& type, const ProfileSource& source) {
    JsonObjectWriter body;
    body.add(u"type", QJsonValue(type));
    addSource(body, source);
    return body.toJson();
}

QByteArray ProfilesRepository::createBody(const QString& name, const QString& type, bool isDefault,
                                          const ProfileSource& source, const ProfileChanges& headers) {
    JsonObjectWriter body;
    body.add(u"name", QJsonValue(name)).add(u"type", QJsonValue(type));
    addSource(body, source);
    body.add(u"is_default", QJsonValue(isDefault));
    body.addIfGiven(u"user_agent", headers.userAgent).addIfGiven(u"referrer", headers.referrer);
    addGuideUrls(body, headers.guideUrls);
    return body.toJson();
}

QByteArray ProfilesRepository::updateBody(const ProfileChanges& changes) {
    JsonObjectWriter body;
    body.addIfGiven(u"name", changes.name);
    addSource(body, changes.source);
    body.addIfGiven(u"user_agent", changes.userAgent).addIfGiven(u"referrer", changes.referrer);
    addGuideUrls(body, changes.guideUrls);
    return body.toJson();
}

QCoro::Task<IptvProfileModel> ProfilesRepository::update(QString uuid, ProfileChanges changes) {
    JsonBody body{updateBody(changes)};
    const QJsonValue data = co_await m_api->patch(Endpoints::profile(uuid), std::move(body));
    co_return IptvProfileModel::fromJson(json::requireObject(data, u"edited profile"));
}

QCoro::Task<QList<IptvProfileModel>> ProfilesRepository::list() {
    QPointer<ProfilesRepository> self(this);
    const QJsonValue data = co_await m_api->get(Endpoints::profiles);
    QList<IptvProfileModel> profiles =
        json::mapObjects<IptvProfileModel>(data, u"profiles", &IptvProfileModel::fromJson);
    if (self) {
        emit listed(profiles);
    }
    co_return profiles;
}

QCoro::Task<QJsonObject> ProfilesRepository::validate(QString type, ProfileSource source) {
    JsonBody body{validateBody(type, source)};
    const QJsonValue data = co_await m_api->post(Endpoints::profilesValidate, std::move(body));
    co_return json::requireObject(data, u"validation");
}

QCoro::Task<IptvProfileModel> ProfilesRepository::create(QString name, QString type, bool isDefault,
                                                         ProfileSource source, ProfileChanges headers) {
    JsonBody body{createBody(name, type, isDefault, source, headers)};
    const QJsonValue data = co_await m_api->post(Endpoints::profiles, std::move(body));
    co_return IptvProfileModel::fromJson(json::requireObject(data, u"created profile"));
}

QCoro::Task<UploadedPlaylist> ProfilesRepository::uploadPlaylist(QByteArray data, QString fileName) {
    Query query;
    query.append({QStringLiteral("name"), fileName});
    const QJsonValue answer = co_await m_api->postData(Endpoints::profileFiles, std::move(data),
                                                       QByteArray("application/octet-stream"), query);
    const QJsonObject o = json::requireObject(answer, u"uploaded playlist");
    UploadedPlaylist uploaded;
    uploaded.fileId = json::text(o.value(QStringLiteral("file_id")));
    if (uploaded.fileId.isEmpty()) {
        throw FormatError(QStringLiteral("uploaded playlist: no file_id"));
    }
    uploaded.name = json::text(o.value(QStringLiteral("name")));
    uploaded.entries = json::strictInt(o.value(QStringLiteral("entries")), 0, u"entries");
    co_return uploaded;
}

QCoro::Task<> ProfilesRepository::refresh(QString uuid) {
    co_await m_api->post(Endpoints::profileRefresh(uuid));
}

QCoro::Task<> ProfilesRepository::setDefault(QString uuid) {
    co_await m_api->post(Endpoints::profileDefault(uuid));
}

QCoro::Task<> ProfilesRepository::deleteProfile(QString uuid) {
    co_await m_api->del(Endpoints::profile(uuid));
}

} // namespace solvane
