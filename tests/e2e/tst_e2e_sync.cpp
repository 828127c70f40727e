// Two clients of one account against a real solvane-server: each changes favourites and
// watch progress, the changes cross, and both end with the union of them.

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/Connectivity.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/DeviceService.h"

#include "E2eKit.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace solvane;
using namespace solvane::test;

namespace {

// One installation of the program: its own database, store, API client and sync engine.
struct Client {
    Client(const QString& folder, const QUrl& api) {
        QDir().mkpath(folder);
        database = std::make_unique<AppDatabase>(folder + "/solvane.sqlite");
        protector =
            std::make_unique<TokenProtector>(folder + "/solvane.key", TokenProtector::KeyStore::FileOnly);
        store = std::make_unique<SecureStore>(database.get(), protector.get());
        Timings t;
        t.syncPeriod = std::chrono::hours(1); // the test flushes explicitly
        client = std::make_unique<ApiClient>(store.get(), api, t);
        device = std::make_unique<DeviceService>(client.get(), store.get());
        engine = std::make_unique<SyncEngine>(client.get(), database.get(), store.get(), t, &connectivity);
    }
    ~Client() {
        engine->dispose();
        spinUntil([this] { return !engine->isBusy(); }, 5000);
        engine.reset();
        database->close();
    }
    void settle() {
        QVERIFY(spinUntil([this] { return !engine->isBusy(); }));
    }
    QSet<QString> column(const QString& sql) {
        QSet<QString> out;
        for (const QVariantMap& row : await(database->execute(sql)).rows) {
            out.insert(row.value("v").toString());
        }
        return out;
    }
    QSet<QString> favourites() { return column("SELECT item_ref AS v FROM local_favorites"); }
    QSet<QString> progress() {
        return column("SELECT item_ref || '@' || position_seconds AS v FROM local_continue_watching");
    }

    Connectivity connectivity;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<TokenProtector> protector;
    std::unique_ptr<SecureStore> store;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DeviceService> device;
    std::unique_ptr<SyncEngine> engine;
};

} // namespace

class EndToEndSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start({m_dir.filePath("server")}), "solvane-server did not answer");
        m_api = m_server.api();
    }

    void cleanupTestCase() { m_server.stop(); }

    void twoClientsEndWithTheUnionOfTheirChanges() {
        Client a(m_dir.filePath("a"), m_api);
        Client b(m_dir.filePath("b"), m_api);
        await(a.client->init());
        await(b.client->init());
        await(a.device->registerDevice());
        await(b.device->registerDevice());

        // B joins A's account the way a TV does: B asks, A approves and completes, B collects.
        const QString pairing = await(b.client->post("/pairing/create")).toObject().value("token").toString();
        QVERIFY(!pairing.isEmpty());
        await(a.client->post("/pairing/approve", JsonBody::fromObject({{"token", pairing}})));
        await(a.client->post("/pairing/complete",
                             JsonBody::fromObject({{"token", pairing}, {"confirm", true}})));
        const QJsonObject status =
            await(b.client->get("/pairing/status", Query{{"token", pairing}})).toObject();
        const QString joined = status.value("device_token").toString();
        QVERIFY2(!joined.isEmpty(), qPrintable(QJsonDocument(status).toJson()));
        await(b.store->setDeviceToken(joined));

        const QString profile = QStringLiteral("0b5c1e9e-6d1c-4a55-9d0f-5d1c2a7e9f00");
        // A changes first and syncs; then B changes and syncs without having pulled A's change.
        await(a.engine->addFavorite(profile, "movie", "a-movie"));
        a.settle();
        await(a.engine->updatePosition(profile, "movie", "a-movie", 120, 5400));
        a.settle();
        await(b.engine->addFavorite(profile, "channel", "b-channel"));
        b.settle();
        await(b.engine->updatePosition(profile, "episode", "b-episode", 300, 2400));
        b.settle();
        await(a.engine->addFavorite(profile, "series", "a-series"));
        a.settle();

        // One more round each: nothing left to push, both pull.
        await(a.engine->flush());
        await(b.engine->flush());

        const QSet<QString> favourites{"a-movie", "b-channel", "a-series"};
        const QSet<QString> progress{"a-movie@120", "b-episode@300"};
        QCOMPARE(a.favourites(), favourites);
        QCOMPARE(b.favourites(), favourites);
        QCOMPARE(a.progress(), progress);
        QCOMPARE(b.progress(), progress);
        QCOMPARE(await(a.store->syncVersion()), await(b.store->syncVersion()));
    }

private:
    QTemporaryDir m_dir;
    e2e::Server m_server;
    QUrl m_api;
};

QTEST_GUILESS_MAIN(EndToEndSync)
#include "tst_e2e_sync.moc"
