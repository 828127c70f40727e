#include "ClientFixture.h"
#include "FakeSyncState.h"
#include "TestHelpers.h"

#include "lib/core/sync/Connectivity.h"
#include "lib/core/sync/SyncEngine.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace solvane;
using namespace solvane::test;

namespace {

struct SyncFixture : ClientFixture {
    explicit SyncFixture(Timings t = fastTimings()) : ClientFixture(t) {
        state.install(fake);
        engine = std::make_unique<SyncEngine>(api.get(), database.get(), store.get(), t, &connectivity);
    }
    ~SyncFixture() {
        engine->dispose();
        spinUntil([this] { return !engine->isBusy(); }, 30000);
        engine.reset();
    }
    void signIn() { await(store->setDeviceToken(QStringLiteral("dev-token"))); }
    // Waits for the flushes that enqueue started in the background.
    void settle() {
        QVERIFY(spinUntil([this] { return !engine->isBusy(); }));
    }
    int queued(const QString& where = QString()) {
        return int(await(database->execute(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue ") + where))
                       .rows[0]
                       .value("n")
                       .toInt());
    }
    QList<QVariantMap> rows(const QString& sql) { return await(database->execute(sql)).rows; }

    FakeSyncState state;
    Connectivity connectivity;
    std::unique_ptr<SyncEngine> engine;
};

} // namespace

class TestSyncEngine : public QObject {
    Q_OBJECT
private slots:
    void nothingIsSentWithoutAToken();
    void batchesOfTwoHundredOldestFirst();
    void wireFormat();
    void emptyQueueStillPulls();
    void offlineOperationGoesWhenConnectivityReturns();
    void concurrentFlushesSendOneBatch();
    void pushWithoutVersionEmptiesBatchKeepsVersion();
    void pullAppliesRecordsInOrder();
    void pullFailureKeepsVersion();
    void pullFollowsPages();
    void deletedFavouriteRemovesEveryItemType();
    void failedPushesNeverPark_data();
    void failedPushesNeverPark();
    void failedPushRetriesAfterBackOff();
    void newWorkFlushesDuringTheBackOff();
    void changeDuringAFlushIsSentAfterIt();
    void tooLargeBatchIsSplit();
    void refusalsParkOnlyTheNamedOperations_data();
    void refusalsParkOnlyTheNamedOperations();
    void pushVersionDoesNotSkipOtherDevicesChanges();
    void queueRowOutlivesAnImmediateQuit_data();
    void queueRowOutlivesAnImmediateQuit();
    void progress_data();
    void progress();
    void localCopiesKeepOneRowPerItem();
    void timerFlushes();
};

void TestSyncEngine::nothingIsSentWithoutAToken() {
    SyncFixture f;
    await(f.engine->addFavorite("p", "movie", "m1"));
    f.settle();
    await(f.engine->flush());
    QVERIFY(f.fake.requests().isEmpty());
    QCOMPARE(f.queued(), 1);
}

void TestSyncEngine::batchesOfTwoHundredOldestFirst() {
    SyncFixture f;
    for (int i = 0; i < 250; ++i) { // no token yet: everything stays queued
        await(
            f.engine->enqueue("favorite", "delete", QStringLiteral(R"({"item_ref":"r%1"})").arg(i).toUtf8()));
    }
    f.settle();
    f.signIn();
    await(f.engine->flush());
    QCOMPARE(f.state.pushes, 1);
    QCOMPARE(f.state.ops.size(), 200);
    QCOMPARE(f.state.refs().first(), QStringLiteral("r0"));
    QCOMPARE(f.state.refs().last(), QStringLiteral("r199"));
    QCOMPARE(f.queued(), 50);
    await(f.engine->flush());
    QCOMPARE(f.state.pushes, 2);
    QCOMPARE(f.state.refs().last(), QStringLiteral("r249"));
    QCOMPARE(f.queued(), 0);
    QCOMPARE(f.state.distinctOpIds.size(), 250);
    QCOMPARE(await(f.store->syncVersion()), 2);
}

void TestSyncEngine::wireFormat() {
    SyncFixture f;
    f.signIn();
    await(f.engine->updatePosition("p", "episode", "e7", 30, 600, QStringLiteral("s1"), 1, 2,
                                   QStringLiteral("Ep"), std::nullopt));
    f.settle();
    const RecordedRequest push = f.fake.requests("POST", "/sync").first();
    const QJsonObject op = push.json().toObject()["ops"].toArray()[0].toObject();
    QCOMPARE(op["type"].toString(), QStringLiteral("continue_watching"));
    QCOMPARE(op["action"].toString(), QStringLiteral("upsert"));
    QVERIFY(op["payload"].isObject());
    // Members in their fixed order, nulls written as null.
    const QByteArray body = push.body;
    const QByteArray payload = body.mid(body.indexOf("\"payload\":") + 10);
    QVERIFY2(
        payload.startsWith(
            R"({"profile_uuid":"p","item_type":"episode","item_ref":"e7","series_ref":"s1","season":1,"episode":2,"title":"Ep","poster":null,"position_seconds":30,"duration_seconds":600})"),
        payload.constData());
    QCOMPARE(push.header("Authorization"), QByteArray("Bearer dev-token"));
}

void TestSyncEngine::emptyQueueStillPulls() {
    SyncFixture f;
    f.signIn();
    await(f.engine->flush());
    QCOMPARE(f.fake.count("POST", "/sync"), 0);
    QCOMPARE(f.fake.count("GET", "/sync"), 1);
    QCOMPARE(f.fake.requests().last().queryValue("since"), std::optional(QStringLiteral("0")));
}

void TestSyncEngine::offlineOperationGoesWhenConnectivityReturns() {
    SyncFixture f;
    f.signIn();
    const quint16 port = f.fake.port();
    f.fake.stop();
    await(f.engine->addFavorite("p", "channel", "c1", std::nullopt, QStringLiteral("News")));
    f.settle();
    QCOMPARE(f.queued(), 1);

    QVERIFY(f.fake.start(port));
    f.connectivity.report(false);
    QCOMPARE(f.fake.requests().size(), 0);
    f.connectivity.report(true);
    QVERIFY(spinUntil([&] { return f.state.pushes == 1; }));
    f.settle();
    QCOMPARE(f.queued(), 0);
    QCOMPARE(f.state.refs(), QStringList{"c1"});
    f.connectivity.report(true); // a repeat of the same state starts nothing
    QCoreApplication::processEvents();
    QVERIFY(!f.engine->isBusy());
}

void TestSyncEngine::concurrentFlushesSendOneBatch() {
    SyncFixture f;
    for (int i = 0; i < 3; ++i) {
        await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"x"})"));
    }
    f.settle();
    f.signIn();
    auto a = f.engine->flush();
    auto b = f.engine->flush();
    await(std::move(b));
    await(std::move(a));
    QCOMPARE(f.state.pushes, 1);
    QCOMPARE(f.state.ops.size(), 3);
}

