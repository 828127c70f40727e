#include "ClientFixture.h"
#include "TestHelpers.h"

#include "lib/core/models/Json.h"
#include "lib/services/AuthRepository.h"
#include "lib/services/DeviceService.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
FakeResponse registered(bool isNew = true) {
    return FakeResponse::ok(
        QJsonObject{{"device_uuid", "dev-uuid"}, {"device_token", "dev-token"}, {"is_new", isNew}});
}
const QRegularExpression
    kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
} // namespace

class TestDevice : public QObject {
    Q_OBJECT
private slots:
    void firstStartRegistersSecondDoesNot();
    void emptyInstallIdIsReplaced();
    void isNewDoesNotMatter();
    void factsFallback_data();
    void factsFallback();
    void systemFacts();
    void badRegistrationStoresNothing_data();
    void badRegistrationStoresNothing();
    void registrationFailurePassesOn();
    void logoutOffline();
};

void TestDevice::firstStartRegistersSecondDoesNot() {
    ClientFixture f;
    f.fake.on("POST", "/devices/register", registered());
    await(f.api->init());
    DeviceService device(f.api.get(), f.store.get());
    device.setFactsReader([] {
        return std::optional(DeviceFacts{"desk", "Debian GNU/Linux 12 (bookworm)", "Linux 12"});
    });

    const auto first = await(device.registerIfNeeded());
    QVERIFY(first);
    QCOMPARE(first->deviceToken, QStringLiteral("dev-token"));
    const QString installId = *await(f.store->installId());
    QVERIFY2(kUuidV4.match(installId).hasMatch(), qPrintable(installId));
    QCOMPARE(*await(f.store->deviceToken()), QStringLiteral("dev-token"));
    QCOMPARE(*await(f.store->deviceUuid()), QStringLiteral("dev-uuid"));

    const RecordedRequest r = f.fake.requests().last();
    QVERIFY(!r.hasHeader("Authorization")); // no token exists yet
    QCOMPARE(r.header("X-Device-Id"), installId.toUtf8());
    const QByteArray expected =
        "{\"install_id\":\"" + installId.toUtf8() +
        "\",\"name\":\"desk\",\"platform\":\"linux\",\"model\":\"Debian GNU/Linux 12 (bookworm)\","
        "\"os_version\":\"Linux 12\",\"app_version\":\"" +
        f.api->version().toUtf8() + "\",\"build\":" + QByteArray::number(f.api->build()) + "}";
    QCOMPARE(r.body, expected);

    // Next start: the token is there, nothing is sent, the install id stays.
    QVERIFY(!await(device.registerIfNeeded()));
    QCOMPARE(f.fake.count("POST", "/devices/register"), 1);
    QCOMPARE(*await(f.store->installId()), installId);
}

void TestDevice::emptyInstallIdIsReplaced() {
    ClientFixture f;
    await(f.store->setInstallId(QStringLiteral("")));
    DeviceService device(f.api.get(), f.store.get());
    const QString id = await(device.ensureInstallId());
    QVERIFY(kUuidV4.match(id).hasMatch());
    QCOMPARE(*await(f.store->installId()), id);
    QCOMPARE(await(device.ensureInstallId()), id);
}

void TestDevice::isNewDoesNotMatter() {
    for (bool isNew : {true, false}) {
        ClientFixture f;
        f.fake.on("POST", "/devices/register", registered(isNew));
        DeviceService device(f.api.get(), f.store.get());
        const DeviceRegistration r = await(device.registerDevice());
        QCOMPARE(r.deviceUuid, QStringLiteral("dev-uuid"));
        QCOMPARE(*await(f.store->deviceToken()), QStringLiteral("dev-token"));
    }
}

void TestDevice::factsFallback_data() {
    QTest::addColumn<int>("mode"); // 0 nothing read, 1 reader throws, 2 empty facts
    QTest::newRow("unreadable") << 0;
    QTest::newRow("reader throws") << 1;
    QTest::newRow("empty facts") << 2;
}

