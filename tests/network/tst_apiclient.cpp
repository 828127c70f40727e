#include "ClientFixture.h"
#include "TestHelpers.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"
#include "lib/core/sync/Connectivity.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace solvane;
using namespace solvane::test;

Q_LOGGING_CATEGORY(lcTest, "solvane.test")

namespace {
const QString kNetworkMessage = QStringLiteral("No internet connection. Please check your network.");

enum class Call { Get, Post, Delete, Envelope };

QCoro::Task<QJsonValue> call(ApiClient& api, Call how, const QString& path) {
    switch (how) {
    case Call::Get:
        co_return co_await api.get(path);
    case Call::Post:
        co_return co_await api.post(path);
    case Call::Delete:
        co_return co_await api.del(path);
    case Call::Envelope:
        co_return (co_await api.getEnvelope(path)).data;
    }
    co_return QJsonValue();
}

QByteArray verbOf(Call how) {
    switch (how) {
    case Call::Post:
        return "POST";
    case Call::Delete:
        return "DELETE";
    default:
        return "GET";
    }
}
} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(solvane::test::FakeResponse)

class TestApiClient : public QObject {
    Q_OBJECT
private slots:
    void failures_data();
    void failures();
    void refusedConnection_data();
    void refusedConnection();
    void slowAnswerIsNotCutOff();
    void connectTimeoutAbortsAStalledConnect();
    void answersAreTimedAndBounded_data();
    void answersAreTimedAndBounded();
    void stalledAnswerDoesNotFreezeSync();
    void headers_data();
    void headers();
    void initFallsBackWhenPackageFactsFail();
    void envelopeMeta();
    void pathSegmentsAreEncoded();
    void dotSegmentsAreRefused();
    void queryValuesStayValues();
    void postSendsJsonBody();
    void plainHttpOnlyForLoopback();
    void failureSentencesInArabic_data();
    void failureSentencesInArabic();
    void failuresReadByAPerson_data();
    void failuresReadByAPerson();
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }
};

void TestApiClient::failures_data() {
    QTest::addColumn<Call>("how");
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    const FakeResponse notFound =
        FakeResponse::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Profile not found."));
    const FakeResponse refused200 =
        FakeResponse::error(200, QStringLiteral("NOT_FOUND"), QStringLiteral("Profile not found."));
    const QByteArray textTrue = R"({"success":"true","data":{"a":1}})";
    const QByteArray html = "<html><body>Bad gateway</body></html>";
    const QString unexpected200 = QStringLiteral("Unexpected server response (200).");

    for (Call how : {Call::Get, Call::Post, Call::Delete, Call::Envelope}) {
        const QByteArray v = verbOf(how) + (how == Call::Envelope ? " envelope" : "");
        QTest::addRow("%s 404 envelope", v.data()) << how << notFound << "NOT_FOUND"
                                                   << "Profile not found.";
        QTest::addRow("%s 200 refused", v.data()) << how << refused200 << "NOT_FOUND"
                                                  << "Profile not found.";
        QTest::addRow("%s success as text", v.data())
            << how << FakeResponse::json(200, textTrue) << "ERROR" << unexpected200;
        QTest::addRow("%s 502 html", v.data()) << how << FakeResponse::raw(502, "text/html", html) << "ERROR"
                                               << "Unexpected server response (502).";
        QTest::addRow("%s dropped", v.data()) << how << FakeResponse::drop() << "NETWORK" << kNetworkMessage;
    }
    QTest::newRow("500 with error envelope")
        << Call::Get << FakeResponse::error(500, QStringLiteral("INTERNAL"), QStringLiteral("Try later."))
        << "INTERNAL"
        << "Try later.";
    QTest::newRow("503 with success true")
        << Call::Get << FakeResponse::json(503, R"({"success":true,"data":1})") << "ERROR"
        << "Unexpected server response (503).";
    QTest::newRow("error without message")
        << Call::Get << FakeResponse::json(400, R"({"success":false,"error":{"code":"BAD"}})") << "BAD"
        << "Something went wrong.";
    QTest::newRow("error without code")
        << Call::Get << FakeResponse::json(400, R"({"success":false,"error":{"message":"Nope."}})") << "ERROR"
        << "Nope.";
    QTest::newRow("numeric code in text form")
        << Call::Get
        << FakeResponse::json(409, R"({"success":false,"error":{"code":409,"message":"Taken."}})") << "409"
        << "Taken.";
    QTest::newRow("error that is not an object")
        << Call::Get << FakeResponse::json(400, R"({"success":false,"error":"bad"})") << "ERROR"
        << "Unexpected server response (400).";
    QTest::newRow("json body not declared json")
        << Call::Get << FakeResponse::raw(200, "text/plain", R"({"success":true,"data":1})") << "ERROR"
        << unexpected200;
    QTest::newRow("declared json, not json")
        << Call::Get << FakeResponse::json(200, "{oops") << "ERROR" << unexpected200;
    QTest::newRow("success 1 is not true")
        << Call::Get << FakeResponse::json(200, R"({"success":1,"data":1})") << "ERROR" << unexpected200;
}

