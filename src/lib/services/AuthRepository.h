#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

namespace solvane {

class ApiClient;
class SecureStore;

// Whether an account is signed in on this device, and signing out.
class AuthRepository : public QObject {
    Q_OBJECT
public:
    AuthRepository(ApiClient* api, SecureStore* store, QObject* parent = nullptr);

    // True when an account token is stored.
    QCoro::Task<bool> isSignedIn();
    // Tells the service (any failure ignored), then forgets the account token. The device
    // stays registered and goes on with its device token.
    QCoro::Task<> logout();

private:
    ApiClient* m_api;
    SecureStore* m_store;
};

} // namespace solvane
