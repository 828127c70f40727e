#include "ClientFixture.h"
#include "TestHelpers.h"

#include "lib/core/models/Json.h"
#include "lib/services/ConfigRepository.h"
#include "lib/services/ContentRepository.h"
#include "lib/services/ProfilesRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
QJsonValue parsed(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}
using Pairs = QList<QPair<QString, QString>>;

QJsonObject programme(const QString& title, const char* start, const char* end) {
    return QJsonObject{
        {"title", title}, {"description", title + " described"}, {"start", start}, {"end", end}};
}
} // namespace

Q_DECLARE_METATYPE(solvane::CatalogFilter)

class TestRepositories : public QObject {
    Q_OBJECT
private slots:
    void pagedQueryOrder_data();
    void pagedQueryOrder();
    void pagedLists();
    void shapeErrorsAreNotApiFailures_data();
    void shapeErrorsAreNotApiFailures();
    void plainLists();
    void failuresPassThrough();
    void profileBodies_data();
    void profileBodies();
    void profileListAndActions();
    void config();
    void guideRequestsEncodeAndSplit();
    void guideAnswers();
    void catchupStream();
};

void TestRepositories::pagedQueryOrder_data() {
    QTest::addColumn<CatalogFilter>("filter");
    QTest::addColumn<Pairs>("query");
    const QString p = QStringLiteral("page");
    QTest::newRow("page only") << CatalogFilter{} << Pairs{{p, "3"}};
    QTest::newRow("empty search left out") << CatalogFilter{std::nullopt, QString()} << Pairs{{p, "3"}};
    QTest::newRow("empty category still sent")
        << CatalogFilter{QString(), std::nullopt} << Pairs{{"category", ""}, {p, "3"}};
    QTest::newRow("category, search, page")
        << CatalogFilter{QStringLiteral("12"), QStringLiteral("news & sport")}
        << Pairs{{"category", "12"}, {"search", "news & sport"}, {p, "3"}};
}

void TestRepositories::pagedQueryOrder() {
    QFETCH(CatalogFilter, filter);
    QFETCH(Pairs, query);
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.setFallback([](const RecordedRequest&) { return FakeResponse::ok(QJsonArray{}); });
    await(content.channels(QStringLiteral("p1"), 3, filter));
    await(content.movies(QStringLiteral("p1"), 3, filter));
    await(content.series(QStringLiteral("p1"), 3, filter));
    const auto requests = f.fake.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].rawPath, QByteArray("/profiles/p1/channels"));
    QCOMPARE(requests[1].rawPath, QByteArray("/profiles/p1/movies"));
    QCOMPARE(requests[2].rawPath, QByteArray("/profiles/p1/series"));
    for (const RecordedRequest& r : requests) {
        QCOMPARE(r.query, query);
    }
}

void TestRepositories::pagedLists() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on(
        "GET", "/profiles/p/movies",
        FakeResponse::ok(
            parsed(R"([{"external_id":"m1","title":"A"},{"external_id":"m2","title":"B","year":"2020"}])"),
            QJsonObject{{"pagination", QJsonObject{{"last_page", 4}}}}));
    f.fake.on("GET", "/profiles/p/channels", FakeResponse::ok(parsed(R"([{"external_id":1,"name":"One"}])")));
    f.fake.on("GET", "/profiles/p/series",
              FakeResponse::ok(QJsonArray{},
                               QJsonObject{{"pagination", QJsonObject{{"last_page", QJsonValue::Null}}}}));

    const Page<MovieModel> movies = await(content.movies(QStringLiteral("p"), 1));
    QCOMPARE(movies.lastPage, 4);
    QCOMPARE(movies.items.size(), 2);
    QCOMPARE(movies.items[1].externalId, QStringLiteral("m2"));
    QCOMPARE(movies.items[1].year, std::optional<qint64>(2020));

    const Page<ChannelModel> channels = await(content.channels(QStringLiteral("p"), 1));
    QCOMPARE(channels.lastPage, 1); // no pagination: the caller stops after this page
    QCOMPARE(channels.items[0].externalId, QStringLiteral("1"));
    QCOMPARE(await(content.series(QStringLiteral("p"), 1)).lastPage, 1);
}