void TestApiClient::failures() {
    QFETCH(Call, how);
    QFETCH(FakeResponse, response);
    QFETCH(QString, code);
    QFETCH(QString, message);
    ClientFixture f;
    f.fake.on(verbOf(how), "/thing", response);
    try {
        await(call(*f.api, how, QStringLiteral("/thing")));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), code);
        QCOMPARE(failure.message(), message);
        QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("ApiFailure(%1, %2)").arg(code, message));
    }
    if (response.kind != FakeResponse::Kind::Drop) {
        QCOMPARE(f.fake.requests().size(), 1); // nothing is retried
    }
}

void TestApiClient::refusedConnection_data() {
    QTest::addColumn<Call>("how");
    QTest::newRow("get") << Call::Get;
    QTest::newRow("post") << Call::Post;
    QTest::newRow("envelope") << Call::Envelope;
}

void TestApiClient::refusedConnection() {
    QFETCH(Call, how);
    ClientFixture f;
    f.fake.stop(); // the port is now closed: connections are refused
    try {
        await(call(*f.api, how, QStringLiteral("/profiles")));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("NETWORK"));
        QCOMPARE(failure.message(), kNetworkMessage);
    }
}

void TestApiClient::slowAnswerIsNotCutOff() {
    // Connect timeout 200 ms, answer after 1.5 s: stands for 20 s against 25 s.
    Timings t = fastTimings();
    t.connectTimeout = std::chrono::milliseconds(200);
    ClientFixture f(t);
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject{{QStringLiteral("late"), true}}).delayed(1500));
    const QJsonValue data = await(f.api->get(QStringLiteral("/config")));
    QCOMPARE(data.toObject().value(QStringLiteral("late")), QJsonValue(true));
}

void TestApiClient::connectTimeoutAbortsAStalledConnect() {
    // A listening socket whose accept queue is full: the kernel drops further SYNs, so a
    // connection attempt stalls in the handshake just like an unreachable host.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    QVERIFY(::listen(fd, 0) == 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const quint16 port = ntohs(addr.sin_port);
    // Fill the accept queue.
    QList<QTcpSocket*> fillers;
    for (int i = 0; i < 3; ++i) {
        auto* s = new QTcpSocket(this);
        s->connectToHost(QHostAddress::LocalHost, port);
        s->waitForConnected(300);
        fillers << s;
    }
    Timings t = fastTimings();
    t.connectTimeout = std::chrono::milliseconds(300);
    ClientFixture f(t);
    ApiClient api(f.store.get(), QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port)), t);
    try {
        await(api.get(QStringLiteral("/config")));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("NETWORK"));
        QCOMPARE(failure.message(), kNetworkMessage);
    }
    qDeleteAll(fillers);
    ::close(fd);
}

void TestApiClient::answersAreTimedAndBounded_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QByteArray body = R"({"success":true,"data":{"items":[1,2,3,4,5,6,7,8]}})";
    const QString late = QStringLiteral("The service took too long to answer.");
    QTest::newRow("stops half way, connection open")
        << FakeResponse::json(200, body).cutAfter(body.size() / 2, false) << "NETWORK" << late;
    QTest::newRow("headers only, then nothing")
        << FakeResponse::json(200, body).cutAfter(0, false) << "NETWORK" << late;
    QTest::newRow("request taken, never answered") << FakeResponse::noAnswer() << "NETWORK" << late;
    QTest::newRow("cut off by a closed connection")
        << FakeResponse::json(200, body).cutAfter(body.size() / 2, true) << "NETWORK" << kNetworkMessage;
    QTest::newRow("announces more than the bound")
        << FakeResponse::json(200, body).declaring(ApiClient::maxAnswerBytes + 1).cutAfter(body.size(), false)
        << "ERROR"
        << "The service's answer was too large.";
}

