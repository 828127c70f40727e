#include "features/pairing/tests/PairingFixture.h"

#include "features/pairing/TvPairingController.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/sync/SyncEngine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace solvane;
using namespace solvane::test;

namespace {
FakeResponse pairing(const QString& token, qint64 expiresIn = 300,
                     const QString& code = QStringLiteral("ABC234")) {
    return FakeResponse::ok(QJsonObject{{"token", token},
                                        {"code", code},
                                        {"qr_url", "https://tv.example.org/pair/" + token},
                                        {"pair_url", "https://tv.example.org/pair"},
                                        {"expires_at", isoIn(expiresIn)}});
}
FakeResponse status(const QString& state, const QJsonObject& more = {}) {
    QJsonObject data = more;
    data.insert("status", state);
    return FakeResponse::ok(data);
}
QStringList polledTokens(const FakeService& fake) {
    QStringList tokens;
    for (const RecordedRequest& r : fake.requests("GET", "/pairing/status")) {
        tokens << r.queryValue("token").value_or(QString());
    }
    return tokens;
}

struct TvScreen {
    explicit TvScreen(ScreenFixture& f) : fixture(f) {
        f.router()->go("/welcome");
        f.router()->push("/pairing");
        controller = new TvPairingController(f.container.get());
        screen = std::make_unique<ScreenRecorder>(controller);
    }
    ~TvScreen() { delete controller; }
    void open() {
        controller->start();
        QVERIFY(spinUntil([&] { return !controller->creating(); }));
    }
    ScreenFixture& fixture;
    QPointer<TvPairingController> controller;
    std::unique_ptr<ScreenRecorder> screen;
};
} // namespace

