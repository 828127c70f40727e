#include "ScreenFixture.h"

#include "features/home/HomeTabController.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/models/PlayerArgs.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {

QJsonArray named(const QString& prefix, const char* titleKey, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {titleKey, QString("%1 %2").arg(prefix).arg(i)}});
    }
    return items;
}

QJsonObject lastPage(int page) {
    return QJsonObject{{"pagination", QJsonObject{{"last_page", page}}}};
}

// A profile whose six lists all answer, each with `count` records, after `delayMs`.
void scriptProfile(FakeService& fake, const QByteArray& uuid, int count = 2, int delayMs = 0) {
    const QString p = QString::fromUtf8(uuid);
    QJsonArray played;
    for (int i = 0; i < count; ++i) {
        played.append(QJsonObject{{"item_type", "movie"},
                                  {"item_ref", QString("%1-m%2").arg(p).arg(i)},
                                  {"title", QString("%1 movie %2").arg(p).arg(i)}});
    }
    QJsonArray progress;
    for (int i = 0; i < count; ++i) {
        progress.append(QJsonObject{{"item_type", "movie"},
                                    {"item_ref", QString("%1-m%2").arg(p).arg(i)},
                                    {"position_seconds", 300},
                                    {"duration_seconds", 1200}});
    }
    const QByteArray base = "/profiles/" + uuid;
    fake.on("GET", base + "/continue-watching", FakeResponse::ok(progress).delayed(delayMs));
    fake.on("GET", base + "/recently-played", FakeResponse::ok(played).delayed(delayMs));
    fake.on("GET", base + "/favorites", FakeResponse::ok(played).delayed(delayMs));
    // Two pages on the service: the tab still shows only the first.
    fake.on("GET", base + "/channels",
            FakeResponse::ok(named(p + "-ch", "name", count), lastPage(2)).delayed(delayMs));
    fake.on("GET", base + "/movies",
            FakeResponse::ok(named(p + "-mv", "title", count), lastPage(2)).delayed(delayMs));
    fake.on("GET", base + "/series",
            FakeResponse::ok(named(p + "-se", "title", count), lastPage(2)).delayed(delayMs));
}

QList<PagedListModel*> rowsOf(HomeTabController& home) {
    return {home.continueWatching(), home.recentlyPlayed(), home.favorites(), home.live(),
            home.movies(),           home.series()};
}

bool settled(HomeTabController& home) {
    for (PagedListModel* row : rowsOf(home)) {
        if (row->loading() || (!row->loaded() && !row->hasError())) {
            return false;
        }
    }
    return true;
}

PlayerArgs playerArgs(ScreenFixture& f) {
    return PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
}

} // namespace

class TestHomeTab : public QObject {
    Q_OBJECT
private slots:
    // A test that stops half-way through in Arabic leaves the others in English.
    void cleanup() { Translations::instance()->use("en"); }
    void mediaReferences_data();
    void mediaReferences();
    void continueProgress_data();
    void continueProgress();
    void continueCardsResume();
    void rowsShowOnlyTheFirstPage();
    void profileSwitchShowsSkeletons();
    void emptyLibraryAndFailures();
    void returningReloadsWhatWasPlayed();
    void returningAfterAHeartReloadsFavourites();
    void withoutProfileNothingLoads();
};

// What a recently-played or favourite record opens.
void TestHomeTab::mediaReferences_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("location"); // "" : nothing opens
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("title");

    QTest::newRow("kind channel")
        << QJsonObject{{"kind", "channel"}, {"ref", "c7"}, {"name", "News"}, {"logo", "l.png"}} << "/player"
        << "channel"
        << "c7"
        << "News";
    QTest::newRow("only id 42") << QJsonObject{{"id", 42}} << "/player"
                                << "movie"
                                << "42"
                                << "Untitled";
    QTest::newRow("no reference") << QJsonObject{{"title", "Lost"},
                                                 {"item_ref", ""},
                                                 {"id", QJsonValue::Null}}
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("type live is no known type")
        << QJsonObject{{"type", "live"}, {"item_ref", "x"}, {"title", "X"}} << "/player"
        << "movie"
        << "x"
        << "X";
    QTest::newRow("item_type before type") << QJsonObject{{"item_type", "episode"},
                                                          {"type", "channel"},
                                                          {"external_id", "e1"},
                                                          {"title", ""},
                                                          {"name", "Ep"}}
                                           << "/player"
                                           << "episode"
                                           << "e1"
                                           << "Ep";
    QTest::newRow("series opens its detail")
        << QJsonObject{{"item_type", "series"}, {"item_ref", "s1"}, {"title", "Show"}} << "SeriesDetailScreen"
        << "series"
        << "s1"
        << "Show";
}

