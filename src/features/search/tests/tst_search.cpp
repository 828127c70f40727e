#include "ScreenFixture.h"

#include "features/search/SearchController.h"
#include "lib/core/models/PlayerArgs.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLocale>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {

QJsonArray hits(const QString& prefix, const char* titleKey, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {titleKey, QString("%1 %2").arg(prefix).arg(i)}});
    }
    return items;
}

// Each kind answers hits named after the search text, `count` of them.
void scriptSearch(FakeService& fake, int channels, int movies, int series, int delayMs = 0) {
    const auto kind = [&fake, delayMs](const QByteArray& path, const char* titleKey, int count) {
        fake.on("GET", "/profiles/p1/" + path, [=](const RecordedRequest& r) {
            const QString q = r.queryValue("search").value_or("none");
            return FakeResponse::ok(hits(q + "-" + QString::fromUtf8(path), titleKey, count))
                .delayed(delayMs);
        });
    };
    kind("channels", "name", channels);
    kind("movies", "title", movies);
    kind("series", "title", series);
}

int searches(FakeService& fake) {
    return fake.count("GET", "/profiles/p1/movies");
}

struct SearchFixture : ScreenFixture {
    SearchFixture() {
        activeProfile()->setValue("p1");
        router()->go("/home");
        router()->push("/search");
        controller = std::make_unique<SearchController>(container.get());
        controller->start();
    }
    std::unique_ptr<SearchController> controller;
};

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void searchesAllThreeKindsAndCapsTheHits();
    void typingIsDebouncedAndEnterSearchesAgain();
    void olderAnswerIsDropped();
    void anyFailureShowsTheErrorAndRetries();
    void hitsOpenThePlayerOrTheSeriesSheet();
    void seriesCatalogueId_data();
    void seriesCatalogueId();
    void withoutProfileNothingIsSent();
    void columnsKeepTilesUnderTheirWidth_data();
    void columnsKeepTilesUnderTheirWidth();
    void sectionsCountWhatMatchesInAll();
    void countText_data();
    void countText();
    void seeAllOpensTheTabWithTheWords();
};

void TestSearch::searchesAllThreeKindsAndCapsTheHits() {
    SearchFixture f;
    SearchController& c = *f.controller;
    QCOMPARE(c.state(), SearchController::Intro);
    scriptSearch(f.fake, 0, 25, 0);
    await(c.runSearch("x"));
    QCOMPARE(c.state(), SearchController::Results);
    QCOMPARE(c.movies()->count(), SearchController::maxHits);
    QCOMPARE(c.movies()->at(19).externalId, QString("x-movies-19"));
    QCOMPARE(c.channels()->count(), 0); // shown as "No matches"
    QCOMPARE(c.series()->count(), 0);
    for (const char* path : {"/profiles/p1/channels", "/profiles/p1/movies", "/profiles/p1/series"}) {
        const QList<RecordedRequest> sent = f.fake.requests("GET", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().queryValue("search"), std::optional<QString>("x"));
        QCOMPARE(sent.first().queryValue("page"), std::optional<QString>("1"));
    }

    scriptSearch(f.fake, 0, 0, 0);
    await(c.runSearch("<b>zz</b>"));
    QCOMPARE(c.state(), SearchController::NoResults);
    QCOMPARE(c.noResultsMessage(), QString("Nothing matched \"<b>zz</b>\". Try a different keyword."));
}

void TestSearch::typingIsDebouncedAndEnterSearchesAgain() {
    SearchFixture f;
    SearchController& c = *f.controller;
    scriptSearch(f.fake, 1, 1, 1);
    c.search()->setText(" a ");
    QCOMPARE(searches(f.fake), 0);
    QVERIFY(spinUntil([&] { return c.state() == SearchController::Results; }));
    QCOMPARE(searches(f.fake), 1);
    QCOMPARE(c.appliedQuery(), QString("a")); // one character is enough

    // Enter runs the same query again.
    c.search()->submit();
    QVERIFY(spinUntil([&] { return searches(f.fake) == 2 && c.state() == SearchController::Results; }));
    QCOMPARE(f.fake.count("GET", "/profiles/p1/channels"), 2);
    QCOMPARE(f.fake.count("GET", "/profiles/p1/series"), 2);

    // Deleting the text goes back to the introduction.
    c.search()->setText("");
    QVERIFY(spinUntil([&] { return c.state() == SearchController::Intro; }));
    QCOMPARE(c.movies()->count(), 0);
    QCOMPARE(searches(f.fake), 2);
}

