#include "lib/services/AuthRepository.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "solvane.auth")

namespace solvane {

AuthRepository::AuthRepository(ApiClient* api, SecureStore* store, QObject* parent)
    : QObject(parent), m_api(api), m_store(store) {}

QCoro::Task<bool> AuthRepository::isSignedIn() {
    const std::optional<QString> token = co_await m_store->accountToken();
    co_return token.has_value();
}

QCoro::Task<> AuthRepository::logout() {
    try {
        co_await m_api->post(Endpoints::authLogout);
    } catch (const std::exception& e) {
        // Signing out must work offline too; the service forgets the token on its own.
        qCInfo(lcAuth) << "Sign-out request failed, signing out locally:" << e.what();
    }
    co_await m_store->setAccountToken(std::nullopt);
}

} // namespace solvane