void TestHomeTab::mediaReferences() {
    QFETCH(QJsonObject, record);
    QFETCH(QString, location);
    QFETCH(QString, type);
    QFETCH(QString, ref);
    QFETCH(QString, title);
    ScreenFixture f;
    scriptProfile(f.fake, "p1");
    f.fake.on("GET", "/profiles/p1/favorites", FakeResponse::ok(QJsonArray{record}));
    f.activeProfile()->setValue("p1");
    f.router()->go("/home");
    HomeTabController home(f.container.get());
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    QCOMPARE(home.favorites()->count(), 1);

    home.openFavorite(0);
    if (location.isEmpty()) {
        QCOMPARE(f.router()->location(), QString("/home"));
        return;
    }
    if (location == "SeriesDetailScreen") {
        QVERIFY(spinUntil([&] { return f.router()->screen() == location; }));
        const QVariantMap extra = f.router()->stack().last().extra.toMap();
        QCOMPARE(extra.value("externalId").toString(), ref);
        QCOMPARE(extra.value("title").toString(), title);
        QCOMPARE(extra.value("profileUuid").toString(), QString("p1"));
        return;
    }
    QVERIFY(spinUntil([&] { return f.router()->location() == location; }));
    if (location == "/player") {
        const PlayerArgs args = playerArgs(f);
        QCOMPARE(itemTypeName(args.itemType), type);
        QCOMPARE(args.itemRef, std::optional<QString>(ref));
        QCOMPARE(args.title, title);
        QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
        QCOMPARE(args.startAt.count(), 0);
        QVERIFY(args.needsStreamResolution());
    }
}

void TestHomeTab::continueProgress_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("progress");
    QTest::newRow("position over duration") << 0.0 << qint64(300) << qint64(1200) << 0.25;
    QTest::newRow("percent wins") << 40.0 << qint64(300) << qint64(1200) << 0.40;
    QTest::newRow("over 100 is full") << 140.0 << qint64(0) << qint64(0) << 1.0;
    QTest::newRow("no duration") << 0.0 << qint64(300) << qint64(0) << 0.0;
    QTest::newRow("position past the end") << 0.0 << qint64(1500) << qint64(1200) << 1.0;
}

void TestHomeTab::continueProgress() {
    QFETCH(double, percent);
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(double, progress);
    ContinueWatchingModel entry;
    entry.progressPercent = percent;
    entry.positionSeconds = position;
    entry.durationSeconds = duration;
    QCOMPARE(HomeTabController::progressOf(entry), progress);
}