void TestSyncEngine::pushWithoutVersionEmptiesBatchKeepsVersion() {
    SyncFixture f;
    f.signIn();
    await(f.store->setSyncVersion(7));
    f.state.answerVersion = false;
    f.state.pullAnswer = [](qint64) { return FakeResponse::ok(QJsonObject{}); }; // no meta version either
    await(f.engine->removeFavorite("p", "movie", "m1"));
    f.settle();
    QCOMPARE(f.state.pushes, 1);
    QCOMPARE(f.queued(), 0);
    QCOMPARE(await(f.store->syncVersion()), 7);
}

void TestSyncEngine::pullAppliesRecordsInOrder() {
    SyncFixture f;
    f.signIn();
    await(f.store->setSyncVersion(3));
    f.state.pullAnswer = [](qint64 since) {
        [&] { QCOMPARE(since, 3); }();
        const QJsonObject data{
            {"favorite",
             QJsonArray{
                 QJsonObject{
                     {"profile_uuid", "p"}, {"item_type", "movie"}, {"item_ref", 5}, {"title", "Five"}},
                 QJsonObject{{"profile_uuid", "p"}, {"item_type", "channel"}, {"item_ref", "c"}}}},
            {"continue_watching",
             QJsonArray{QJsonObject{{"profile_uuid", "p"},
                                    {"item_type", "movie"},
                                    {"item_ref", "m"},
                                    {"position_seconds", 60},
                                    {"progress_percent", 10.5}},
                        QJsonObject{{"profile_uuid", "p"}, {"item_ref", "gone"}, {"deleted", true}}}}};
        return FakeResponse::ok(data, QJsonObject{{"sync_version", 9}});
    };
    await(f.engine->flush());
    const auto favs = f.rows("SELECT item_type, item_ref, title, poster FROM local_favorites ORDER BY id");
    QCOMPARE(favs.size(), 2);
    QCOMPARE(favs[0]["item_ref"].toString(), QStringLiteral("5"));
    QCOMPARE(favs[0]["title"].toString(), QStringLiteral("Five"));
    QVERIFY(favs[1]["title"].isNull());
    const auto cw =
        f.rows("SELECT item_ref, position_seconds, progress_percent FROM local_continue_watching");
    QCOMPARE(cw.size(), 1);
    QCOMPARE(cw[0]["progress_percent"].toDouble(), 10.5);
    QCOMPARE(await(f.store->syncVersion()), 9);
}

