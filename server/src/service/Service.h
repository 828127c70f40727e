#pragma once

#include "service/AccountHandlers.h"
#include "service/CatalogueHandlers.h"
#include "service/CatchupHandlers.h"
#include "service/GuideHandlers.h"
#include "service/NotificationHandlers.h"
#include "service/PageHandlers.h"
#include "service/PairingHandlers.h"
#include "service/ProfileHandlers.h"
#include "service/ServiceContext.h"
#include "service/SyncHandlers.h"

#include <memory>

namespace solvane::server {

class Db;

// The service: what its areas share (ServiceContext) and the handlers of each
// area, which add their own routes.
class Service {
public:
    explicit Service(ServerConfig config);
    ~Service();

    // Creates the data folder, the key file and the schema.
    bool init(QString* error);
    void registerRoutes(Router& router);

    const ServerConfig& config() const { return m_ctx.config; }
    ImportManager& imports() { return *m_ctx.imports; }
    bool initialized() const { return m_ctx.imports != nullptr; }
    RateLimiter& limits() { return m_ctx.limits; }
    const QString& dbPath() const { return m_ctx.dbPath(); }

    // Operator command: posts a notification to one account or, with an empty
    // uuid, to everyone. Returns its id, or -1 when the account is unknown.
    // `accountUuid` may also name one of the account's devices.
    qint64 postNotification(const QString& accountUuid, const QString& type, const QString& title,
                            const QString& body);
    // Operator command: the accounts with their devices and profiles, for choosing
    // whom to notify.
    QJsonArray listAccounts();

private:
    ServiceContext m_ctx;
    AccountHandlers m_accounts{m_ctx};
    NotificationHandlers m_notifications{m_ctx};
    SyncHandlers m_sync{m_ctx};
    ProfileHandlers m_profiles{m_ctx};
    CatalogueHandlers m_catalogue{m_ctx};
    CatchupHandlers m_catchup{m_ctx};
    GuideHandlers m_guide{m_ctx};
    PairingHandlers m_pairing{m_ctx, m_profiles};
    PageHandlers m_pages{m_ctx};
};

} // namespace solvane::server
