#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class ApiClient;

// Where a profile's catalogue comes from: an Xtream Codes account (server, user, password),
// an M3U playlist address, or a playlist file sent to the service before (its file id).
// Members left out are not sent at all.
struct ProfileSource {
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> fileId;
};

// A playlist file the service took; a profile is made or edited with its id.
struct UploadedPlaylist {
    QString fileId;
    QString name;
    qint64 entries = 0;
};

// What an edit changes; members left out stay as they are. An empty header clears it.
struct ProfileChanges {
    std::optional<QString> name;
    ProfileSource source;
    std::optional<QString> userAgent;
    std::optional<QString> referrer;
    // The guide addresses used instead of the source's own; an empty list goes back to those.
    std::optional<QStringList> guideUrls;
};

// The user's IPTV profiles, kept by the service. A thin, stateless layer: failures pass on
// unchanged (ApiFailure), answers of the wrong shape fail with FormatError. Every list it
// reads is announced (listed), for whoever follows imports without asking again.
class ProfilesRepository : public QObject {
    Q_OBJECT
public:
    explicit ProfilesRepository(ApiClient* api, QObject* parent = nullptr);

    QCoro::Task<QList<IptvProfileModel>> list();
    // The service's verdict; the source is usable only when "valid" is exactly true.
    QCoro::Task<QJsonObject> validate(QString type, ProfileSource source);
    // Sends a playlist file (its bytes as they are on disk, gzip or not); the service checks
    // it is a playlist before it keeps it.
    QCoro::Task<UploadedPlaylist> uploadPlaylist(QByteArray data, QString fileName);
    // `headers`: only its user agent, referrer and guide addresses are sent, when given.
    QCoro::Task<IptvProfileModel> create(QString name, QString type, bool isDefault, ProfileSource source,
                                         ProfileChanges headers = {});
    // The service checks a changed source with its server before keeping it; until then the
    // profile keeps the one it has.
    QCoro::Task<IptvProfileModel> update(QString uuid, ProfileChanges changes);
    QCoro::Task<> refresh(QString uuid);
    QCoro::Task<> setDefault(QString uuid);
    QCoro::Task<> deleteProfile(QString uuid);

    static QByteArray validateBody(const QString& type, const ProfileSource& source);
    static QByteArray createBody(const QString& name, const QString& type, bool isDefault,
                                 const ProfileSource& source, const ProfileChanges& headers = {});
    static QByteArray updateBody(const ProfileChanges& changes);

signals:
    void listed(const QList<solvane::IptvProfileModel>& profiles);

private:
    ApiClient* m_api;
};

} // namespace solvane