void TestRepositories::shapeErrorsAreNotApiFailures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("page data not a list")
        << QByteArray("/profiles/p/channels") << QByteArray(R"({"success":true,"data":{}})");
    QTest::newRow("page element not object")
        << QByteArray("/profiles/p/channels") << QByteArray(R"({"success":true,"data":[1]})");
    QTest::newRow("last_page as text")
        << QByteArray("/profiles/p/channels")
        << QByteArray(R"({"success":true,"data":[],"meta":{"pagination":{"last_page":"3"}}})");
    QTest::newRow("categories not a list")
        << QByteArray("/profiles/p/categories") << QByteArray(R"({"success":true,"data":null})");
    QTest::newRow("position as text") << QByteArray("/profiles/p/continue-watching")
                                      << QByteArray(R"({"success":true,"data":[{"position_seconds":"5"}]})");
    QTest::newRow("favorite not object")
        << QByteArray("/profiles/p/favorites") << QByteArray(R"({"success":true,"data":["x"]})");
    QTest::newRow("stream not object")
        << QByteArray("/profiles/p/stream/movie/m1") << QByteArray(R"({"success":true,"data":"u"})");
    QTest::newRow("profiles not a list")
        << QByteArray("/profiles") << QByteArray(R"({"success":true,"data":{"uuid":"u"}})");
    QTest::newRow("now-next not a list")
        << QByteArray("/profiles/p/epg/now-next") << QByteArray(R"({"success":true,"data":{}})");
    QTest::newRow("now not an object")
        << QByteArray("/profiles/p/epg/now-next")
        << QByteArray(R"({"success":true,"data":[{"channel":"c","now":"News"}]})");
    QTest::newRow("programme start not a time")
        << QByteArray("/profiles/p/epg/now-next")
        << QByteArray(
               R"({"success":true,"data":[{"channel":"c","now":{"title":"N","start":"soon","end":"2027-01-03T07:00:00Z"}}]})");
    QTest::newRow("programme ending before it starts")
        << QByteArray("/profiles/p/epg")
        << QByteArray(
               R"({"success":true,"data":[{"channel":"c","programmes":[{"title":"N","start":"2027-01-03T07:00:00Z","end":"2027-01-03T06:00:00Z"}]}]})");
    QTest::newRow("programmes not a list")
        << QByteArray("/profiles/p/epg")
        << QByteArray(R"({"success":true,"data":[{"channel":"c","programmes":{}}]})");
    QTest::newRow("profile count fractional")
        << QByteArray("/profiles")
        << QByteArray(R"({"success":true,"data":[{"uuid":"u","counts":{"movies":12.5}}]})");
}

void TestRepositories::shapeErrorsAreNotApiFailures() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    ClientFixture f;
    ContentRepository content(f.api.get());
    ProfilesRepository profiles(f.api.get());
    f.fake.on("GET", path, FakeResponse::json(200, body));
    const QString p = QStringLiteral("p");
    auto run = [&]() -> QCoro::Task<> {
        if (path.endsWith("/channels")) {
            co_await content.channels(p, 1);
        } else if (path.endsWith("/categories")) {
            co_await content.categories(p, QStringLiteral("live"));
        } else if (path.endsWith("/continue-watching")) {
            co_await content.continueWatching(p);
        } else if (path.endsWith("/favorites")) {
            co_await content.favorites(p);
        } else if (path.endsWith("/epg/now-next")) {
            // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
            const QStringList refs{QStringLiteral("c")};
            co_await content.nowNext(p, refs);
        } else if (path.endsWith("/epg")) {
            const QStringList refs{QStringLiteral("c")};
            const QDateTime from = QDateTime::currentDateTimeUtc();
            const QDateTime to = from.addSecs(3600);
            co_await content.guide(p, refs, from, to);
        } else if (path.contains("/stream/")) {
            co_await content.resolveStream(p, QStringLiteral("movie"), QStringLiteral("m1"));
        } else {
            co_await profiles.list();
        }
    };
    try {
        await(run());
        QFAIL("the call succeeded");
    } catch (const ApiFailure&) {
        QFAIL("a shape error came as an ApiFailure");
    } catch (const FormatError&) {
    }
}

