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

    QJsonObject profileJson(Db& db, qint64 profileId);
    void checkSource(const QJsonObject& body, QString* type, QString* serverUrl, QString* username,
                     QString* password, QString* m3uUrl);
    void probeSource(const QString& type, const QString& serverUrl, const QString& username,
                     const QString& password, const QString& m3uUrl, QJsonObject* facts);

    ServiceContext& m_ctx;
};

} // namespace solvane::server
