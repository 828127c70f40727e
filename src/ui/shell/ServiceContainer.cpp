#include "ui/shell/ServiceContainer.h"

#include "ui/shell/DesktopNotifier.h"

#include "BuildConfig.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/AuthRepository.h"
#include "lib/services/ConfigRepository.h"
#include "lib/services/ContentRepository.h"
#include "lib/services/DeviceService.h"
#include "lib/services/PairingRepository.h"
#include "lib/services/ProfilesRepository.h"
#include "lib/services/UpdatesRepository.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/style/ThemeController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace solvane {

namespace {
ServiceContainer* g_current = nullptr;
}

ServiceContainer::ServiceContainer(ContainerOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &ServiceContainer::prepareForExit);
    }
}

void ServiceContainer::prepareForExit() {
    // While every service still exists: a sync flush in flight ends here, not during tear-down.
    if (m_syncEngine) {
        m_syncEngine->finishForExit();
    }
}

ServiceContainer::~ServiceContainer() {
    // Reverse order of creation: a service is torn down before the ones it was built on.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->teardown) {
            it->teardown();
        }
        emit tornDown(it->name);
        it->object.reset();
    }
    m_entries.clear();
    if (g_current == this) {
        g_current = nullptr;
    }
}

ServiceContainer* ServiceContainer::current() {
    return g_current;
}
void ServiceContainer::setCurrent(ServiceContainer* container) {
    g_current = container;
}

QUrl ServiceContainer::apiBaseUrl() const {
    if (!m_options.apiBaseUrl.isEmpty()) {
        return m_options.apiBaseUrl;
    }
    return QUrl(QString::fromLatin1(build::operatorUrl) + QStringLiteral("/api/v2"));
}

QStringList ServiceContainer::createdServices() const {
    QStringList names;
    for (const Entry& e : m_entries) {
        names << e.name;
    }
    return names;
}

AppDatabase* ServiceContainer::databaseProvider() {
    return provide<AppDatabase>(
        m_database, "database", [this] { return std::make_unique<AppDatabase>(m_options.databasePath); },
        [](AppDatabase* db) { db->close(); });
}

TokenProtector* ServiceContainer::tokenProtectorProvider() {
    return provide<TokenProtector>(m_tokenProtector, "tokenProtector", [this] {
        // The key file sits beside the database file, never inside it.
        const QString dbPath =
            m_options.databasePath.isEmpty() ? AppDatabase::defaultFilePath() : m_options.databasePath;
        const QString keyPath = QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("solvane.key"));
        return std::make_unique<TokenProtector>(keyPath, m_options.keyStore);
    });
}

SecureStore* ServiceContainer::secureStoreProvider() {
    return provide<SecureStore>(m_secureStore, "secureStore", [this] {
        AppDatabase* database = databaseProvider();
        TokenProtector* protector = tokenProtectorProvider();
        return std::make_unique<SecureStore>(database, protector);
    });
}

ThemeController* ServiceContainer::themeControllerProvider() {
    return provide<ThemeController>(m_themeController, "themeController",
                                    [this] { return std::make_unique<ThemeController>(databaseProvider()); });
}

Router* ServiceContainer::routerProvider() {
    return provide<Router>(m_router, "router", [] { return std::make_unique<Router>(); });
}

ObservableString* ServiceContainer::activeProfileProvider() {
    return provide<ObservableString>(m_activeProfile, "activeProfile",
                                     [] { return std::make_unique<ObservableString>(); });
}

ObservableString* ServiceContainer::localeProvider() {
    return provide<ObservableString>(m_locale, "locale", [] { return std::make_unique<ObservableString>(); });
}

// --- service layer providers below this line ---

ApiClient* ServiceContainer::apiClientProvider() {
    return provide<ApiClient>(m_apiClient, "apiClient", [this] {
        return std::make_unique<ApiClient>(secureStoreProvider(), apiBaseUrl(), m_options.timings);
    });
}

ContentRepository* ServiceContainer::contentRepositoryProvider() {
    return provide<ContentRepository>(m_contentRepository, "contentRepository", [this] {
        return std::make_unique<ContentRepository>(apiClientProvider());
    });
}

ProfilesRepository* ServiceContainer::profilesRepositoryProvider() {
    return provide<ProfilesRepository>(m_profilesRepository, "profilesRepository", [this] {
        ApiClient* api = apiClientProvider();
        databaseProvider(); // read at creation, not kept
        return std::make_unique<ProfilesRepository>(api);
    });
}

ConfigRepository* ServiceContainer::configRepositoryProvider() {
    return provide<ConfigRepository>(m_configRepository, "configRepository", [this] {
        return std::make_unique<ConfigRepository>(apiClientProvider());
    });
}

DeviceService* ServiceContainer::deviceServiceProvider() {
    return provide<DeviceService>(m_deviceService, "deviceService", [this] {
        ApiClient* api = apiClientProvider();
        SecureStore* store = secureStoreProvider();
        return std::make_unique<DeviceService>(api, store);
    });
}

AuthRepository* ServiceContainer::authRepositoryProvider() {
    return provide<AuthRepository>(m_authRepository, "authRepository", [this] {
        ApiClient* api = apiClientProvider();
        SecureStore* store = secureStoreProvider();
        return std::make_unique<AuthRepository>(api, store);
    });
}

SyncEngine* ServiceContainer::syncEngineProvider() {
    return provide<SyncEngine>(
        m_syncEngine, "syncEngine",
        [this] {
            ApiClient* api = apiClientProvider();
            AppDatabase* database = databaseProvider();
            SecureStore* store = secureStoreProvider();
            auto engine = std::make_unique<SyncEngine>(api, database, store, m_options.timings);
            engine->setClock(m_options.clock);
            return engine;
        },
        [](SyncEngine* engine) { engine->dispose(); });
}

UpdatesRepository* ServiceContainer::updatesRepositoryProvider() {
    return provide<UpdatesRepository>(m_updatesRepository, "updatesRepository", [this] {
        return std::make_unique<UpdatesRepository>(apiClientProvider());
    });
}

PairingRepository* ServiceContainer::pairingRepositoryProvider() {
    return provide<PairingRepository>(m_pairingRepository, "pairingRepository", [this] {
        return std::make_unique<PairingRepository>(apiClientProvider());
    });
}

DesktopNotifier* ServiceContainer::desktopNotifierProvider() {
    return provide<DesktopNotifier>(m_desktopNotifier, "desktopNotifier", [this] {
        auto notifier = std::make_unique<DesktopNotifier>(databaseProvider(), routerProvider());
        notifier->follow(profilesRepositoryProvider());
        notifier->load();
        return notifier;
    });
}

} // namespace solvane