void TestRepositories::plainLists() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on("GET", "/profiles/p/categories",
              FakeResponse::ok(parsed(R"([{"id":12,"name":"News"},{"external_id":"7"}])")));
    f.fake.on(
        "GET", "/profiles/p/continue-watching",
        FakeResponse::ok(parsed(R"([{"item_ref":"m1","position_seconds":30,"progress_percent":12.5}])")));
    f.fake.on("GET", "/profiles/p/favorites",
              FakeResponse::ok(parsed(R"([{"item_type":"movie","item_ref":"m1","extra":1}])")));
    f.fake.on("GET", "/profiles/p/recently-played", FakeResponse::ok(parsed(R"([{"item_ref":"c1"}])")));
    f.fake.on("GET", "/profiles/p/stream/episode/e%2F1", FakeResponse::ok(parsed(R"({"url":""})")));
    f.fake.on("GET", "/series/44", FakeResponse::ok(parsed(R"({"id":44,"seasons":[]})")));

    const auto categories = await(content.categories(QStringLiteral("p"), QStringLiteral("series")));
    QCOMPARE(f.fake.requests().last().query, (Pairs{{"kind", "series"}}));
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].externalId, QStringLiteral("12"));
    const auto progress = await(content.continueWatching(QStringLiteral("p")));
    QCOMPARE(progress[0].itemType, QStringLiteral("movie"));
    QCOMPARE(progress[0].progressPercent, 12.5);
    QCOMPARE(await(content.favorites(QStringLiteral("p")))[0].value("extra").toInt(), 1);
    QCOMPARE(await(content.recentlyPlayed(QStringLiteral("p"))).size(), 1);
    QCOMPARE(
        await(content.resolveStream(QStringLiteral("p"), QStringLiteral("episode"), QStringLiteral("e/1"))),
        QString());
    QCOMPARE(await(content.seriesDetail(44)).value("id").toInt(), 44);
}

void TestRepositories::failuresPassThrough() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on("GET", "/profiles/p/movies",
              FakeResponse::error(403, QStringLiteral("FORBIDDEN"), QStringLiteral("No access.")));
    try {
        await(content.movies(QStringLiteral("p"), 1));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("FORBIDDEN"));
    }
    QCOMPARE(f.fake.requests().size(), 1);
}

void TestRepositories::profileBodies_data() {
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("xtream");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("create m3u")
        << true << "m3u_url" << false
        << QByteArray(R"({"name":"Home","type":"m3u_url","m3u_url":"http://p/l.m3u","is_default":true})");
    QTest::newRow("create xtream")
        << true << "xtream" << true
        << QByteArray(
               R"({"name":"Home","type":"xtream","server_url":"http://x:8080","username":"u","password":"p w","is_default":true})");
    QTest::newRow("validate m3u") << false << "m3u_url" << false
                                  << QByteArray(R"({"type":"m3u_url","m3u_url":"http://p/l.m3u"})");
    QTest::newRow("validate xtream")
        << false << "xtream" << true
        << QByteArray(R"({"type":"xtream","server_url":"http://x:8080","username":"u","password":"p w"})");
}

void TestRepositories::profileBodies() {
    QFETCH(bool, create);
    QFETCH(QString, type);
    QFETCH(bool, xtream);
    QFETCH(QByteArray, body);
    ClientFixture f;
    ProfilesRepository profiles(f.api.get());
    f.fake.on("POST", "/profiles",
              FakeResponse::ok(parsed(R"({"uuid":"new","name":"Home","is_default":true})")));
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(parsed(R"({"valid":true})")));
    ProfileSource source;
    if (xtream) {
        source.serverUrl = QStringLiteral("http://x:8080");
        source.username = QStringLiteral("u");
        source.password = QStringLiteral("p w");
    } else {
        source.m3uUrl = QStringLiteral("http://p/l.m3u");
    }
    if (create) {
        const IptvProfileModel made = await(profiles.create(QStringLiteral("Home"), type, true, source));
        QCOMPARE(made.uuid, QStringLiteral("new"));
        QVERIFY(made.isDefault);
    } else {
        QCOMPARE(await(profiles.validate(type, source)).value("valid"), QJsonValue(true));
    }
    QCOMPARE(f.fake.requests().last().body, body);
}

void TestRepositories::profileListAndActions() {
    ClientFixture f;
    ProfilesRepository profiles(f.api.get());
    f.fake.on("GET", "/profiles",
              FakeResponse::ok(
                  parsed(R"([{"uuid":"a","counts":{"channels":3}},{"uuid":"b","last_sync_at":"no date"}])")));
    f.fake.setFallback([](const RecordedRequest&) { return FakeResponse::ok(); }); // "data": null
    const auto list = await(profiles.list());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].channelCount, 3);
    QVERIFY(!list[1].lastSyncAt);

    await(profiles.refresh(QStringLiteral("a")));
    await(profiles.setDefault(QStringLiteral("a")));
    await(profiles.deleteProfile(QStringLiteral("a")));
    const auto requests = f.fake.requests();
    QCOMPARE(requests[1].method + ' ' + requests[1].rawPath, QByteArray("POST /profiles/a/refresh"));
    QCOMPARE(requests[2].method + ' ' + requests[2].rawPath, QByteArray("POST /profiles/a/set-default"));
    QCOMPARE(requests[3].method + ' ' + requests[3].rawPath, QByteArray("DELETE /profiles/a"));
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(requests[i].body.isEmpty());
    }
}