// A continue card resumes at its position; one without a title plays as "Playing"; a series
// entry opens the search screen.
void TestHomeTab::continueCardsResume() {
    ScreenFixture f;
    scriptProfile(f.fake, "p1");
    f.fake.on("GET", "/profiles/p1/continue-watching",
              FakeResponse::ok(
                  QJsonArray{QJsonObject{{"item_type", "episode"},
                                         {"item_ref", "e9"},
                                         {"position_seconds", 300},
                                         {"duration_seconds", 1200},
                                         {"progress_percent", 0},
                                         {"poster", "p.jpg"}},
                             QJsonObject{{"item_type", "series"}, {"item_ref", "s1"}, {"title", "Show"}}}));
    f.activeProfile()->setValue("p1");
    f.router()->go("/home");
    HomeTabController home(f.container.get());
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    const QModelIndex first = home.continueWatching()->index(0);
    const QHash<int, QByteArray> roles = home.continueWatching()->roleNames();
    QCOMPARE(home.continueWatching()->data(first, roles.key("progress")).toDouble(), 0.25);
    QCOMPARE(home.continueWatching()->data(first, roles.key("title")).toString(), QString("Playing"));

    home.openContinue(0);
    QCOMPARE(f.router()->location(), QString("/player"));
    const PlayerArgs args = playerArgs(f);
    QCOMPARE(args.itemType, ItemType::Episode);
    QCOMPARE(args.itemRef, std::optional<QString>("e9"));
    QCOMPARE(args.startAt.count(), 300);
    QCOMPARE(args.title, QString("Playing"));
    QCOMPARE(args.poster, std::optional<QString>("p.jpg"));
    QVERIFY(!args.seriesRef);

    f.router()->back();
    home.openContinue(1);
    QCOMPARE(f.router()->screen(), QString("SeriesDetailScreen"));
    f.router()->back();
    home.openSeries(0);
    QCOMPARE(f.router()->screen(), QString("SeriesDetailScreen"));
    const QVariantMap extra = f.router()->stack().last().extra.toMap();
    QCOMPARE(extra.value("externalId").toString(), home.series()->at(0).externalId);
    QCOMPARE(extra.value("title").toString(), home.series()->at(0).title);
}

void TestHomeTab::rowsShowOnlyTheFirstPage() {
    ScreenFixture f;
    scriptProfile(f.fake, "p1");
    f.activeProfile()->setValue("p1");
    HomeTabController home(f.container.get());
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    for (PagedListModel* row : rowsOf(home)) {
        QCOMPARE(row->count(), 2);
        QVERIFY(!row->canFetchMore());
    }
    QCOMPARE(home.view(), HomeTabController::Rows);
    const RecordedRequest live = f.fake.requests("GET", "/profiles/p1/channels").first();
    QCOMPARE(live.queryValue("page"), std::optional<QString>("1"));
    QVERIFY(!live.queryValue("search") && !live.queryValue("category"));
    QCOMPARE(f.fake.count("GET", "/profiles/p1/movies"), 1);
}

// Another profile: every row empties at once and shows its skeleton until that profile's
// lists arrive; a late answer for the old profile lands nowhere.
void TestHomeTab::profileSwitchShowsSkeletons() {
    ScreenFixture f;
    scriptProfile(f.fake, "p1");
    scriptProfile(f.fake, "p2", 3, 300);
    f.activeProfile()->setValue("p1");
    HomeTabController home(f.container.get());
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    scriptProfile(f.fake, "p1", 5, 100); // a refresh of p1 still on its way when the switch comes
    home.refresh();
    f.activeProfile()->setValue("p2");
    for (PagedListModel* row : rowsOf(home)) {
        QCOMPARE(row->count(), 0);
        QVERIFY(row->loading());
    }
    QCOMPARE(home.view(), HomeTabController::Rows);
    QVERIFY(home.busy());
    QVERIFY(spinUntil([&] { return settled(home) && f.settled(); })); // p1's late answer came and went
    for (PagedListModel* row : rowsOf(home)) {
        QCOMPARE(row->count(), 3);
    }
    QCOMPARE(home.live()->at(0).externalId, QString("p2-ch-0"));
    QVERIFY(!home.busy());
}

