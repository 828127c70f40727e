#pragma once

#include "lib/core/database/TokenProtector.h"
#include "lib/core/util/Clock.h"
#include "lib/core/util/Timings.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace solvane {

class AppDatabase;
class SecureStore;
class TokenProtector;
class ThemeController;
class Router;
class ObservableString;
class ApiClient;
class ContentRepository;
class ProfilesRepository;
class ConfigRepository;
class DeviceService;
class AuthRepository;
class SyncEngine;
class UpdatesRepository;
class PairingRepository;
class DesktopNotifier;

// What tests (and only tests) change about the shared services.
struct ContainerOptions {
    QString databasePath; // empty: "solvane.sqlite" in the per-user data folder
    QUrl apiBaseUrl;      // empty: the operator's address + "/api/v2"
    Timings timings;
    TokenProtector::KeyStore keyStore = TokenProtector::KeyStore::KeyringThenFile;
    int themeAnimationMs = -1; // < 0: the production value from timings
    Clock clock;               // empty: the system clock
    QString audioOutput;       // the player's sound output; empty: the desktop's (tests: "null")
};

// The process's shared services. Each provider creates its service the first time it is
// read, once, and the container owns it until it is destroyed; then services are torn
// down in the reverse order of their creation (the database closed, the sync engine
// disposed).
class ServiceContainer : public QObject {
    Q_OBJECT
public:
    explicit ServiceContainer(ContainerOptions options = {}, QObject* parent = nullptr);
    ~ServiceContainer() override;

    // The container of this process (set by main, or by a test).
    static ServiceContainer* current();
    static void setCurrent(ServiceContainer* container);

    const ContainerOptions& options() const { return m_options; }
    QUrl apiBaseUrl() const;
    // Now, in UTC, by the clock the options name.
    QDateTime now() const { return nowFrom(m_options.clock); }
    Clock clock() const { return m_options.clock; }

    AppDatabase* databaseProvider();
    TokenProtector* tokenProtectorProvider();
    SecureStore* secureStoreProvider();
    ThemeController* themeControllerProvider();
    Router* routerProvider();

    // Shared state: both start empty at every start.
    ObservableString* activeProfileProvider();
    ObservableString* localeProvider();

    // --- service providers of the service layer are declared below this line ---
    ApiClient* apiClientProvider();
    ContentRepository* contentRepositoryProvider();
    ProfilesRepository* profilesRepositoryProvider();
    ConfigRepository* configRepositoryProvider();
    DeviceService* deviceServiceProvider();
    AuthRepository* authRepositoryProvider();
    // Starts its timer and its connectivity watch when created; disposed at tear-down.
    SyncEngine* syncEngineProvider();
    UpdatesRepository* updatesRepositoryProvider();
    PairingRepository* pairingRepositoryProvider();
    // Follows every list of profiles read and reads its setting when created.
    DesktopNotifier* desktopNotifierProvider();

    // Run when the program is about to quit (connected to aboutToQuit), before tear-down:
    // lets a running sync flush finish while the services it uses still exist.
    void prepareForExit();

    // Names of the services created so far, in creation order (for tests and diagnostics).
    QStringList createdServices() const;

signals:
    // Emitted while tearing down, once per service, in tear-down order.
    void tornDown(const QString& name);

private:
    template <typename T, typename Make>
    T* provide(T*& slot, const char* name, Make&& make, std::function<void(T*)> teardown = {}) {
        if (!slot) {
            std::unique_ptr<T> created = make();
            slot = created.get();
            std::function<void()> down;
            if (teardown) {
                down = [teardown, raw = slot]() { teardown(raw); };
            }
            m_entries.push_back(
                {QString::fromLatin1(name), std::unique_ptr<QObject>(created.release()), std::move(down)});
        }
        return slot;
    }

    struct Entry {
        QString name;
        std::unique_ptr<QObject> object;
        std::function<void()> teardown;
    };

    ContainerOptions m_options;
    std::vector<Entry> m_entries;

    AppDatabase* m_database = nullptr;
    TokenProtector* m_tokenProtector = nullptr;
    SecureStore* m_secureStore = nullptr;
    ThemeController* m_themeController = nullptr;
    Router* m_router = nullptr;
    ObservableString* m_activeProfile = nullptr;
    ObservableString* m_locale = nullptr;
    // --- service layer slots below this line ---
    ApiClient* m_apiClient = nullptr;
    ContentRepository* m_contentRepository = nullptr;
    ProfilesRepository* m_profilesRepository = nullptr;
    ConfigRepository* m_configRepository = nullptr;
    DeviceService* m_deviceService = nullptr;
    AuthRepository* m_authRepository = nullptr;
    SyncEngine* m_syncEngine = nullptr;
    UpdatesRepository* m_updatesRepository = nullptr;
    PairingRepository* m_pairingRepository = nullptr;
    DesktopNotifier* m_desktopNotifier = nullptr;
};

} // namespace solvane