void TestRepositories::config() {
    ClientFixture f;
    ConfigRepository repo(f.api.get());
    f.fake.on("GET", "/config",
              FakeResponse::ok(parsed(R"({"maintenance":{"enabled":"true","message":"Back soon"}})")));
    const QJsonObject cfg = await(repo.fetch());
    QVERIFY(!ConfigRepository::maintenanceMessage(cfg)); // only the boolean counts
    QCOMPARE(ConfigRepository::maintenanceMessage(parsed(R"({"maintenance":{"enabled":true}})").toObject()),
             std::optional(QString()));
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonArray{}));
    QVERIFY_THROWS_EXCEPTION(FormatError, await(repo.fetch()));
}

// A reference holding a comma or a slash stays one reference; lists longer than the
// service takes go as several requests whose answers are joined in the order asked.
void TestRepositories::guideRequestsEncodeAndSplit() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on("GET", "/profiles/p%2Fq/epg/now-next", [](const RecordedRequest& r) {
        QJsonArray data;
        for (const QString& ref : r.queryList("channels")) {
            data.append(QJsonObject{{"channel", ref}, {"now", QJsonValue::Null}, {"next", QJsonValue::Null}});
        }
        return FakeResponse::ok(data);
    });
    const QString uuid = QStringLiteral("p/q");

    const QStringList odd{QStringLiteral("a,b"), QStringLiteral("c/d"), QStringLiteral("\u00E9 1"),
                          QStringLiteral("x")};
    const auto few = await(content.nowNext(uuid, odd));
    QCOMPARE(f.fake.requests().size(), 1);
    QVERIFY2(f.fake.requests().last().target.endsWith("?channels=a%2Cb,c%2Fd,%C3%A9%201,x"),
             f.fake.requests().last().target.constData());
    QCOMPARE(few.size(), 4);
    QCOMPARE(few[0].channel, QStringLiteral("a,b"));
    QVERIFY(!few[0].now && !few[0].next);

    f.fake.clearRequests();
    QStringList many;
    for (int i = 0; i < 450; ++i) {
        many.append(QStringLiteral("ch-%1").arg(i));
    }
    const auto joined = await(content.nowNext(uuid, many));
    const auto requests = f.fake.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].queryList("channels"), many.mid(0, 200));
    QCOMPARE(requests[1].queryList("channels"), many.mid(200, 200));
    QCOMPARE(requests[2].queryList("channels"), many.mid(400));
    QCOMPARE(joined.size(), 450);
    QCOMPARE(joined[449].channel, QStringLiteral("ch-449"));

    f.fake.clearRequests();
    QVERIFY(await(content.nowNext(uuid, {})).isEmpty());
    QVERIFY(await(content.guide(uuid, {}, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()))
                .isEmpty());
    QCOMPARE(f.fake.requests().size(), 0);
}

