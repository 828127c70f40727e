// Queues operations and flushes them against a service, printing "Q <ref>" once each
// operation is stored. The durability test kills this process at random moments.
//
// sync_durability_helper <database> <service base url> <run id> <count>

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/Connectivity.h"
#include "lib/core/sync/SyncEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using namespace solvane;

namespace {
QCoro::Task<> run(AppDatabase& db, SecureStore& store, SyncEngine& engine, QString runId, int count) {
    if (!co_await store.deviceToken()) {
        co_await store.setDeviceToken(QStringLiteral("durability-token"));
    }
    for (int i = 0; i < count; ++i) {
        const QString ref = QStringLiteral("%1-%2").arg(runId).arg(i);
        const QByteArray payload = "{\"item_ref\":\"" + ref.toUtf8() + "\"}";
        co_await engine.enqueue(QStringLiteral("favorite"), QStringLiteral("delete"), payload);
        std::printf("Q %s\n", qPrintable(ref));
        std::fflush(stdout);
    }
    for (int round = 0; round < 500; ++round) {
        co_await engine.flush();
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue");
        const SqlResult left = co_await db.execute(sql);
        if (left.rows[0].value(QStringLiteral("n")).toInt() == 0) {
            std::printf("DONE\n");
            std::fflush(stdout);
            co_return;
        }
    }
    std::printf("LEFT\n");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <base url> <run id> <count>\n", argv[0]);
        return 2;
    }
    const QString dbPath = QString::fromLocal8Bit(argv[1]);
    AppDatabase db(dbPath);
    TokenProtector protector(QFileInfo(dbPath).absoluteDir().filePath(QStringLiteral("solvane.key")),
                             TokenProtector::KeyStore::FileOnly);
    SecureStore store(&db, &protector);
    ApiClient api(&store, QUrl(QString::fromLocal8Bit(argv[2])));
    Connectivity connectivity;
    SyncEngine engine(&api, &db, &store, Timings{}, &connectivity);
    int code = 0;
    auto task = [&]() -> QCoro::Task<> {
        try {
            co_await run(db, store, engine, QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            code = 1;
        }
        QCoreApplication::exit(code);
    }();
    return app.exec();
}
