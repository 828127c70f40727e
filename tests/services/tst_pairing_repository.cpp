#include "ClientFixture.h"
#include "TestHelpers.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"
#include "lib/services/PairingRepository.h"

#include <QJsonArray>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

class TestPairingRepository : public QObject {
    Q_OBJECT
private slots:
    void completeBody_data();
    void completeBody();
    void statusSendsTokenAsQueryValue();
    void createAndApprove();
    void answersMustBeObjects_data();
    void answersMustBeObjects();
};

void TestPairingRepository::completeBody_data() {
    QTest::addColumn<std::optional<QString>>("profile");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no profile") << std::optional<QString>()
                                << QByteArray(R"({"token":"t-1","confirm":true})");
    QTest::newRow("with a profile") << std::optional<QString>("p-9")
                                    << QByteArray(R"({"token":"t-1","profile_uuid":"p-9","confirm":true})");
}

void TestPairingRepository::completeBody() {
    QFETCH(std::optional<QString>, profile);
    QFETCH(QByteArray, body);
    ClientFixture f;
    f.fake.on("POST", "/pairing/complete", FakeResponse::ok());
    PairingRepository pairing(f.api.get());
    await(pairing.complete(QStringLiteral("t-1"), profile));
    QCOMPARE(f.fake.requests().last().body, body);
}

void TestPairingRepository::statusSendsTokenAsQueryValue() {
    ClientFixture f;
    f.fake.on("GET", "/pairing/status", FakeResponse::ok(QJsonObject{{"status", "pending"}}));
    PairingRepository pairing(f.api.get());
    // Characters that would change the query if sent as they are.
    const QString token = QStringLiteral("a+b&c=d/e f#g");
    const QJsonObject status = await(pairing.status(token));
    QCOMPARE(status.value("status").toString(), QStringLiteral("pending"));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.query.size(), 1);
    QCOMPARE(r.queryValue("token"), std::optional(token));
    QVERIFY2(!r.target.contains('&') && !r.target.contains('#') && !r.target.contains(' '),
             r.target.constData());
    QVERIFY(r.body.isEmpty());
}

void TestPairingRepository::createAndApprove() {
    ClientFixture f;
    f.fake.on("POST", "/pairing/create",
              FakeResponse::ok(
                  QJsonObject{{"token", "tok"}, {"code", "123456"}, {"qr_url", "https://x/pair/tok"}}));
    f.fake.on("POST", "/pairing/approve",
              FakeResponse::ok(
                  QJsonObject{{"tv_device", QJsonObject{{"name", "Den TV"}}}, {"profiles", QJsonArray()}}));
    PairingRepository pairing(f.api.get());

    const QJsonObject created = await(pairing.create());
    QCOMPARE(created.value("code").toString(), QStringLiteral("123456"));
    QVERIFY(f.fake.requests().last().body.isEmpty());

    const QJsonObject approved = await(pairing.approve(QStringLiteral("tok")));
    QCOMPARE(approved.value("tv_device").toObject().value("name").toString(), QStringLiteral("Den TV"));
    QCOMPARE(f.fake.requests().last().body, QByteArray(R"({"token":"tok"})"));
}

void TestPairingRepository::answersMustBeObjects_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("create") << QByteArray("POST") << QByteArray("/pairing/create");
    QTest::newRow("status") << QByteArray("GET") << QByteArray("/pairing/status");
    QTest::newRow("approve") << QByteArray("POST") << QByteArray("/pairing/approve");
}

void TestPairingRepository::answersMustBeObjects() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    ClientFixture f;
    f.fake.on(method, path, FakeResponse::ok(QJsonArray{1, 2}));
    PairingRepository pairing(f.api.get());
    auto call = [&]() -> QCoro::Task<QJsonObject> {
        if (path.endsWith("create")) {
            co_return co_await pairing.create();
        }
        if (path.endsWith("status")) {
            co_return co_await pairing.status(QStringLiteral("t"));
        }
        co_return co_await pairing.approve(QStringLiteral("t"));
    };
    QVERIFY_THROWS_EXCEPTION(FormatError, await(call()));

    // Failures of the service pass on unchanged.
    f.fake.on(method, path, FakeResponse::error(410, "PAIRING_EXPIRED", "This pairing has expired."));
    try {
        await(call());
        QFAIL("expected a failure");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("PAIRING_EXPIRED"));
        QCOMPARE(failure.message(), QStringLiteral("This pairing has expired."));
    }
}

QTEST_GUILESS_MAIN(TestPairingRepository)
#include "tst_pairing_repository.moc"