void TestApiClient::answersAreTimedAndBounded() {
    QFETCH(FakeResponse, answer);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Timings t = fastTimings();
    t.answerTimeout = std::chrono::milliseconds(400);
    ClientFixture f(t);
    f.fake.on("GET", "/profiles", answer);
    f.fake.on("GET", "/sync", answer);
    for (int i = 0; i < 2; ++i) { // through get() and getEnvelope() alike
        try {
            if (i == 0) {
                await(f.api->get(QStringLiteral("/profiles")));
            } else {
                await(f.api->getEnvelope(QStringLiteral("/sync")));
            }
            QFAIL("the call succeeded");
        } catch (const ApiFailure& failure) {
            QCOMPARE(failure.code(), code);
            QCOMPARE(failure.message(), message);
        }
    }
}

// An answer that stops half way used to hold the sync engine for the rest of the run.
void TestApiClient::stalledAnswerDoesNotFreezeSync() {
    Timings t = fastTimings();
    t.answerTimeout = std::chrono::milliseconds(300);
    ClientFixture f(t);
    Connectivity connectivity;
    SyncEngine engine(f.api.get(), f.database.get(), f.store.get(), t, &connectivity);
    await(f.store->setDeviceToken(QStringLiteral("tok")));
    const QByteArray half = R"({"success":true,"data":{"sync_ver)";
    f.fake.on("POST", "/sync", FakeResponse::json(200, half + "sion\":1}}").cutAfter(half.size(), false));
    await(engine.enqueue(QStringLiteral("favorite"), QStringLiteral("delete"), R"({"item_ref":"a"})"));
    QVERIFY(spinUntil([&] { return !engine.isBusy(); }));
    QVERIFY(engine.isBackingOff());
    const auto left = await(f.database->execute(QStringLiteral("SELECT attempts FROM sync_queue"))).rows;
    QCOMPARE(left.size(), 1);

    f.fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"sync_version", 1}}));
    await(engine.flush());
    QCOMPARE(await(f.database->execute(QStringLiteral("SELECT id FROM sync_queue"))).rows.size(), 0);
    engine.dispose();
}

void TestApiClient::headers_data() {
    QTest::addColumn<QString>("deviceToken");
    QTest::addColumn<QString>("accountToken");
    QTest::addColumn<QString>("installId");
    QTest::addColumn<QString>("buildNumber");
    QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
    QTest::addColumn<QByteArray>("build");

    QTest::newRow("no token, no install id") << ""
                                             << ""
                                             << ""
                                             << "7" << QByteArray() << QByteArray("7");
    QTest::newRow("device token") << "dev-1"
                                  << ""
                                  << "inst-1"
                                  << "42" << QByteArray("Bearer dev-1") << QByteArray("42");
    QTest::newRow("both tokens: account wins") << "dev-1"
                                               << "acc-1"
                                               << "inst-1"
                                               << "42" << QByteArray("Bearer acc-1") << QByteArray("42");
    QTest::newRow("build with letters") << "dev-1"
                                        << ""
                                        << "inst-1"
                                        << "12a" << QByteArray("Bearer dev-1") << QByteArray("1");
}

