#pragma once

// A client over a fresh database in a temporary folder, talking to a FakeService.
// Header-only: tests that use it link solvane_core.

#include "FakeService.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/util/Timings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace solvane::test {

inline Timings fastTimings() {
    Timings t;
    t.connectTimeout = std::chrono::milliseconds(2000);
    t.syncPeriod = std::chrono::milliseconds(60 * 60 * 1000); // tests flush explicitly
    t.importPoll = std::chrono::milliseconds(20);
    return t;
}

struct ClientFixture {
    explicit ClientFixture(Timings timings = fastTimings()) {
        QVERIFY2(dir.isValid(), "temporary folder");
        QVERIFY2(fake.start(), "fake service could not listen");
        database = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("solvane.sqlite")));
        protector = std::make_unique<TokenProtector>(dir.filePath(QStringLiteral("solvane.key")),
                                                     TokenProtector::KeyStore::FileOnly);
        store = std::make_unique<SecureStore>(database.get(), protector.get());
        api = std::make_unique<ApiClient>(store.get(), fake.baseUrl(), timings);
    }
    ~ClientFixture() {
        api.reset();
        fake.stop();
        if (database) {
            database->close();
        }
    }

    QTemporaryDir dir;
    FakeService fake;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<TokenProtector> protector;
    std::unique_ptr<SecureStore> store;
    std::unique_ptr<ApiClient> api;
};

} // namespace solvane::test