class TestTvPairing : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    void countdownText_data() {
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("5:05") << qint64(305'000) << "5:05";
        QTest::newRow("0:59") << qint64(59'000) << "0:59";
        QTest::newRow("two hours") << qint64(7'200'000) << "120:00";
        QTest::newRow("90 s") << qint64(90'000) << "1:30";
        QTest::newRow("part of a second counts down") << qint64(89'600) << "1:29";
        QTest::newRow("one second") << qint64(1'000) << "0:01";
        QTest::newRow("under a second") << qint64(999) << "expired";
        QTest::newRow("past") << qint64(-5'000) << "expired";
    }
    void countdownText() {
        QFETCH(qint64, msLeft);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(TvPairingController::remainingText(now.addMSecs(msLeft), now), text);
        QCOMPARE(TvPairingController::remainingText(std::nullopt, now), QString());
    }

    // Create, show, poll, and on approval take over the handed-out token, make the chosen
    // profile active and open the home shell: once, however many checks were under way.
    void approvalStoresTheTokenOnceAndGoesHome() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        int checks = 0;
        f.fake.on("GET", "/pairing/status", [&](const RecordedRequest&) {
            ++checks;
            if (checks < 3) {
                return status("pending");
            }
            // Slow answers: several checks are outstanding, each answering "completed".
            return status("completed", {{"device_token", QStringLiteral("handed-over-%1").arg(checks)},
                                        {"profile_uuid", "p-2"}})
                .delayed(120);
        });
        TvScreen tv(f);
        QSignalSpy replaced(f.router(), &Router::pageReplacedAll);
        tv.open();
        QCOMPARE(tv.controller->code(), QString("ABC234"));
        QCOMPARE(tv.controller->qrText(), QString("https://tv.example.org/pair/tok-1"));
        QCOMPARE(tv.controller->pairPageAddress(), QString("tv.example.org/pair"));
        QVERIFY(!tv.controller->expired());
        QVERIFY(tv.controller->polling() && tv.controller->ticking());

        QVERIFY(spinUntil([&] { return f.router()->location() == "/home"; }));
        QVERIFY(spinUntil([&] { return f.settled(); })); // the other outstanding "completed" answers
        QCOMPARE(tv.screen->messages, QStringList{TvPairingController::connectedText(false)});
        QCOMPARE(replaced.size(), 1);
        QVERIFY(checks > 3); // more than one "completed" answer came back
        QVERIFY(await(f.container->secureStoreProvider()->deviceToken())
                    .value_or(QString())
                    .startsWith("handed-over-"));
        QCOMPARE(f.activeProfile()->value(), QString("p-2"));
        QVERIFY(!tv.controller->polling() && !tv.controller->ticking());
        for (const QString& token : polledTokens(f.fake)) {
            QCOMPARE(token, QString("tok-1"));
        }
    }

    void completedWithoutTokenStoresNothing_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("no device_token") << QJsonObject{};
        QTest::newRow("empty device_token") << QJsonObject{{"device_token", ""}};
        QTest::newRow("null device_token") << QJsonObject{{"device_token", QJsonValue::Null}};
    }
    void completedWithoutTokenStoresNothing() {
        QFETCH(QJsonObject, answer);
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        f.fake.on("GET", "/pairing/status", status("completed", answer));
        TvScreen tv(f);
        tv.open();
        QVERIFY(spinUntil([&] { return f.router()->location() == "/home"; }));
        QCOMPARE(tv.screen->messages, QStringList{TvPairingController::connectedText(false)});
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("device-token"));
        QCOMPARE(f.activeProfile()->value(), QString());
    }

    // An approval whose token cannot be stored here says so and changes nothing: the old token
    // and profile stay, no "connected" message, no home; a new code can be asked for.
    void tokenThatCannotBeStoredIsReported() {
        PairingFixture f;
        f.activeProfile()->setValue("p-old");
        AppDatabase* database = f.container->databaseProvider();
        for (const char* when : {"INSERT", "UPDATE"}) {
            await(database->execute(QString("CREATE TRIGGER no_%1 BEFORE %1 ON settings BEGIN "
                                            "SELECT RAISE(ABORT, 'disk full'); END")
                                        .arg(when)));
        }
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        f.fake.on("GET", "/pairing/status",
                  status("completed", {{"device_token", "new-token"}, {"profile_uuid", "p-2"}}));
        TvScreen tv(f);
        tv.open();
        QVERIFY(spinUntil([&] { return !tv.controller->error().isEmpty(); }));
        QCOMPARE(tv.controller->error(), TvPairingController::storeFailedText(false));
        QVERIFY(tv.screen->messages.isEmpty());
        QCOMPARE(f.router()->location(), QString("/pairing"));
        QCOMPARE(f.activeProfile()->value(), QString("p-old"));
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("device-token"));
        QVERIFY(!tv.controller->polling());

        f.fake.on("POST", "/pairing/create", pairing("tok-2"));
        f.fake.on("GET", "/pairing/status", status("pending"));
        tv.controller->regenerate();
        QVERIFY(spinUntil([&] { return tv.controller->error().isEmpty() && tv.controller->polling(); }));
    }

    // Expired by the service: the poll stops, the countdown goes on; "Generate New QR" polls
    // the new token only, and a late "expired" about the old one no longer expires the new.
    void expiryThenNewCodeIgnoresTheOldPairing() {
        PairingFixture f;
        int created = 0;
        f.fake.on("POST", "/pairing/create", [&](const RecordedRequest&) {
            ++created;
            return created == 1 ? pairing("tok-old", 300, "OLD111") : pairing("tok-new", 300, "NEW222");
        });
        bool oldExpired = false;
        f.fake.on("GET", "/pairing/status", [&](const RecordedRequest& r) {
            if (r.queryValue("token") == QString("tok-old")) {
                // The first answers come slowly; once expired, every answer says so.
                return oldExpired ? status("expired") : status("expired").delayed(300);
            }
            return status("pending");
        });
        TvScreen tv(f);
        tv.open();
        QVERIFY(spinUntil([&] { return tv.controller->expired(); }));
        oldExpired = true;
        QCOMPARE(tv.controller->status(), QString("expired"));
        QVERIFY(!tv.controller->polling());
        QVERIFY(tv.controller->ticking());

        // Checks of the old pairing still on their way while a new one is made.
        QVERIFY(f.fake.count("GET", "/pairing/status") >= 1);
        tv.controller->regenerate();
        tv.controller->regenerate(); // a second press while the first is being made
        QVERIFY(spinUntil([&] { return tv.controller->code() == "NEW222"; }));
        QCOMPARE(created, 2);
        QVERIFY(!tv.controller->expired());
        f.fake.clearRequests();
        // The old, slow answers have come. The new pairing goes on polling, so the client is
        // never without a request for long: only the old token's checks are waited for.
        const auto oldChecksAnswered = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto replies = f.container->apiClientProvider()->findChildren<QNetworkReply*>();
            return std::none_of(replies.begin(), replies.end(), [](const QNetworkReply* r) {
                return QUrlQuery(r->url()).queryItemValue(QStringLiteral("token")) ==
                       QLatin1String("tok-old");
            });
        };
        QVERIFY(spinUntil(oldChecksAnswered, 30000));
        QCOMPARE(tv.controller->status(), QString("pending"));
        QVERIFY(!tv.controller->expired());
        QVERIFY(tv.controller->polling());
        const QStringList tokens = polledTokens(f.fake);
        QVERIFY(!tokens.isEmpty());
        QVERIFY2(!tokens.contains("tok-old"), qPrintable(tokens.join(',')));
    }