void TestSyncEngine::pullFailureKeepsVersion() {
    SyncFixture f;
    f.signIn();
    await(f.store->setSyncVersion(4));
    f.state.pullAnswer = [](qint64) {
        const QJsonObject data{
            {"favorite",
             QJsonArray{QJsonObject{{"profile_uuid", "p"}, {"item_type", "movie"}, {"item_ref", "a"}}, 17}}};
        return FakeResponse::ok(data, QJsonObject{{"sync_version", 12}});
    };
    await(f.engine->flush());
    QCOMPARE(f.rows("SELECT id FROM local_favorites").size(), 1); // applied before the bad element
    QCOMPARE(await(f.store->syncVersion()), 4);
    f.state.pullAnswer = [](qint64) {
        return FakeResponse::ok(QJsonObject{}, QJsonObject{{"sync_version", "12"}});
    };
    await(f.engine->flush());
    QCOMPARE(await(f.store->syncVersion()), 4);
}

// The service pages its changes (has_more); when it no longer has the deletions
// since our version it sends every record (full), which replace the favourites here.
void TestSyncEngine::pullFollowsPages() {
    SyncFixture f;
    f.signIn();
    await(f.store->setSyncVersion(3));
    auto fav = [](const char* ref) {
        return QJsonObject{{"profile_uuid", "p"}, {"item_type", "movie"}, {"item_ref", ref}};
    };
    QList<qint64> asked;
    f.state.pullAnswer = [&](qint64 since) {
        asked << since;
        if (since == 3) {
            return FakeResponse::ok(QJsonObject{{"favorite", QJsonArray{fav("a")}}},
                                    QJsonObject{{"sync_version", 5}, {"has_more", true}});
        }
        return FakeResponse::ok(QJsonObject{{"favorite", QJsonArray{fav("b")}}},
                                QJsonObject{{"sync_version", 9}});
    };
    await(f.engine->flush());
    QCOMPARE(asked, (QList<qint64>{3, 5}));
    QCOMPARE(f.rows("SELECT item_ref FROM local_favorites").size(), 2);
    QCOMPARE(await(f.store->syncVersion()), 9);

    asked.clear();
    f.state.pullAnswer = [&](qint64 since) {
        asked << since;
        if (since == 9) {
            return FakeResponse::ok(QJsonObject{{"favorite", QJsonArray{fav("x")}}},
                                    QJsonObject{{"sync_version", 11}, {"has_more", true}, {"full", true}});
        }
        return FakeResponse::ok(QJsonObject{{"favorite", QJsonArray{fav("y")}}},
                                QJsonObject{{"sync_version", 20}, {"full", true}});
    };
    await(f.engine->flush());
    QCOMPARE(asked, (QList<qint64>{9, 11}));
    QStringList refs;
    for (const QVariantMap& row : f.rows("SELECT item_ref FROM local_favorites ORDER BY item_ref")) {
        refs << row.value("item_ref").toString();
    }
    QCOMPARE(refs, (QStringList{"x", "y"}));
    QCOMPARE(await(f.store->syncVersion()), 20);
}

void TestSyncEngine::deletedFavouriteRemovesEveryItemType() {
    SyncFixture f;
    await(f.engine->addFavorite("p", "movie", "42"));
    await(f.engine->addFavorite("p", "series", "42"));
    await(f.engine->addFavorite("q", "movie", "42"));
    f.settle();
    f.signIn();
    f.state.pullAnswer = [](qint64) {
        return FakeResponse::ok(QJsonObject{
            {"favorite",
             QJsonArray{QJsonObject{{"profile_uuid", "p"}, {"item_ref", 42}, {"deleted", true}}}}});
    };
    await(f.engine->flush());
    const auto left = f.rows("SELECT profile_uuid FROM local_favorites");
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0]["profile_uuid"].toString(), QStringLiteral("q"));

    await(f.engine->removeFavorite("q", "channel", "42")); // local removal also ignores the type
    QCOMPARE(f.rows("SELECT id FROM local_favorites").size(), 0);
}

