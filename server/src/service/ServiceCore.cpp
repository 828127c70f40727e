#include "service/Service.h"

#include "service/CatalogueSearch.h"
#include "store/Db.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace solvane::server {

ServiceContext::ServiceContext(ServerConfig cfg) : config(std::move(cfg)) {
    config.finalize();
}

Service::Service(ServerConfig config) : m_ctx(std::move(config)) {}

Service::~Service() {
    m_imports.reset();
}

bool Service::init(QString* error) {
    if (!Secrets::init()) {
        *error = QStringLiteral("libsodium could not be initialised");
        return false;
    }
    if (!QDir().mkpath(m_config.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_config.dataDir);
        return false;
    }
    // The folder holds the key and the database: the owner's only.
    QFile::setPermissions(m_config.dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(m_config.dataDir).isWritable()) {
        *error = QStringLiteral("the data folder %1 is not writable").arg(m_config.dataDir);
        return false;
    }
    // PostgreSQL keeps its own files; only an SQLite database lives in a file of ours.
    if (Db::backendOf(m_config.databasePath) == Backend::Sqlite) {
        const QString dbDir = QFileInfo(m_config.databasePath).absolutePath();
        if (!QDir().mkpath(dbDir)) {
            *error = QStringLiteral("cannot create the folder %1").arg(dbDir);
            return false;
        }
        // Created 0600 before SQLite opens it (its -wal and -shm files take the same mode).
        const int fd =
            ::open(QFile::encodeName(m_config.databasePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = QStringLiteral("cannot open the database %1: %2")
                         .arg(m_config.databasePath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ::close(fd);
        QFile::setPermissions(m_config.databasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!m_secrets.loadOrCreateKey(m_config.dataDir + QStringLiteral("/secret.key"), error)) {
        return false;
    }
    try {
        Db::migrate(m_config.databasePath);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (Db::backendOf(m_config.databasePath) == Backend::Postgres) {
        m_limits.useDatabase(m_config.databasePath);
    }
    CatalogueSearch::instance().setBudgetBytes(qint64(m_config.searchIndexMb) << 20);
    m_imports = std::make_unique<ImportManager>(m_config, m_secrets, m_config.databasePath);
    try {
        m_imports->recoverInterrupted();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Service::registerRoutes(Router& r) {
    r.setAuthenticator([this](Request& req) { return m_accounts.authenticate(req); });
    auto bind = [this](Response (Service::*fn)(Request&)) {
        return [this, fn](Request& req) { return (this->*fn)(req); };
    };

    m_accounts.addRoutes(r);

    m_profiles.addRoutes(r);

    r.add("GET", QStringLiteral("/profiles/:uuid/categories"), bind(&Service::categories));
    r.add("GET", QStringLiteral("/profiles/:uuid/channels"), [this](Request& req) { return page(req, 0); });
    r.add("GET", QStringLiteral("/profiles/:uuid/movies"), [this](Request& req) { return page(req, 1); });
    r.add("GET", QStringLiteral("/profiles/:uuid/series"), [this](Request& req) { return page(req, 2); });
    r.add("GET", QStringLiteral("/profiles/:uuid/stream/:kind/:ref"), bind(&Service::resolveStream));
    r.add("GET", QStringLiteral("/profiles/:uuid/favorites"), bind(&Service::favorites));
    r.add("GET", QStringLiteral("/profiles/:uuid/continue-watching"), bind(&Service::continueWatching));
    r.add("GET", QStringLiteral("/profiles/:uuid/recently-played"), bind(&Service::recentlyPlayed));
    r.add("GET", QStringLiteral("/series/:id"), bind(&Service::seriesDetail), true, true);

    m_guide.addRoutes(r);
    m_sync.addRoutes(r);

    m_notifications.addRoutes(r);
    m_pairing.addRoutes(r);
    m_pages.addRoutes(r);
}

qint64 Service::postNotification(const QString& accountUuid, const QString& type, const QString& title,
                                 const QString& body) {
    return m_notifications.post(accountUuid, type, title, body);
}

QJsonArray Service::listAccounts() {
    return m_accounts.listAccounts();
}

} // namespace solvane::server
