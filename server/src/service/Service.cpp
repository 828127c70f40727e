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

Service::Service(ServerConfig config) : m_ctx(std::move(config)) {}

Service::~Service() {
    m_ctx.imports.reset();
}

bool Service::init(QString* error) {
    if (!Secrets::init()) {
        *error = QStringLiteral("libsodium could not be initialised");
        return false;
    }
    if (!QDir().mkpath(m_ctx.config.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_ctx.config.dataDir);
        return false;
    }
    // The folder holds the key and the database: the owner's only.
    QFile::setPermissions(m_ctx.config.dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(m_ctx.config.dataDir).isWritable()) {
        *error = QStringLiteral("the data folder %1 is not writable").arg(m_ctx.config.dataDir);
        return false;
    }
    // PostgreSQL keeps its own files; only an SQLite database lives in a file of ours.
    if (Db::backendOf(m_ctx.config.databasePath) == Backend::Sqlite) {
        const QString dbDir = QFileInfo(m_ctx.config.databasePath).absolutePath();
        if (!QDir().mkpath(dbDir)) {
            *error = QStringLiteral("cannot create the folder %1").arg(dbDir);
            return false;
        }
        // Created 0600 before SQLite opens it (its -wal and -shm files take the same mode).
        const int fd = ::open(QFile::encodeName(m_ctx.config.databasePath).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = QStringLiteral("cannot open the database %1: %2")
                         .arg(m_ctx.config.databasePath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ::close(fd);
        QFile::setPermissions(m_ctx.config.databasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!m_ctx.secrets.loadOrCreateKey(m_ctx.config.dataDir + QStringLiteral("/secret.key"), error)) {
        return false;
    }
    try {
        Db::migrate(m_ctx.config.databasePath);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    if (Db::backendOf(m_ctx.config.databasePath) == Backend::Postgres) {
        m_ctx.limits.useDatabase(m_ctx.config.databasePath);
    }
    CatalogueSearch::instance().setBudgetBytes(qint64(m_ctx.config.searchIndexMb) << 20);
    m_ctx.imports = std::make_unique<ImportManager>(m_ctx.config, m_ctx.secrets, m_ctx.config.databasePath);
    try {
        m_ctx.imports->recoverInterrupted();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Service::registerRoutes(Router& r) {
    r.setAuthenticator([this](Request& req) { return m_accounts.authenticate(req); });
    m_accounts.addRoutes(r);
    m_profiles.addRoutes(r);
    m_catalogue.addRoutes(r);
    m_catchup.addRoutes(r);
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