// Only the newest search's outcome counts, and an emptied field drops a running one.
void TestSearch::olderAnswerIsDropped() {
    SearchFixture f;
    SearchController& c = *f.controller;
    scriptSearch(f.fake, 2, 2, 2, 400);
    auto older = c.runSearch("old");
    QVERIFY(spinUntil([&] { return searches(f.fake) == 1; }));
    scriptSearch(f.fake, 3, 3, 3);
    await(c.runSearch("new"));
    QCOMPARE(c.movies()->count(), 3);
    await(std::move(older)); // its answer arrives now
    QCOMPARE(c.state(), SearchController::Results);
    QCOMPARE(c.appliedQuery(), QString("new"));
    QCOMPARE(c.movies()->count(), 3);
    QCOMPARE(c.movies()->at(0).externalId, QString("new-movies-0"));

    scriptSearch(f.fake, 2, 2, 2, 300);
    auto running = c.runSearch("late");
    QCOMPARE(c.state(), SearchController::Loading);
    await(c.runSearch(""));
    QCOMPARE(c.state(), SearchController::Intro);
    await(std::move(running));
    QCOMPARE(c.state(), SearchController::Intro);
    QCOMPARE(c.movies()->count(), 0);
}

void TestSearch::anyFailureShowsTheErrorAndRetries() {
    SearchFixture f;
    SearchController& c = *f.controller;
    scriptSearch(f.fake, 2, 2, 2);
    f.fake.on("GET", "/profiles/p1/series", FakeResponse::error(500, "SERVER_ERROR", "Search is resting"));
    await(c.runSearch("news"));
    QCOMPARE(c.state(), SearchController::Error);
    QCOMPARE(c.errorText(), QString("Search is resting"));

    scriptSearch(f.fake, 2, 2, 2);
    c.retry();
    QVERIFY(spinUntil([&] { return c.state() == SearchController::Results; }));
    QCOMPARE(f.fake.requests("GET", "/profiles/p1/movies").last().queryValue("search"),
             std::optional<QString>("news"));
    QCOMPARE(c.series()->count(), 2);
}

void TestSearch::hitsOpenThePlayerOrTheSeriesSheet() {
    SearchFixture f;
    SearchController& c = *f.controller;
    ScreenRecorder screen(&c);
    f.fake.on("GET", "/profiles/p1/channels",
              FakeResponse::ok(
                  QJsonArray{QJsonObject{{"external_id", "c1"}, {"name", "News"}, {"logo", "n.png"}}}));
    f.fake.on("GET", "/profiles/p1/movies",
              FakeResponse::ok(
                  QJsonArray{QJsonObject{{"external_id", "m1"}, {"title", "Film"}, {"year", "2019"}}}));
    f.fake.on("GET", "/profiles/p1/series",
              FakeResponse::ok(QJsonArray{
                  QJsonObject{{"id", 77}, {"external_id", "s-77"}, {"title", "Show"}, {"poster", "s.jpg"}}}));
    await(c.runSearch("n"));

    c.openChannel(0);
    QCOMPARE(f.router()->location(), QString("/player"));
    PlayerArgs args = PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
    QCOMPARE(args.itemType, ItemType::Channel);
    QCOMPARE(args.itemRef, std::optional<QString>("c1"));
    QCOMPARE(args.poster, std::optional<QString>("n.png"));
    f.router()->back();

    c.openMovie(0);
    QVERIFY(spinUntil([&] { return f.router()->location() == "/player"; }));
    args = PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
    QCOMPARE(args.itemType, ItemType::Movie);
    QCOMPARE(args.itemRef, std::optional<QString>("m1"));
    QCOMPARE(args.title, QString("Film"));
    QCOMPARE(args.startAt.count(), 0); // never watched
    QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
    f.router()->back();

    // Watched before: the hit goes on from there, and does not report a low position over it.
    await(f.container->syncEngineProvider()->updatePosition("p1", "movie", "m1", 1500, 6000));
    c.openMovie(0);
    QVERIFY(spinUntil([&] { return f.router()->location() == "/player"; }));
    args = PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
    QCOMPARE(args.startAt.count(), 1500);
    QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
    f.router()->back();

    c.openSeries(0);
    QCOMPARE(f.router()->location(), QString("/search")); // a sheet over the page
    QCOMPARE(screen.dialogs.size(), 1);
    const QVariantMap details = screen.dialogs.first()->details();
    QCOMPARE(screen.dialogs.first()->kind(), QString("seriesDetail"));
    QCOMPARE(details.value("profileUuid").toString(), QString("p1"));
    QCOMPARE(details.value("seriesId").toLongLong(), 77);
    QCOMPARE(details.value("title").toString(), QString("Show"));
    QCOMPARE(details.value("poster").toString(), QString("s.jpg"));
    QCOMPARE(details.value("externalId").toString(), QString("s-77"));
}

