#pragma once

#include "service/ServiceContext.h"

#include <QJsonArray>

namespace solvane::server {

struct ProfileRow;

// A profile as the client sees it (a running import tells its entries so far).
QJsonObject profileJson(const ProfileRow& p, ImportManager& imports);

// The account's IPTV profiles: their sources checked, imports queued.
class ProfileHandlers {
public:
    explicit ProfileHandlers(ServiceContext& ctx) : m_ctx(ctx) {}

    void addRoutes(Router& r);
    QJsonArray profilesOf(Db& db, qint64 accountId);

private:
    Response list(Request& req);
    Response validate(Request& req);
    Response create(Request& req);
    Response refresh(Request& req);
    Response update(Request& req);
    Response setDefault(Request& req);
    Response remove(Request& req);
    // Playlist files (ProfileUploads.cpp)
    Response uploadPlaylist(Request& req);
    // Programme guide sources (ProfileGuideSources.cpp)
    Response guideSources(Request& req);

    QJsonObject profileJson(Db& db, qint64 profileId);
    void checkSource(const QJsonObject& body, QString* type, QString* serverUrl, QString* username,
                     QString* password, QString* m3uUrl, QString* fileId = nullptr);
    // An upload of the caller's that no profile has taken yet; 422 otherwise.
    void checkUpload(Db& db, const Request& req, const QString& fileId);
    // Gives the upload to the profile (in the caller's transaction); returns the uuids of
    // the files it replaces, to remove once that commits.
    QStringList attachUpload(Db& db, const Request& req, qint64 profileId, const QString& fileId);
    // The guide addresses of a request body ("guide_urls"), checked like a source's address.
    QStringList checkGuideUrls(const QJsonValue& value) const;
    void storeGuideUrls(Db& db, qint64 profileId, const QStringList& urls);
    // Per profile of the account (or the one profile): its guide addresses and what each
    // source gave at the last guide refresh.
    QHash<qint64, QJsonObject> guideStates(Db& db, qint64 accountId, qint64 profileId = 0);
    void probeSource(const QString& type, const QString& serverUrl, const QString& username,
                     const QString& password, const QString& m3uUrl, QJsonObject* facts);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