namespace {
QStringList opIdsWithRef(const QJsonArray& ops, const QString& ref) {
    QStringList out;
    for (const QJsonValue& op : ops) {
        if (op["payload"]["item_ref"].toString() == ref) {
            out << op["client_op_id"].toString();
        }
    }
    return out;
}
} // namespace

void TestSyncEngine::failedPushesNeverPark_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("500 with an error envelope") << "500";
    QTest::newRow("502 html page") << "502";
    QTest::newRow("503 with an error envelope") << "503";
    QTest::newRow("401 unauthorised") << "401";
    QTest::newRow("422 that names no operation") << "422";
    QTest::newRow("connection dropped") << "drop";
}

// Outages, server faults, an expired session and refusals that name nothing say nothing about
// the operations: however often they happen, the operations go as soon as the service works.
void TestSyncEngine::failedPushesNeverPark() {
    QFETCH(QString, answer);
    SyncFixture f;
    f.signIn();
    FakeResponse failure = answer == "502"    ? FakeResponse::raw(502, "text/html", "<html>down</html>")
                           : answer == "drop" ? FakeResponse::drop()
                                              : FakeResponse::error(answer.toInt(), "FAILED", "Failed.");
    f.fake.on("POST", "/sync", failure);
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"a"})"));
    f.settle();
    for (int i = 0; i < 12; ++i) {
        await(f.engine->flush());
    }
    QVERIFY(f.fake.count("POST", "/sync") >= 13); // Qt resends once on a dropped keep-alive connection
    QCOMPARE(f.rows("SELECT attempts FROM sync_queue")[0]["attempts"].toInt(), 0);
    QVERIFY(f.engine->isBackingOff());

    f.state.install(f.fake); // the service works again
    await(f.engine->flush());
    QCOMPARE(f.state.refs(), QStringList{"a"});
    QCOMPARE(f.queued(), 0);
    QVERIFY(!f.engine->isBackingOff());
}

void TestSyncEngine::failedPushRetriesAfterBackOff() {
    Timings t = fastTimings();
    t.syncRetryBase = std::chrono::milliseconds(500);
    SyncFixture f(t);
    f.signIn();
    f.fake.on("POST", "/sync", FakeResponse::error(503, "DOWN", "Down."));
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"a"})"));
    f.settle();
    QVERIFY(f.engine->isBackingOff());
    // While backing off, changes and timer ticks wait for the retry instead of knocking again.
    f.engine->flushInBackground();
    QVERIFY(!f.engine->isBusy());

    f.state.install(f.fake);
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"b"})"));
    QVERIFY(spinUntil([&] { return f.queued() == 0; })); // the retry timer, nothing else
    QCOMPARE(f.state.refs(), (QStringList{"a", "b"}));
    QCOMPARE(f.engine->consecutiveFailures(), 0);
}

// The back-off holds back the same failing attempt, not a new change: once the first retry's
// time has passed after a network or service failure, a new operation goes at once (the retry
// itself would come only after a minute). Sooner, it waits for that first interval; after a
// refused session it waits for the retry.
void TestSyncEngine::newWorkFlushesDuringTheBackOff() {
    struct Case {
        const char* name;
        FakeResponse failure;
        qint64 advanceMs;
        bool goesAtOnce;
    };
    for (const Case& c : {Case{"503, time passed", FakeResponse::error(503, "DOWN", "Down."), 1000, true},
                          Case{"dropped, time passed", FakeResponse::drop(), 1000, true},
                          Case{"503, too soon", FakeResponse::error(503, "DOWN", "Down."), 100, false},
                          Case{"401, time passed", FakeResponse::error(401, "AUTH", "No."), 1000, false}}) {
        Timings t = fastTimings();
        t.syncRetryBase = std::chrono::milliseconds(1000);
        t.syncRetryMax = std::chrono::milliseconds(600000);
        t.syncPeriod = std::chrono::milliseconds(600000);
        SyncFixture f(t);
        QDateTime now = QDateTime::currentDateTimeUtc();
        f.engine->setClock([&now] { return now; });
        f.signIn();
        f.fake.on("POST", "/sync", c.failure);
        // Several failures, so the retry itself is far off.
        for (int i = 0; i < 6; ++i) {
            await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"a"})"));
            f.settle();
            await(f.engine->flush());
        }
        QVERIFY2(f.engine->isBackingOff(), c.name);

        f.state.install(f.fake); // the service works again
        now = now.addMSecs(c.advanceMs);
        await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"b"})"));
        QVERIFY2(f.engine->isBusy() == c.goesAtOnce, c.name);
        if (c.goesAtOnce) {
            QVERIFY2(spinUntil([&] { return f.queued() == 0; }), c.name);
            QVERIFY(!f.engine->isBackingOff());
        }
    }
}