void TestApiClient::headers() {
    QFETCH(QString, deviceToken);
    QFETCH(QString, accountToken);
    QFETCH(QString, installId);
    QFETCH(QString, buildNumber);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, build);
    ClientFixture f;
    if (!deviceToken.isEmpty()) {
        await(f.store->setDeviceToken(deviceToken));
    }
    if (!accountToken.isEmpty()) {
        await(f.store->setAccountToken(accountToken));
    }
    if (!installId.isEmpty()) {
        await(f.store->setInstallId(installId));
    }
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject{}));

    // Before init: the initial facts.
    await(f.api->get(QStringLiteral("/config")));
    QCOMPARE(f.fake.requests().last().header("X-Platform"), QByteArray("android"));
    QCOMPARE(f.fake.requests().last().header("X-Build"), QByteArray("1"));

    f.api->setPackageInfoReader([buildNumber] {
        return std::optional(PackageInfo{QStringLiteral("2.3.4"), buildNumber});
    });
    await(f.api->init());
    await(f.api->get(QStringLiteral("/config")));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.hasHeader("Authorization"), !authorization.isEmpty());
    QCOMPARE(r.header("Authorization"), authorization);
    QVERIFY(r.hasHeader("X-Device-Id"));
    QCOMPARE(r.header("X-Device-Id"), installId.toUtf8());
    QCOMPARE(r.header("X-Platform"), QByteArray("linux"));
    QCOMPARE(r.header("X-App-Version"), QByteArray("2.3.4"));
    QCOMPARE(r.header("X-Build"), build);
    QCOMPARE(r.header("Accept"), QByteArray("application/json"));

    // Tokens are read afresh: signing out takes effect on the next request.
    await(f.store->setAccountToken(std::nullopt));
    await(f.api->get(QStringLiteral("/config")));
    QCOMPARE(f.fake.requests().last().header("Authorization"),
             deviceToken.isEmpty() ? QByteArray() : QByteArray("Bearer ") + deviceToken.toUtf8());
}

void TestApiClient::initFallsBackWhenPackageFactsFail() {
    ClientFixture f;
    f.api->setPackageInfoReader(
        []() -> std::optional<PackageInfo> { throw std::runtime_error("no package"); });
    await(f.api->init());
    QCOMPARE(f.api->version(), QStringLiteral("1.0.0"));
    QCOMPARE(f.api->build(), 1);
    QCOMPARE(f.api->platform(), QStringLiteral("linux"));
    QVERIFY(!f.api->isTv());

    ClientFixture g; // the real package facts, from the build
    await(g.api->init());
    QCOMPARE(g.api->version(), PackageInfo::fromBuild().version);
}

void TestApiClient::envelopeMeta() {
    ClientFixture f;
    f.fake.on("GET", "/plain", FakeResponse::ok(QJsonArray{1, 2}));
    f.fake.on("GET", "/meta",
              FakeResponse::ok(QJsonArray{}, QJsonObject{{QStringLiteral("sync_version"), 9}}));
    f.fake.on("GET", "/meta-list", FakeResponse::json(200, R"({"success":true,"data":null,"meta":[1]})"));
    const Envelope plain = await(f.api->getEnvelope(QStringLiteral("/plain")));
    QCOMPARE(plain.data.toArray().size(), 2);
    QVERIFY(plain.meta.isEmpty());
    QCOMPARE(
        await(f.api->getEnvelope(QStringLiteral("/meta"))).meta.value(QStringLiteral("sync_version")).toInt(),
        9);
    QVERIFY(await(f.api->getEnvelope(QStringLiteral("/meta-list"))).meta.isEmpty());
}

void TestApiClient::pathSegmentsAreEncoded() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.setFallback([](const RecordedRequest&) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("url"), "u"}});
    });
    await(content.resolveStream(QStringLiteral("p 1/.."), QStringLiteral("movie?x"),
                                QStringLiteral("../admin?a=1#f")));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.rawPath, QByteArray("/profiles/p%201%2F../stream/movie%3Fx/..%2Fadmin%3Fa%3D1%23f"));
    QVERIFY(r.query.isEmpty());
    QCOMPARE(Endpoints::seriesDetail(12), QStringLiteral("/series/12"));
    QCOMPARE(Endpoints::notificationRead(3), QStringLiteral("/notifications/3/read"));
}

void TestApiClient::dotSegmentsAreRefused() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        await(content.resolveStream(QStringLiteral("p"), QStringLiteral("movie"), QStringLiteral(".."))));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, await(content.favorites(QStringLiteral("."))));
    QVERIFY(f.fake.requests().isEmpty());
}

void TestApiClient::queryValuesStayValues() {
    ClientFixture f;
    f.fake.on("GET", "/search", FakeResponse::ok());
    Query q;
    q.append({QStringLiteral("search"), QStringLiteral("a&b=c+d #é")});
    q.append({QStringLiteral("page"), QStringLiteral("2")});
    await(f.api->get(QStringLiteral("/search"), q));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.query.size(), 2);
    QCOMPARE(r.queryValue(QStringLiteral("search")), std::optional(QStringLiteral("a&b=c+d #é")));
    QCOMPARE(r.query.at(1).first, QStringLiteral("page"));
}