void TestSearch::seriesCatalogueId_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<qint64>("id"); // -1: none
    QTest::newRow("id") << QJsonObject{{"id", 5}, {"external_id", "9"}} << qint64(5);
    QTest::newRow("numeric reference") << QJsonObject{{"external_id", "31"}} << qint64(31);
    QTest::newRow("word reference") << QJsonObject{{"external_id", "abc"}} << qint64(-1);
    QTest::newRow("nothing") << QJsonObject{} << qint64(-1);
}

void TestSearch::seriesCatalogueId() {
    QFETCH(QJsonObject, record);
    QFETCH(qint64, id);
    const std::optional<qint64> found = SearchController::catalogueIdOf(SeriesModel::fromJson(record));
    QCOMPARE(found.value_or(-1), id);
}

void TestSearch::withoutProfileNothingIsSent() {
    ScreenFixture f;
    f.router()->go("/home");
    f.router()->push("/search");
    SearchController c(f.container.get());
    c.start();
    QCOMPARE(c.state(), SearchController::NoProfile);
    c.search()->setText("news");
    c.search()->submit();
    await(c.runSearch("news"));
    QCOMPARE(c.state(), SearchController::NoProfile);
    QVERIFY(f.fake.requests().isEmpty());
    c.manageProfiles();
    QCOMPARE(f.router()->location(), QString("/profiles"));
}

void TestSearch::columnsKeepTilesUnderTheirWidth_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("maxTile");
    QTest::addColumn<int>("columns");
    QTest::newRow("one fits exactly") << 160.0 << 160.0 << 1;
    QTest::newRow("a pixel more") << 161.0 << 160.0 << 2;
    QTest::newRow("two with the gap") << 332.0 << 160.0 << 2;
    QTest::newRow("wide window") << 1256.0 << 130.0 << 9;
    QTest::newRow("nothing yet") << 0.0 << 160.0 << 1;
}

void TestSearch::columnsKeepTilesUnderTheirWidth() {
    QFETCH(qreal, width);
    QFETCH(qreal, maxTile);
    QFETCH(int, columns);
    const int n = SearchController::columnsFor(width, maxTile);
    QCOMPARE(n, columns);
    QVERIFY((width - (n - 1) * SearchController::tileSpacing) / n <= maxTile || width <= 0);
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestSearch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_search.moc"

// The sections show 20 hits of how many match: the service's total where it gives one, the
// hits when they are all on one page, unknown when there are more pages and no total.
void TestSearch::sectionsCountWhatMatchesInAll() {
    SearchFixture f;
    SearchController& c = *f.controller;
    const auto answer = [&f](const QByteArray& path, const char* key, int count,
                             const QJsonObject& pagination) {
        f.fake.on("GET", "/profiles/p1/" + path, [=](const RecordedRequest&) {
            return FakeResponse::ok(hits(QString::fromUtf8(path), key, count), {{"pagination", pagination}});
        });
    };
    answer("channels", "name", 20, {{"current_page", 1}, {"last_page", 9}, {"total", 164}});
    answer("movies", "title", 7, {{"current_page", 1}, {"last_page", 1}});
    answer("series", "title", 20, {{"current_page", 1}, {"last_page", 3}});
    await(c.runSearch("news"));
    QCOMPARE(c.channelsTotal(), 164);
    QCOMPARE(c.moviesTotal(), 7);
    QCOMPARE(c.seriesTotal(), -1);
    QCOMPARE(SearchController::countText(c.channels()->count(), c.channelsTotal()), QString("20 of 164"));
}

void TestSearch::countText_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("expected");
    QTest::newRow("some of many") << 20 << 15070 << "20 of 15,070";
    QTest::newRow("all of them") << 7 << 7 << "7";
    QTest::newRow("none") << 0 << 0 << "0";
    QTest::newRow("more, how many unknown") << 20 << -1 << "20+";
}

void TestSearch::countText() {
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(SearchController::countText(shown, total), expected);
}

void TestSearch::seeAllOpensTheTabWithTheWords() {
    SearchFixture f;
    SearchController& c = *f.controller;
    scriptSearch(f.fake, 25, 0, 0);
    await(c.runSearch("sport"));
    c.seeAll("live_tv");
    QCOMPARE(f.router()->location(), QString("/home"));
    QCOMPARE(f.router()->depth(), 1);
    const QVariantMap extra = f.router()->stack().constLast().extra.toMap();
    QCOMPARE(extra.value("tab").toString(), QString("live_tv"));
    QCOMPARE(extra.value("search").toString(), QString("sport"));
}