void TestDevice::factsFallback() {
    QFETCH(int, mode);
    ClientFixture f;
    f.fake.on("POST", "/devices/register", registered());
    DeviceService device(f.api.get(), f.store.get());
    device.setFactsReader([mode]() -> std::optional<DeviceFacts> {
        if (mode == 1) {
            throw std::runtime_error("no device information");
        }
        return mode == 0 ? std::nullopt : std::optional(DeviceFacts{});
    });
    await(device.registerDevice());
    const QJsonObject body = f.fake.requests().last().json().toObject();
    QCOMPARE(body.value("name").toString(), QStringLiteral("Solvane Device"));
    QCOMPARE(body.value("model").toString(), QStringLiteral("unknown"));
    QCOMPARE(body.value("os_version").toString(), QStringLiteral("unknown"));
}

void TestDevice::systemFacts() {
    ClientFixture f;
    DeviceService device(f.api.get(), f.store.get());
    const DeviceFacts facts = device.collect();
    QCOMPARE(facts.name, QSysInfo::machineHostName().isEmpty() ? QStringLiteral("Solvane Device")
                                                               : QSysInfo::machineHostName());
    QVERIFY(facts.osVersion.startsWith(QLatin1String("Linux ")));
    QVERIFY(!facts.model.isEmpty());
}

void TestDevice::badRegistrationStoresNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("missing token") << QByteArray(R"({"device_uuid":"u"})");
    QTest::newRow("missing uuid") << QByteArray(R"({"device_token":"t"})");
    QTest::newRow("numeric token") << QByteArray(R"({"device_uuid":"u","device_token":5})");
    QTest::newRow("null uuid") << QByteArray(R"({"device_uuid":null,"device_token":"t"})");
    QTest::newRow("data not object") << QByteArray(R"("u")");
}

void TestDevice::badRegistrationStoresNothing() {
    QFETCH(QByteArray, data);
    ClientFixture f;
    f.fake.on("POST", "/devices/register",
              FakeResponse::json(200, "{\"success\":true,\"data\":" + data + "}"));
    DeviceService device(f.api.get(), f.store.get());
    QVERIFY_THROWS_EXCEPTION(FormatError, await(device.registerIfNeeded()));
    QVERIFY(!await(f.store->deviceToken()));
    QVERIFY(!await(f.store->deviceUuid()));
}

void TestDevice::registrationFailurePassesOn() {
    ClientFixture f;
    f.fake.on("POST", "/devices/register",
              FakeResponse::error(429, QStringLiteral("RATE_LIMITED"), QStringLiteral("Slow down.")));
    DeviceService device(f.api.get(), f.store.get());
    try {
        await(device.registerIfNeeded());
        QFAIL("registration succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("RATE_LIMITED"));
    }
    QVERIFY(!await(f.store->deviceToken()));
}

void TestDevice::logoutOffline() {
    ClientFixture f;
    await(f.store->setDeviceToken(QStringLiteral("dev")));
    await(f.store->setAccountToken(QStringLiteral("acc")));
    AuthRepository auth(f.api.get(), f.store.get());
    QVERIFY(await(auth.isSignedIn()));
    f.fake.stop(); // offline
    await(auth.logout());
    QVERIFY(!await(auth.isSignedIn()));
    QCOMPARE(*await(f.store->deviceToken()), QStringLiteral("dev"));

    // Online: the service is told, with the account token still in the header.
    ClientFixture g;
    await(g.store->setAccountToken(QStringLiteral("acc")));
    g.fake.on("POST", "/auth/logout", FakeResponse::ok());
    AuthRepository auth2(g.api.get(), g.store.get());
    await(auth2.logout());
    QCOMPARE(g.fake.requests().last().header("Authorization"), QByteArray("Bearer acc"));
    QVERIFY(!await(g.store->accountToken()));
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