// A change stored while a flush runs is sent by a flush that follows, not left for the timer.
void TestSyncEngine::changeDuringAFlushIsSentAfterIt() {
    Timings t = fastTimings();
    t.syncPeriod = std::chrono::milliseconds(600000);
    SyncFixture f(t);
    f.signIn();
    // The pull answers late, so the flush is still running when the second change is stored.
    f.state.pullAnswer = [&f](qint64) {
        return FakeResponse::ok(QJsonObject{}, QJsonObject{{"sync_version", f.state.version}}).delayed(300);
    };
    f.state.install(f.fake);
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"first"})"));
    QVERIFY(spinUntil([&] { return f.state.pulls == 1; }));
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"late"})"));
    QVERIFY(spinUntil([&] { return f.queued() == 0; }));
    QCOMPARE(f.state.refs(), (QStringList{"first", "late"}));
}

void TestSyncEngine::tooLargeBatchIsSplit() {
    SyncFixture f;
    f.state.maxOpsPerPush = 3;
    for (int i = 0; i < 10; ++i) {
        await(
            f.engine->enqueue("favorite", "delete", QStringLiteral(R"({"item_ref":"r%1"})").arg(i).toUtf8()));
    }
    f.settle();
    f.signIn();
    await(f.engine->flush());
    QCOMPARE(f.queued(), 0);
    QCOMPARE(f.state.refs().size(), 10);
    QCOMPARE(f.state.refs().first(), QStringLiteral("r0"));
    QCOMPARE(f.state.refs().last(), QStringLiteral("r9"));
    QCOMPARE(f.state.distinctOpIds.size(), 10);
}

void TestSyncEngine::refusalsParkOnlyTheNamedOperations_data() {
    QTest::addColumn<bool>("asError"); // a 422 naming them, or a 200 listing them as rejected
    QTest::newRow("422 names them") << true;
    QTest::newRow("200 lists them as rejected") << false;
}

void TestSyncEngine::refusalsParkOnlyTheNamedOperations() {
    QFETCH(bool, asError);
    SyncFixture f;
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"fine-1"})"));
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"poison"})"));
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"fine-2"})"));
    f.settle();
    const QString poisonId =
        f.rows("SELECT client_op_id FROM sync_queue WHERE payload LIKE '%poison%'")[0]["client_op_id"]
            .toString();
    f.signIn();
    if (asError) {
        f.state.refuse = [](const QJsonArray& ops) { return opIdsWithRef(ops, "poison"); };
    } else {
        f.fake.on("POST", "/sync", FakeService::Handler([&f](const RecordedRequest& r) {
                      const QJsonArray ops = r.json()["ops"].toArray();
                      for (const QJsonValue& op : ops) {
                          f.state.ops.append(op.toObject());
                      }
                      QJsonArray rejected;
                      for (const QString& id : opIdsWithRef(ops, "poison")) {
                          rejected.append(QJsonObject{{"client_op_id", id}, {"reason", "unknown profile"}});
                      }
                      return FakeResponse::ok(QJsonObject{{"sync_version", 1}, {"rejected", rejected}});
                  }));
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Parked queued operation " + poisonId +
                                                  " (favorite delete): unknown profile"));
    await(f.engine->flush());
    QVERIFY(f.state.refs().contains("fine-1"));
    QVERIFY(f.state.refs().contains("fine-2"));
    QCOMPARE(f.queued(), 1); // kept for inspection, never sent again
    QCOMPARE(f.rows("SELECT attempts FROM sync_queue")[0]["attempts"].toInt(), SyncEngine::parkedMark);

    const int pushes = f.fake.count("POST", "/sync");
    await(f.engine->flush());
    QCOMPARE(f.fake.count("POST", "/sync"), pushes);
}