// Nothing to show because rows failed is an error with a retry, not an empty library.
void TestHomeTab::emptyLibraryAndFailures() {
    ScreenFixture f;
    scriptProfile(f.fake, "p1", 0);
    f.activeProfile()->setValue("p1");
    HomeTabController home(f.container.get());
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    QCOMPARE(home.view(), HomeTabController::Empty);

    // One row failing among empty ones: the library may well hold something.
    f.fake.on("GET", "/profiles/p1/movies", FakeResponse::error(503, "UNAVAILABLE", "Service is down"));
    await(home.reloadAll());
    QCOMPARE(home.view(), HomeTabController::Error);
    // The service's words as it sent them, without its code.
    QCOMPARE(home.errorText(), QString("Service is down"));

    // Offline: every row fails, and the error view says so in the display language.
    const quint16 port = f.fake.port();
    f.fake.stop();
    Translations::instance()->use("ar");
    await(home.reloadAll());
    QCOMPARE(home.view(), HomeTabController::Error);
    QCOMPARE(home.errorText(), QString("لا يوجد اتصال بالإنترنت. يُرجى التحقق من الشبكة."));

    // Back online, Retry shows the rows.
    QVERIFY(f.fake.start(port));
    scriptProfile(f.fake, "p1", 2);
    home.refresh();
    QVERIFY(spinUntil([&] { return settled(home) && home.view() == HomeTabController::Rows; }));
    QCOMPARE(home.movies()->count(), 2);

    // A refresh that fails keeps the cards the rows already show.
    f.fake.on("GET", "/profiles/p1/movies", FakeResponse::error(503, "UNAVAILABLE", "Service is down"));
    await(home.reloadAll());
    QCOMPARE(home.movies()->count(), 2);
    QCOMPARE(home.view(), HomeTabController::Rows);
}

void TestHomeTab::returningReloadsWhatWasPlayed() {
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
    f.fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
    scriptProfile(f.fake, "p1");
    f.activeProfile()->setValue("p1");
    HomeTabController home(f.container.get());
    home.setShown(true);
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    const auto played = [&] {
        return f.fake.count("GET", "/profiles/p1/continue-watching") +
               f.fake.count("GET", "/profiles/p1/recently-played");
    };
    QCOMPARE(played(), 2);

    // A flush while the tab is showing and nothing was played: no reload.
    await(f.container->syncEngineProvider()->flush());
    QCOMPARE(played(), 2);

    home.setShown(false); // the player opens over the shell
    await(f.container->syncEngineProvider()->flush());
    QCOMPARE(played(), 2); // nobody sees the tab
    home.setShown(true);   // back
    QVERIFY(spinUntil([&] { return played() == 4 && settled(home); }));
    // The player's last report is pushed after the return: once more, then no more.
    await(f.container->syncEngineProvider()->flush());
    QVERIFY(spinUntil([&] { return played() == 6 && settled(home); }));
    await(f.container->syncEngineProvider()->flush());
    QVERIFY(spinUntil([&] { return f.settled() && settled(home); }));
    QCOMPARE(played(), 6);
    QCOMPARE(f.fake.count("GET", "/profiles/p1/movies"), 1); // the catalogue rows stay as they were
    QCOMPARE(home.continueWatching()->count(), 2);
}

// A heart set on another tab shows in the favourites row when the tab is shown again, without
// a restart.
void TestHomeTab::returningAfterAHeartReloadsFavourites() {
    ScreenFixture f;
    f.storeDeviceToken();
    f.fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
    f.fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
    scriptProfile(f.fake, "p1");
    f.activeProfile()->setValue("p1");
    HomeTabController home(f.container.get());
    home.setShown(true);
    home.start();
    QVERIFY(spinUntil([&] { return settled(home); }));
    QCOMPARE(home.favorites()->count(), 2);

    home.setShown(false); // the movies tab
    QJsonArray three;
    for (int i = 0; i < 3; ++i) {
        three.append(QJsonObject{{"item_type", "movie"}, {"item_ref", QString("p1-m%1").arg(i)}});
    }
    f.fake.on("GET", "/profiles/p1/favorites", FakeResponse::ok(three));
    await(f.container->syncEngineProvider()->addFavorite("p1", "movie", "p1-m2"));
    QVERIFY(spinUntil([&] { return !f.container->syncEngineProvider()->isBusy(); }));
    home.setShown(true);
    QVERIFY(spinUntil([&] { return home.favorites()->count() == 3 && settled(home); }));
}

void TestHomeTab::withoutProfileNothingLoads() {
    ScreenFixture f;
    HomeTabController home(f.container.get());
    home.start();
    QTest::qWait(50);
    QCOMPARE(home.view(), HomeTabController::NoProfile);
    QVERIFY(f.fake.requests().isEmpty());
    f.router()->go("/home");
    home.manageProfiles();
    QCOMPARE(f.router()->location(), QString("/profiles"));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestHomeTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_home_tab.moc"