    // Expired by the clock: the expired block shows at once, but the service is still asked
    // and an approval that arrives is honoured.
    void pastExpiryShowsExpiredButStillPolls() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", pairing("tok-1", -10));
        int checks = 0;
        f.fake.on("GET", "/pairing/status", [&](const RecordedRequest&) {
            return ++checks < 3 ? status("pending") : status("completed", {{"device_token", "late"}});
        });
        TvScreen tv(f);
        tv.open();
        QVERIFY(tv.controller->expired());
        QCOMPARE(tv.controller->remainingText(), QString("expired"));
        QVERIFY(spinUntil([&] { return f.router()->location() == "/home"; }));
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()), std::optional<QString>("late"));
    }

    // The countdown in Arabic digits, and the texts kept on screen follow a change of language.
    void followsALanguageChange() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", FakeResponse::error(500, "ERROR", "Boom"));
        TvScreen tv(f);
        tv.open();
        QCOMPARE(tv.controller->error(), QString("Could not start pairing. Please try again."));
        QSignalSpy changed(tv.controller.data(), &TvPairingController::pairingChanged);
        QSignalSpy ticked(tv.controller.data(), &TvPairingController::tick);

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ticked.count(), 1);
        QCOMPARE(tv.controller->error(), QString("تعذّر بدء الربط. يُرجى المحاولة مرة أخرى."));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(TvPairingController::remainingText(now.addSecs(305), now), QString("٥:٠٥"));
        QCOMPARE(TvPairingController::remainingText(now.addSecs(7200), now), QString("١٢٠:٠٠"));
        QCOMPARE(TvPairingController::remainingText(now, now), QString("انتهت الصلاحية"));
    }

    void createFailsThenRetry() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", FakeResponse::error(500, "ERROR", "Boom"));
        TvScreen tv(f);
        tv.open();
        QCOMPARE(tv.controller->error(), TvPairingController::createFailedText());
        QVERIFY(!tv.controller->polling());
        f.fake.on("POST", "/pairing/create", pairing("tok-2"));
        tv.controller->regenerate();
        QVERIFY(spinUntil([&] { return !tv.controller->creating(); }));
        QCOMPARE(tv.controller->error(), QString());
        QCOMPARE(tv.controller->code(), QString("ABC234"));
        QVERIFY(tv.controller->polling());
    }

    // A failed check or one of the wrong shape is asked again; an answer without a QR link
    // keeps the spinner while the token is polled; no pair_url falls back to the operator.
    void failedChecksAreRetried() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create",
                  FakeResponse::ok(QJsonObject{{"token", "tok-1"}, {"code", QJsonValue::Null}}));
        int checks = 0;
        f.fake.on("GET", "/pairing/status", [&](const RecordedRequest&) {
            ++checks;
            if (checks == 1) {
                return FakeResponse::error(502, "ERROR", "Bad gateway");
            }
            if (checks == 2) {
                return FakeResponse::ok(QJsonArray{1, 2});
            }
            return status("pending");
        });
        TvScreen tv(f);
        tv.open();
        QCOMPARE(tv.controller->qrText(), QString());
        QCOMPARE(tv.controller->code(), QString());
        QVERIFY(!tv.controller->expired());
        QVERIFY(tv.controller->pairPageAddress().endsWith("/pair"));
        QVERIFY(spinUntil([&] { return checks >= 4; }));
        QVERIFY(tv.controller->polling());
        QCOMPARE(tv.controller->error(), QString());
    }

    // Joining another account: what this device had not sent yet goes to its old account
    // first, with its old token; then the new token is stored and everything of the joined
    // account is pulled from the start.
    void joiningSendsWhatIsUnsentFirstThenPullsTheNewAccount() {
        PairingFixture f;
        ContainerOptions options = f.container->options();
        options.timings.syncRetryBase = std::chrono::hours(1); // only the join pushes again
        f.container = std::make_unique<ServiceContainer>(options);
        f.storeDeviceToken();
        await(f.container->secureStoreProvider()->setSyncVersion(41));
        SyncEngine* sync = f.container->syncEngineProvider();
        f.fake.on("POST", "/sync", FakeResponse::error(503, "DOWN", "Down"));
        await(sync->addFavorite("p-old", "movie", "unsent-movie"));
        QVERIFY(spinUntil([&] { return sync->isBackingOff(); }));

        QList<QPair<QByteArray, QByteArray>> pushes; // (token, ops)
        f.fake.on("POST", "/sync", [&](const RecordedRequest& r) {
            pushes.append({r.header("Authorization"), r.body});
            return FakeResponse::ok(QJsonObject{{"applied", 1}});
        });
        f.fake.on("GET", "/sync", [&](const RecordedRequest& r) {
            const bool joined = r.header("Authorization") == "Bearer joined-token";
            return FakeResponse::ok(QJsonObject{{"favorite", QJsonArray{}}},
                                    QJsonObject{{"sync_version", joined ? 7 : 41}, {"has_more", false}});
        });
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        f.fake.on("GET", "/pairing/status",
                  status("completed", {{"device_token", "joined-token"}, {"profile_uuid", "p-new"}}));
        TvScreen tv(f);
        tv.open();
        QVERIFY(spinUntil([&] { return f.router()->location() == "/home"; }));

        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.first().first, QByteArray("Bearer device-token"));
        QVERIFY(pushes.first().second.contains("unsent-movie"));
        const QList<RecordedRequest> pulls = f.fake.requests("GET", "/sync");
        QVERIFY(!pulls.isEmpty());
        QCOMPARE(pulls.last().header("Authorization"), QByteArray("Bearer joined-token"));
        QCOMPARE(pulls.last().queryValue("since"), std::optional<QString>("0"));
        SecureStore* store = f.container->secureStoreProvider();
        QCOMPARE(await(store->deviceToken()), std::optional<QString>("joined-token"));
        QCOMPARE(await(store->syncVersion()), qint64(7));
        QCOMPARE(f.activeProfile()->value(), QString("p-new"));
    }

    // The stored sign-in cannot be opened: a guest device that lives in memory makes the
    // pairing, so nothing here changes until it is approved; then the lost sign-in is given
    // up for the approved one and the guest leaves the service.
    void recoveringPairsThroughAGuest() {
        PairingFixture f; // an earlier start stored its token
        SecureStore* before = f.container->secureStoreProvider();
        const std::optional<QString> sealed = await(before->read(SecureStore::deviceTokenKey));
        QVERIFY(sealed && TokenProtector::isProtected(*sealed));
        f.container = std::make_unique<ServiceContainer>(f.container->options()); // the next start
        QVERIFY(QFile::remove(f.dir.filePath("solvane.key")));
        SecureStore* store = f.container->secureStoreProvider();
        QVERIFY_THROWS_EXCEPTION(KeyUnavailable, await(store->deviceToken()));

        f.fake.on("POST", "/devices/register",
                  FakeResponse::ok(QJsonObject{{"device_uuid", "guest/1"}, {"device_token", "guest-token"}}));
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        bool approved = false;
        f.fake.on("GET", "/pairing/status", [&](const RecordedRequest&) {
            return approved ? status("completed", {{"device_token", "joined-token"}}) : status("pending");
        });
        f.fake.on("DELETE", "/devices/guest%2F1", FakeResponse::ok(QJsonObject{{"revoked", true}}));
        f.fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"sync_version", 3}}));
        TvScreen tv(f);
        tv.controller->setRecovering(true);
        QVERIFY(tv.controller->recovering());
        tv.open();
        QCOMPARE(tv.controller->error(), QString());
        QCOMPARE(tv.controller->code(), QString("ABC234"));
        QVERIFY(spinUntil([&] { return f.fake.count("GET", "/pairing/status") >= 2; }));

        // The guest registered without a token and signs the pairing; nothing is stored.
        QCOMPARE(f.fake.requests("POST", "/devices/register").first().header("Authorization"), QByteArray());
        QCOMPARE(f.fake.requests("POST", "/pairing/create").first().header("Authorization"),
                 QByteArray("Bearer guest-token"));
        QCOMPARE(f.fake.requests("GET", "/pairing/status").last().header("Authorization"),
                 QByteArray("Bearer guest-token"));
        QCOMPARE(await(store->read(SecureStore::deviceTokenKey)), sealed);
        QCOMPARE(f.fake.count("DELETE", "/devices/guest%2F1"), 0);

        approved = true;
        QVERIFY(spinUntil([&] { return f.router()->location() == "/home"; }));
        QCOMPARE(tv.screen->messages, QStringList{TvPairingController::connectedText(false)});
        QCOMPARE(await(store->deviceToken()), std::optional<QString>("joined-token"));
        QCOMPARE(f.fake.count("DELETE", "/devices/guest%2F1"), 1);
        QCOMPARE(f.fake.requests("DELETE", "/devices/guest%2F1").first().header("Authorization"),
                 QByteArray("Bearer guest-token"));
        QCOMPARE(f.fake.requests("GET", "/sync").last().header("Authorization"),
                 QByteArray("Bearer joined-token"));
        // The next start opens it: the new key was kept.
        delete tv.controller;
        f.container = std::make_unique<ServiceContainer>(f.container->options());
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("joined-token"));
    }

    // Walking away from a pairing made to recover changes nothing here, and its guest goes.
    void leavingARecoveryChangesNothing() {
        PairingFixture f;
        const std::optional<QString> sealed =
            await(f.container->secureStoreProvider()->read(SecureStore::deviceTokenKey));
        f.container = std::make_unique<ServiceContainer>(f.container->options());
        QVERIFY(QFile::remove(f.dir.filePath("solvane.key")));
        f.fake.on("POST", "/devices/register",
                  FakeResponse::ok(QJsonObject{{"device_uuid", "guest"}, {"device_token", "guest-token"}}));
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        f.fake.on("GET", "/pairing/status", status("pending"));
        f.fake.on("DELETE", "/devices/guest", FakeResponse::ok(QJsonObject{{"revoked", true}}));
        TvScreen tv(f);
        tv.controller->setRecovering(true);
        tv.open();
        QCOMPARE(tv.controller->code(), QString("ABC234"));
        delete tv.controller;
        QVERIFY(spinUntil([&] { return f.fake.count("DELETE", "/devices/guest") == 1; }));
        QCOMPARE(f.fake.requests("DELETE", "/devices/guest").first().header("Authorization"),
                 QByteArray("Bearer guest-token"));
        SecureStore* store = f.container->secureStoreProvider();
        QCOMPARE(await(store->read(SecureStore::deviceTokenKey)), sealed);
        QCOMPARE(await(store->read(SecureStore::keyLocationKey)), std::optional<QString>("file"));
        QVERIFY(!QFile::exists(f.dir.filePath("solvane.key")));
    }

    // Closing the screen stops polling; a check answered afterwards changes nothing.
    void closingStopsPolling() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/create", pairing("tok-1"));
        f.fake.on("GET", "/pairing/status", status("completed", {{"device_token", "too-late"}}).delayed(300));
        TvScreen tv(f);
        tv.open();
        QVERIFY(spinUntil([&] { return f.fake.count("GET", "/pairing/status") >= 1; }));
        delete tv.controller;
        // Checks already on their way when the screen closed reach the service and are answered;
        // only then is the count final. A poll timer left running would then ask again.
        QVERIFY(spinUntil([&] { return f.settled(); }));
        const int asked = f.fake.count("GET", "/pairing/status");
        QVERIFY(outlastPeriods(std::chrono::milliseconds(40), 4));
        QVERIFY(spinUntil([&] { return f.settled(); }));
        QCOMPARE(f.fake.count("GET", "/pairing/status"), asked);
        QCOMPARE(f.router()->location(), QString("/pairing"));
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("device-token"));
    }
};

QTEST_MAIN(TestTvPairing)
#include "tst_tv_pairing.moc"