void TestSyncEngine::pushVersionDoesNotSkipOtherDevicesChanges() {
    SyncFixture f;
    f.signIn();
    await(f.store->setSyncVersion(3));
    f.state.version = 8; // another device made changes 4..8 since this one last pulled
    QList<qint64> asked;
    f.state.pullAnswer = [&f, &asked](qint64 since) {
        asked << since;
        QJsonArray favorites;
        if (since < 8) {
            favorites.append(
                QJsonObject{{"profile_uuid", "p"}, {"item_type", "movie"}, {"item_ref", "theirs"}});
        }
        return FakeResponse::ok(QJsonObject{{"favorite", favorites}},
                                QJsonObject{{"sync_version", f.state.version}});
    };
    await(f.engine->enqueue("favorite", "delete", R"({"item_ref":"mine"})"));
    f.settle();
    QCOMPARE(f.state.pushes, 1);
    QCOMPARE(asked, QList<qint64>{3});
    QCOMPARE(f.rows("SELECT item_ref FROM local_favorites")[0]["item_ref"].toString(),
             QStringLiteral("theirs"));
    QCOMPARE(await(f.store->syncVersion()), 9);
}

void TestSyncEngine::queueRowOutlivesAnImmediateQuit_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("updatePosition") << "updatePosition";
    QTest::newRow("addFavorite") << "addFavorite";
    QTest::newRow("removeFavorite") << "removeFavorite";
}

// The player reports its last position as the window closes: nothing of the event loop
// runs after that call before the database is closed.
void TestSyncEngine::queueRowOutlivesAnImmediateQuit() {
    QFETCH(QString, operation);
    SyncFixture f;
    {
        QCoro::Task<> change = operation == "updatePosition"
                                   ? f.engine->updatePosition("p", "movie", "m1", 50, 100)
                               : operation == "addFavorite" ? f.engine->addFavorite("p", "movie", "m1")
                                                            : f.engine->removeFavorite("p", "movie", "m1");
        f.engine->dispose();
        f.database->close();
    }
    AppDatabase reopened(f.database->filePath());
    const auto rows = await(reopened.execute("SELECT type, payload FROM sync_queue")).rows;
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0]["payload"].toString().contains("\"item_ref\":\"m1\""));
    reopened.close();
}

void TestSyncEngine::progress_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("completed");
    QTest::newRow("950 of 1000") << 950ll << 1000ll << 95.0 << true;
    QTest::newRow("949 of 1000") << 949ll << 1000ll << 94.9 << false;
    QTest::newRow("1200 of 1000") << 1200ll << 1000ll << 100.0 << true;
    QTest::newRow("no duration") << 30ll << 0ll << 0.0 << false;
}

void TestSyncEngine::progress() {
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(double, percent);
    QFETCH(bool, completed);
    SyncFixture f;
    await(f.engine->updatePosition("p", "movie", "m1", position, duration));
    const auto row = f.rows("SELECT * FROM local_continue_watching")[0];
    QVERIFY2(qAbs(row["progress_percent"].toDouble() - percent) < 1e-9,
             qPrintable(row["progress_percent"].toString()));
    QCOMPARE(row["completed"].toInt(), completed ? 1 : 0);
    QCOMPARE(row["position_seconds"].toLongLong(), position);
    QVERIFY(row["series_ref"].isNull());
}

void TestSyncEngine::localCopiesKeepOneRowPerItem() {
    SyncFixture f;
    for (int i = 1; i <= 5; ++i) {
        await(f.engine->updatePosition("p", "movie", "m1", i * 20, 1000));
        await(f.engine->addFavorite("p", "movie", "m1", std::nullopt, QStringLiteral("T%1").arg(i)));
    }
    await(f.engine->updatePosition("p", "episode", "m1", 5, 100)); // another type is another item
    const auto cw = f.rows("SELECT item_type, position_seconds FROM local_continue_watching ORDER BY id");
    QCOMPARE(cw.size(), 2);
    QCOMPARE(cw[0]["position_seconds"].toInt(), 100);
    const auto favs = f.rows("SELECT title FROM local_favorites");
    QCOMPARE(favs.size(), 1);
    QCOMPARE(favs[0]["title"].toString(), QStringLiteral("T5"));
    f.settle();
    QCOMPARE(f.queued(), 11); // every change is still queued
}

void TestSyncEngine::timerFlushes() {
    Timings t = fastTimings();
    t.syncPeriod = std::chrono::milliseconds(50);
    SyncFixture f(t);
    f.signIn();
    QVERIFY(spinUntil([&] { return f.state.pulls >= 2; }));
    f.engine->dispose();
    f.settle();
    const int after = f.state.pulls;
    // A timer of the same period started after the engine's: once it has ticked a few times, a
    // live engine timer would have ticked too, and its flush would show as busy or as a pull.
    QTimer probe;
    int ticks = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(t.syncPeriod);
    QVERIFY(spinUntil([&] { return ticks >= 4; }));
    f.settle();
    QCOMPARE(f.state.pulls, after);
}

QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_syncengine.moc"