void TestApiClient::postSendsJsonBody() {
    ClientFixture f;
    f.fake.on("POST", "/echo", FakeResponse::ok(QJsonValue(QStringLiteral("done"))));
    const QJsonValue data = await(f.api->post(QStringLiteral("/echo"), JsonBody{R"({"b":1,"a":2})"}));
    QCOMPARE(data.toString(), QStringLiteral("done"));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.body, QByteArray(R"({"b":1,"a":2})"));
    QVERIFY(r.header("Content-Type").startsWith("application/json"));
}

void TestApiClient::plainHttpOnlyForLoopback() {
    ClientFixture f;
    ApiClient remote(f.store.get(), QUrl(QStringLiteral("http://example.invalid/api/v2")), fastTimings());
    try {
        await(remote.get(QStringLiteral("/config")));
        QFAIL("plain http to a remote host was used");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("ERROR"));
    }
}

// The program's own sentences follow the display language; the service's words stay its own.
void TestApiClient::failureSentencesInArabic_data() {
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("message");
    QTest::newRow("dropped") << FakeResponse::drop()
                             << QStringLiteral("لا يوجد اتصال بالإنترنت. يُرجى التحقق من الشبكة.");
    QTest::newRow("502 html") << FakeResponse::raw(502, "text/html", "<html></html>")
                              << QStringLiteral("استجابة غير متوقعة من الخادم (502).");
    QTest::newRow("error without message")
        << FakeResponse::json(400, R"({"success":false,"error":{"code":"BAD"}})")
        << QStringLiteral("حدث خطأ ما.");
    QTest::newRow("service's message")
        << FakeResponse::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Profile not found."))
        << QStringLiteral("Profile not found.");
}

void TestApiClient::failureSentencesInArabic() {
    QFETCH(FakeResponse, response);
    QFETCH(QString, message);
    Translations::instance()->use(QStringLiteral("ar"));
    ClientFixture f;
    f.fake.on("GET", "/thing", response);
    try {
        await(f.api->get(QStringLiteral("/thing")));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.message(), message);
    }
}

// What an error view and a message bar show of a failure: its sentence in the display
// language, as the service sent it when it is the service's own. The code and the debug form
// go to the log only.
void TestApiClient::failuresReadByAPerson_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("barShows");
    QTest::addColumn<QString>("logged");
    const QString offline = QStringLiteral("لا يوجد اتصال بالإنترنت. يُرجى التحقق من الشبكة.");
    QTest::newRow("no connection, in Arabic")
        << "ar"
        << "network" << offline << offline
        << QStringLiteral("Loading failed: ApiFailure(NETWORK, %1)").arg(offline);
    QTest::newRow("the service's own words") << "ar"
                                             << "service"
                                             << "Profile not found."
                                             << "Profile not found."
                                             << "Loading failed: ApiFailure(NOT_FOUND, Profile not found.)";
    QTest::newRow("an answer of the wrong shape, in Arabic")
        << "ar"
        << "format" << QStringLiteral("تعذّرت قراءة ردّ الخدمة.") << "Could not load."
        << "Loading failed: items: expected a list";
    QTest::newRow("a plain error") << "en"
                                   << "plain"
                                   << "The program is closing."
                                   << "Could not load."
                                   << "Loading failed: The program is closing.";
    QTest::newRow("nothing known") << "en"
                                   << "none"
                                   << "Unknown error"
                                   << "Could not load."
                                   << "Loading failed: unknown error";
}

void TestApiClient::failuresReadByAPerson() {
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QFETCH(QString, barShows);
    QFETCH(QString, logged);
    Translations::instance()->use(language);
    std::exception_ptr failure;
    if (kind == "network") {
        failure = std::make_exception_ptr(ApiFailure::network());
    } else if (kind == "service") {
        failure = std::make_exception_ptr(ApiFailure("NOT_FOUND", "Profile not found.", 404, true));
    } else if (kind == "format") {
        failure = std::make_exception_ptr(FormatError("items: expected a list"));
    } else if (kind == "plain") {
        failure = std::make_exception_ptr(std::runtime_error("The program is closing."));
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
    QCOMPARE(errorText(lcTest(), "Loading", failure), shown);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
    QCOMPARE(failureMessage(lcTest(), "Loading", failure, "Could not load."), barShows);
}

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