void TestRepositories::guideAnswers() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on(
        "GET", "/profiles/p/epg/now-next",
        FakeResponse::ok(QJsonArray{
            QJsonObject{{"channel", "c1"},
                        {"now", programme("News <b>", "2027-01-03T06:00:00Z", "2027-01-03T06:30:00Z")},
                        {"next", QJsonValue::Null}},
            QJsonObject{{"channel", "unknown"}, {"now", QJsonValue::Null}, {"next", QJsonValue::Null}}}));
    f.fake.on("GET", "/profiles/p/epg",
              FakeResponse::ok(QJsonArray{QJsonObject{
                  {"channel", "c1"},
                  {"programmes",
                   QJsonArray{programme("A", "2027-01-03T05:30:00Z", "2027-01-03T06:15:00Z"),
                              programme("B", "2027-01-03T06:15:00+01:00", "2027-01-03T08:00:00Z")}}}}));

    const auto nowNext =
        await(content.nowNext(QStringLiteral("p"), {QStringLiteral("c1"), QStringLiteral("unknown")}));
    QCOMPARE(nowNext.size(), 2);
    QVERIFY(nowNext[0].now && !nowNext[0].next);
    QCOMPARE(nowNext[0].now->title, QStringLiteral("News <b>"));
    QCOMPARE(nowNext[0].now->description, QStringLiteral("News <b> described"));
    QCOMPARE(nowNext[0].now->start, QDateTime(QDate(2027, 1, 3), QTime(6, 0), Qt::UTC));
    QCOMPARE(nowNext[0].now->start.timeSpec(), Qt::UTC);
    QCOMPARE(nowNext[0].now->progressAt(QDateTime(QDate(2027, 1, 3), QTime(6, 10), Qt::UTC)), 1.0 / 3.0);
    QVERIFY(!nowNext[1].now && !nowNext[1].next);

    // Sub-second parts are not sent: the service takes whole seconds.
    const QDateTime from(QDate(2027, 1, 3), QTime(6, 0, 0, 500), Qt::UTC);
    const auto guide =
        await(content.guide(QStringLiteral("p"), {QStringLiteral("c1")}, from, from.addSecs(3 * 3600)));
    QVERIFY2(f.fake.requests().last().target.endsWith(
                 "/epg?channels=c1&from=2027-01-03T06:00:00Z&to=2027-01-03T09:00:00Z"),
             f.fake.requests().last().target.constData());
    QCOMPARE(guide.size(), 1);
    QCOMPARE(guide[0].programmes.size(), 2);
    // An offset names the same instant in UTC.
    QCOMPARE(guide[0].programmes[1].start, QDateTime(QDate(2027, 1, 3), QTime(5, 15), Qt::UTC));
}

void TestRepositories::catchupStream() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    f.fake.on("GET", "/profiles/p/catchup/c%2F1",
              FakeResponse::ok(parsed(R"({"url":"http://tv/arc-1798956000.m3u8",
                                          "headers":{"User-Agent":"Box/1","X-Bad":"a\r\nb"}})")));
    const QDateTime start(QDate(2027, 1, 3), QTime(6, 0, 0, 700), Qt::UTC);
    const StreamSource source =
        await(content.catchupStream(QStringLiteral("p"), QStringLiteral("c/1"), start, 2700));
    QCOMPARE(f.fake.requests().last().queryValue(QStringLiteral("start")),
             QString::number(start.toSecsSinceEpoch()));
    QCOMPARE(f.fake.requests().last().queryValue(QStringLiteral("duration")), QStringLiteral("2700"));
    QCOMPARE(source.url, QStringLiteral("http://tv/arc-1798956000.m3u8"));
    QCOMPARE(source.headers, (QList<StreamHeader>{{QStringLiteral("User-Agent"), QStringLiteral("Box/1")}}));

    f.fake.on("GET", "/profiles/p/catchup/c2",
              FakeResponse::error(422, QStringLiteral("OUTSIDE_ARCHIVE"), QStringLiteral("Too old.")));
    try {
        await(content.catchupStream(QStringLiteral("p"), QStringLiteral("c2"), start, 60));
        QFAIL("the call succeeded");
    } catch (const ApiFailure& failure) {
        QCOMPARE(failure.code(), QStringLiteral("OUTSIDE_ARCHIVE"));
    }
}

QTEST_GUILESS_MAIN(TestRepositories)
#include "tst_repositories.moc"
