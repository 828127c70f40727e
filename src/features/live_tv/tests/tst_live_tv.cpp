/*
 * Drives LiveTvController, and in one test a bare NowNextBook, against a scripted fake HTTP
 * service and a clock the tests set by hand. For each test init() builds a fresh fixture with a
 * profile "p1" and its guide; a test then calls startedOn(), changes the clock, the profile, the
 * search or the scripted answers, and checks both what the models show and which requests went
 * out. Scripting a route again replaces its earlier answer, so the order of scripting and starting
 * matters. Results arrive through the event loop, so checks wait with spinUntil() or await(). To
 * show that nothing more was sent, a test first lets requests settle and then counts them.
 */
#include "features/live_tv/LiveTvController.h"
#include "features/live_tv/NowNextBook.h"
#include "lib/core/network/ApiClient.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include "FakeService.h"
#include "ScreenFixture.h"
#include "TestHelpers.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {

// Numbers run from `from` to `from + count - 1` and appear in both id and name:
// channelsNamed("late", 5) gives "late-0" to "late-4", named "late 0" to "late 4".
QJsonArray channelsNamed(const QString& prefix, int count, int from = 0) {
    QJsonArray items;
    for (int i = from; i < from + count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {"name", QString("%1 %2").arg(prefix).arg(i)},
                                 {"logo", ""}});
    }
    return items;
}

// All times lie on one fixed UTC day, so the ISO strings sent as guide times and the test's clock
// compare alike in any local time zone.
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2027, 1, 3), QTime(hour, minute), Qt::UTC);
}

// A half-hour programme starting at `start`, titled "<prefix> HH:MM".
QJsonObject halfHour(const QString& prefix, const QDateTime& start) {
    const QDateTime end = start.addSecs(30 * 60);
    return QJsonObject{{"title", prefix + start.toString(" HH:mm")},
                       {"description", "About " + prefix},
                       {"start", start.toString(Qt::ISODate)},
                       {"end", end.toString(Qt::ISODate)}};
}

// Passed as the second argument of FakeResponse::ok, beside the data. The last page number decides
// whether the channel model will fetch more.
QJsonObject pagination(int lastPage) {
    return QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}};
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and does so
// for each row of a matching _data function.
class LiveTvTest : public QObject {
    Q_OBJECT

private:
    // The fixture's clock reads this member through a lambda, so assigning it moves the
    // controller's time at once. 06:10 is ten minutes into the 06:00 to 06:30 programme.
    QDateTime m_now = at(6, 10);
    // Holds the fake service and the service container. It is replaced before each test, so
    // scripts and recorded requests do not leak from one test into the next.
    std::unique_ptr<ScreenFixture> f;

    // A service with one profile "p1" holding a page of channels, two categories and one
    // favourite channel.
    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        // The id carries profile, page and position, so a check can tell where a row came from:
        // "p1-p2-0" is the first channel of p1's second page. A request without a page number
        // counts as page 1. Every page has 50 rows, and search or category are ignored here; tests
        // read those from the recorded request instead.
        f->fake.on("GET", "/profiles/" + uuid + "/channels", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(channelsNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 50),
                                    pagination(lastPage));
        });
        f->fake.on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "news"}, {"name", "News"}},
                                               QJsonObject{{"external_id", "sport"}, {"name", "Sport"}}}));
        // Marks the first channel of page 1, and adds a movie so that a test can see other item
        // types being left out.
        f->fake.on("GET", "/profiles/" + uuid + "/favorites",
                   FakeResponse::ok(QJsonArray{
                       QJsonObject{{"item_type", "channel"}, {"item_ref", QString::fromUtf8(uuid) + "-p1-0"}},
                       QJsonObject{{"item_type", "movie"}, {"item_ref", "m1"}}}));
    }

    // Every channel but the second of each page shows half-hour programmes titled
    // "<prefix> HH:MM" around the test's clock; the second has no guide.
    void scriptGuide(const QByteArray& uuid, const QString& prefix, int delayMs = 0) {
        // The answer is built when the request arrives, from the clock at that moment. Asked at
        // 06:10 it gives 06:00 and 06:30; asked again at 06:31 it gives 06:30 and 07:00.
        f->fake.on(
            "GET", "/profiles/" + uuid + "/epg/now-next", [this, prefix, delayMs](const RecordedRequest& r) {
                QDateTime slot = m_now;
                // Integer division rounds the minute down to the half hour: 10 / 30 * 30 is 0, and
                // 31 / 30 * 30 is 30.
                slot.setTime(QTime(slot.time().hour(), slot.time().minute() / 30 * 30));
                QJsonArray data;
                for (const QString& ref : r.queryList("channels")) {
                    // Matches just one channel in a page of 50: "p1-p1-1" ends in "-1", while
                    // "p1-p1-11" and "p1-p1-21" do not.
                    const bool none = ref.endsWith("-1");
                    data.append(
                        QJsonObject{{"channel", ref},
                                    {"now", none ? QJsonValue() : halfHour(prefix, slot)},
                                    {"next", none ? QJsonValue() : halfHour(prefix, slot.addSecs(30 * 60))}});
                }
                return FakeResponse::ok(data).delayed(delayMs);
            });
    }

    // Counts requests, not channels: one request for a page of 50 channels adds one.
    int nowNextQueries(const QByteArray& uuid) {
        return f->fake.count("GET", "/profiles/" + uuid + "/epg/now-next");
    }

    // Reads through the model's data(), as a view would, so the guide's roles are tested where the
    // tiles get them.
    static QVariant rowValue(LiveTvController* c, int row, int role) {
        return c->channels()->data(c->channels()->index(row, 0), role);
    }

    // The profile is set before the controller is built, so start() already finds one. Only the
    // first page of channels is awaited; tests that need categories, favourites or the guide must
    // wait for those themselves. On a timeout this only warns, and the test's own checks then
    // fail.
    std::unique_ptr<LiveTvController> startedOn(const QString& profile) {
        f->container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<LiveTvController>(f->container.get());
        checkModel(controller->categories());
        controller->start();
        LiveTvController* c = controller.get();
        // Both conditions are needed: a model that has not begun to load is not loading either,
        // but it has no rows yet.
        if (!spinUntil([c] { return !c->channels()->loading() && c->channels()->count() > 0; })) {
            qWarning("the first page never came");
        }
        return controller;
    }

    // Counts first pages, further pages, searches and category changes alike, since they share one
    // path.
    int channelQueries(const QByteArray& uuid) {
        return f->fake.count("GET", "/profiles/" + uuid + "/channels");
    }

private slots:
    void init() {
        m_now = at(6, 10);
        // Short intervals keep the waits brief: typing settles after 60 ms, and a change of m_now
        // shows up within a few guide ticks of 20 ms.
        f = std::make_unique<ScreenFixture>([this](ContainerOptions& options) {
            options.timings.searchDebounce = std::chrono::milliseconds(60);
            options.timings.guideTick = std::chrono::milliseconds(20);
            options.clock = [this] { return m_now; };
        });
        // Changing a favourite can start a sync, so both directions get an answer. Without these
        // two the sync would meet an unscripted route.
        f->fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
        f->fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
        scriptProfile("p1");
        scriptGuide("p1", "p1");
    }

    // The controllers are locals of the tests and are already destroyed here, so what remains is
    // work the services themselves still have in hand.
    void cleanup() {
        // What was still asked fails once the service stops; the fixture then lets a sync
        // flush started by a favourite end before the services it runs on go.
        f->fake.stop();
        QVERIFY(spinUntil([&] { return f->settled(); }));
        f.reset();
    }

    // The rows sit on the edges. 719 and 720 differ only in `wide`; 880 and 1760 give 2 and 4
    // columns, which is 440 for each; 4000 still gives 4, so the count has an upper limit.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("wide");
        QTest::newRow("719") << 719.0 << 1 << false;
        QTest::newRow("720") << 720.0 << 1 << true;
        QTest::newRow("880") << 880.0 << 2 << true;
        QTest::newRow("1760") << 1760.0 << 4 << true;
        QTest::newRow("4000") << 4000.0 << 4 << true;
        QTest::newRow("430") << 430.0 << 1 << false;
    }
    // Both functions are static, so no controller is needed.
    void columnsFollowTheWidth() {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(bool, wide);
        QCOMPARE(LiveTvController::columnsFor(width), columns);
        QCOMPARE(LiveTvController::isWide(width), wide);
    }

    void loadsChannelsCategoriesAndFavourites() {
        auto c = startedOn("p1");
        QCOMPARE(c->channels()->count(), 50);
        // Categories and favourites come in requests of their own and may land after the channels,
        // hence the separate waits. The count of 2 leaves out the "All Channels" row.
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        QVERIFY(!c->favorites()->contains("m1")); // a movie favourite is not a channel's
        const QModelIndex first = c->channels()->index(0, 0);
        QCOMPARE(c->channels()->data(first, FavoriteRole).toBool(), true);
    }

    // Four texts set without returning to the event loop fall within one 60 ms debounce, so a
    // single request goes out, carrying the last text.
    void searchIsDebouncedAndTrimmed() {
        auto c = startedOn("p1");
        f->fake.clearRequests();
        for (const char* typed : {"n", "ne", "new", "news"}) {
            c->search()->setText(typed);
        }
        QVERIFY(spinUntil([&] { return channelQueries("p1") == 1 && !c->channels()->loading(); }));
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/channels").first().queryValue("search"),
                 std::optional<QString>("news"));
        // A trailing blank leaves the trimmed query as it was: no new request.
        c->search()->setText("news ");
        // An absent request cannot be waited for. Once the debounce has run out and nothing is in
        // flight, a second query would already have been counted.
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(channelQueries("p1"), 1);
        // Clearing sends the empty query once; clearing an empty field sends nothing.
        c->search()->clear();
        QVERIFY(spinUntil([&] { return channelQueries("p1") == 2; }));
        c->search()->clear();
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(channelQueries("p1"), 2);
    }

    // Row 0 is "All Channels", so row 2 is the second category. The filter is kept by id and not
    // by row: after "sport" leaves the list the selection falls back to row 0, yet the channels
    // are still asked for with category=sport.
    void vanishedCategoryStillFilters() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        c->selectCategoryRow(2); // Sport
        QVERIFY(spinUntil([&] { return !c->channels()->loading() && channelQueries("p1") == 2; }));
        QCOMPARE(c->categories()->selectedRow(), 2);
        // The reloaded list no longer has "sport".
        f->fake.on("GET", "/profiles/p1/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "news"}, {"name", "News"}}}));
        // Awaiting the whole reload makes sure that the list is the new one and that the last
        // recorded channel query is the reload's own.
        await(c->reloadAll());
        QCOMPARE(c->categories()->categoryCount(), 1);
        QCOMPARE(c->categories()->selectedRow(), 0); // the drop-down shows "All Channels"
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/channels").last().queryValue("category"),
                 std::optional<QString>("sport"));
    }

    // The view asks for more through the model (fetchMore) when it reaches the last row.
    void pagingAppendsAndStopsAtTheLastPage() {
        // Must come before startedOn(), because the first answer already carries the last page
        // number.
        scriptProfile("p1", 2);
        auto c = startedOn("p1");
        // Attached after the first page, so the spies see only what fetchMore() does. One
        // insertion without a reset means that the rows already shown stay in place; a reset would
        // make a view drop its position.
        QSignalSpy inserted(c->channels(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(c->channels(), &QAbstractItemModel::modelReset);
        QCOMPARE(channelQueries("p1"), 1); // nothing more until asked
        QVERIFY(c->channels()->canFetchMore());
        c->channels()->fetchMore();
        QVERIFY(spinUntil([&] { return c->channels()->count() == 100 && !c->channels()->loadingMore(); }));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!c->channels()->canFetchMore()); // page 2 of 2: no further query
        // Called although canFetchMore() is false: the model itself has to refuse, whatever the
        // view does. The two queries counted below are pages 1 and 2.
        c->channels()->fetchMore();
        QVERIFY(spinUntil([&] { return requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(channelQueries("p1"), 2);
    }

    // A search whose first page fails shows the error, not the channels of the old query,
    // and pages on from nothing.
    void failedSearchShowsTheErrorNotOldChannels() {
        // With three pages the old query still had more to fetch, so canFetchMore() turning false
        // shows that its page count went away along with its rows.
        scriptProfile("p1", 3);
        auto c = startedOn("p1");
        f->fake.on("GET", "/profiles/p1/channels",
                   FakeResponse::error(500, "SERVER_ERROR", "Down for a moment"));
        c->search()->setText("news");
        QVERIFY(spinUntil([&] { return c->channels()->hasError(); }));
        QCOMPARE(c->channels()->count(), 0);
        QVERIFY(!c->channels()->canFetchMore());
    }

    // The late answer has 5 rows named "late" and the new profile has 50, so a mix-up would show
    // in both the count and the first id.
    void lateAnswerForAnotherProfileIsDropped() {
        auto c = startedOn("p1");
        scriptProfile("p2");
        f->fake.on("GET", "/profiles/p1/channels",
                   FakeResponse::ok(channelsNamed("late", 5), pagination(1)).delayed(400));
        const int asked = channelQueries("p1");
        runDetached(nullptr, c->loadFirstPage(), "a slow first page for p1");
        // Switching earlier could keep the p1 request from being sent, and then there would be no
        // late answer to drop.
        QVERIFY(spinUntil([&] { return channelQueries("p1") > asked; })); // out before the switch
        f->container->activeProfileProvider()->setValue("p2");
        QVERIFY(spinUntil([&] { return !c->channels()->loading() && c->channels()->count() == 50; }));
        // The first check can pass while p1's delayed answer is still on its way. Only after it
        // has arrived do the checks below prove that it changed nothing.
        QVERIFY(spinUntil(
            [&] { return requestsSettled(f->container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(c->profile(), QString("p2"));
        QCOMPARE(c->channels()->at(0).externalId, QString("p2-p1-0"));
    }

    // Two kinds of failure with opposite results. Without the service the change is stored locally
    // and stays; when the local store itself cannot be written, the mark returns to what it was.
    void favouriteChangesOfflineStayAndFailedWritesRevert() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        f->fake.stop(); // offline: the sync engine keeps the change queued
        await(c->toggleFavoriteAt(0));
        QVERIFY(!c->favorites()->contains("p1-p1-0"));
        QCOMPARE(c->channels()->data(c->channels()->index(0, 0), FavoriteRole).toBool(), false);

        // A local write that fails puts the mark back.
        f->container->databaseProvider()->close();
        // Row 1 was not a favourite, so putting the mark back means that it is absent again. Row 0
        // would not do, since the first half has already changed it.
        await(c->toggleFavoriteAt(1));
        QVERIFY(!c->favorites()->contains("p1-p1-1"));
    }

    void playOpensThePlayerWithTheChannel() {
        auto c = startedOn("p1");
        // Gives the router a known location first, so that "/player" below can only come from
        // play().
        f->container->routerProvider()->go("/home");
        c->play(3);
        Router* router = f->container->routerProvider();
        QCOMPARE(router->location(), QString("/player"));
        // The arguments travel as a map in the extra data of the top route entry and are turned
        // back into PlayerArgs, which tests both directions of that conversion.
        const PlayerArgs args = PlayerArgs::fromVariantMap(router->stack().last().extra.toMap());
        QCOMPARE(args.itemType, ItemType::Channel);
        QCOMPARE(args.itemRef, std::optional<QString>("p1-p1-3"));
        QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
        QCOMPARE(args.startAt.count(), 0);
        QVERIFY(args.needsStreamResolution());
        // The loaded rows go along, so the player can switch channels in place.
        QCOMPARE(args.channels.size(), c->channels()->count());
        QCOMPARE(args.channelIndex, 3);
        // The service gave an empty logo.
        QCOMPARE(args.channels.at(3), (PlayerChannel{"p1-p1-3", "p1-p1 3", QString()}));
    }

    // One request per page of channels; the tiles then move with the clock alone, and a
    // programme that ends gives way to the next at once while its channels are asked again.
    void nowAndNextFollowTheClock() {
        // Follows one set of answers through 06:10, 06:20 and 06:31. Only the last step passes the
        // end of a programme, so only that step may cause a second request.
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return rowValue(c.get(), 0, NowNextBook::NowTitleRole) == "p1 06:00"; }));
        QCOMPARE(nowNextQueries("p1"), 1);
        const QStringList asked =
            f->fake.requests("GET", "/profiles/p1/epg/now-next").first().queryList("channels");
        QCOMPARE(asked.size(), 50);
        QCOMPARE(asked.first(), QString("p1-p1-0"));
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NextTitleRole).toString(), QString("p1 06:30"));
        // At 06:10, 10 of the 30 minutes have passed.
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowProgressRole).toDouble(), 1.0 / 3.0);
        // A channel without a guide shows nothing: no title, no bar.
        QCOMPARE(rowValue(c.get(), 1, NowNextBook::HasNowRole).toBool(), false);
        // -1 stands for no bar, which keeps it apart from 0, a programme that has just begun.
        QCOMPARE(rowValue(c.get(), 1, NowNextBook::NowProgressRole).toDouble(), -1.0);
        QCOMPARE(rowValue(c.get(), 1, NowNextBook::NextTitleRole).toString(), QString());

        m_now = at(6, 20);
        // The old value is about 0.33 and the new one about 0.67, so passing 0.6 shows that a tick
        // has read the new clock. The request count stays at 1, as the stored times are enough.
        QVERIFY(
            spinUntil([&] { return rowValue(c.get(), 0, NowNextBook::NowProgressRole).toDouble() > 0.6; }));
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowProgressRole).toDouble(), 2.0 / 3.0);
        QCOMPARE(nowNextQueries("p1"), 1);

        // What row 0 shows, each time the model says it changed.
        QList<QPair<QString, QString>> shown;
        // Progress changes are also announced through dataChanged, so a pair equal to the last one
        // is skipped. What remains is the sequence of titles row 0 went through.
        connect(c->channels(), &QAbstractItemModel::dataChanged, c.get(), [&](const QModelIndex& from) {
            if (from.row() != 0) {
                return;
            }
            const QPair<QString, QString> now{rowValue(c.get(), 0, NowNextBook::NowTitleRole).toString(),
                                              rowValue(c.get(), 0, NowNextBook::NextTitleRole).toString()};
            if (shown.isEmpty() || shown.last() != now) {
                shown.append(now);
            }
        });
        m_now = at(6, 31);
        QVERIFY(spinUntil([&] { return nowNextQueries("p1") == 2 && !c->nowNext()->isAsking("p1-p1-0"); }));
        QVERIFY(spinUntil([&] { return rowValue(c.get(), 0, NowNextBook::NextTitleRole) == "p1 07:00"; }));
        // First the stored next programme moves up and leaves the next title empty; then the
        // second answer fills that in. A blank tile between the two would add an entry and fail
        // the comparison.
        const QList<QPair<QString, QString>> expected{{"p1 06:30", ""}, {"p1 06:30", "p1 07:00"}};
        QCOMPARE(shown, expected);
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowProgressRole).toDouble(), 1.0 / 30.0);
        // Only the channels whose programme ended are asked again.
        const QStringList again =
            f->fake.requests("GET", "/profiles/p1/epg/now-next").last().queryList("channels");
        // 50 channels less the one without a guide, which had no programme that could end.
        QCOMPARE(again.size(), 49);
        QVERIFY(!again.contains("p1-p1-1"));
        QCOMPARE(c->channels()->count(), 50);
    }

    // The guide is an extra: when it fails, the channels, their paging and their states are
    // as without it.
    void failedGuideLeavesTheChannelsAlone() {
        // Two pages are needed, so that paging can be tested after the guide has failed for the
        // first.
        scriptProfile("p1", 2);
        f->fake.on("GET", "/profiles/p1/epg/now-next",
                   FakeResponse::error(502, "BAD_GATEWAY", "Guide is down"));
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return nowNextQueries("p1") == 1 && !c->nowNext()->isAsking("p1-p1-0"); }));
        QCOMPARE(c->channels()->count(), 50);
        QVERIFY(!c->channels()->hasError());
        QVERIFY(c->channels()->loaded());
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::HasNowRole).toBool(), false);
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowTitleRole).toString(), QString());

        // The next page is asked its own programmes, once, and the guide answers again.
        scriptGuide("p1", "p1");
        // Page 1 is not asked again although its guide failed: the one new request names the 50
        // channels of page 2 only.
        c->channels()->fetchMore();
        QVERIFY(spinUntil([&] { return c->channels()->count() == 100 && nowNextQueries("p1") == 2; }));
        const QStringList asked =
            f->fake.requests("GET", "/profiles/p1/epg/now-next").last().queryList("channels");
        QCOMPARE(asked.size(), 50);
        QCOMPARE(asked.first(), QString("p1-p2-0"));
        // Row 50 is the first row of page 2, because page 1 fills rows 0 to 49.
        QVERIFY(spinUntil([&] { return rowValue(c.get(), 50, NowNextBook::NowTitleRole) == "p1 06:00"; }));
        QVERIFY(!c->channels()->hasError());
        QCOMPARE(c->channels()->at(0).externalId, QString("p1-p1-0"));
    }

    // The clock stands still, so nothing would be asked on its own account. The new prefix tells
    // the second answer from the first, as both describe the same half hour.
    void pullToRefreshAsksTheGuideAgain() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return rowValue(c.get(), 0, NowNextBook::NowTitleRole) == "p1 06:00"; }));
        scriptGuide("p1", "fresh");
        await(c->reloadAll());
        QCOMPARE(nowNextQueries("p1"), 2);
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/epg/now-next").last().queryList("channels").size(),
                 50);
        // Checked without a further wait: reloadAll() ends only after the guide's answer is in the
        // rows.
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowTitleRole).toString(), QString("fresh 06:00"));
    }

    // The same switch as for channels, but here it is p1's guide answer that comes 400 ms late. It
    // must not change p2's titles, nor leave an entry for a p1 channel behind.
    void lateGuideForAnotherProfileIsDropped() {
        scriptGuide("p1", "late", 400);
        scriptProfile("p2");
        scriptGuide("p2", "p2");
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return nowNextQueries("p1") == 1; }));
        f->container->activeProfileProvider()->setValue("p2");
        QVERIFY(spinUntil([&] { return rowValue(c.get(), 0, NowNextBook::NowTitleRole) == "p2 06:00"; }));
        QVERIFY(spinUntil(
            [&] { return requestsSettled(f->container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(c->channels()->at(0).externalId, QString("p2-p1-0"));
        QCOMPARE(rowValue(c.get(), 0, NowNextBook::NowTitleRole).toString(), QString("p2 06:00"));
        QVERIFY(!c->nowNext()->entry("p1-p1-0"));
    }

    // What a channel shows for an answer read at 06:10, then after the clock moves to 06:40,
    // and whether that move asks the channel again.
    void nowAndNextRollOver_data() {
        // Titles are the start times with an unpadded hour, such as "6:00". `shownFirst` and
        // `shownLater` each hold the title on now and the title after it, empty when there is
        // none.
        QTest::addColumn<QJsonValue>("now");
        QTest::addColumn<QJsonValue>("next");
        QTest::addColumn<QStringList>("shownFirst");
        QTest::addColumn<QStringList>("shownLater");
        QTest::addColumn<bool>("askedAgain");
        const auto slot = [](int h1, int m1, int h2, int m2) {
            return QJsonValue(QJsonObject{{"title", QString("%1:%2").arg(h1).arg(m1, 2, 10, QChar('0'))},
                                          {"start", at(h1, m1).toString(Qt::ISODate)},
                                          {"end", at(h2, m2).toString(Qt::ISODate)}});
        };
        const QJsonValue none(QJsonValue::Null);
        // At 06:40 the first programme is over and the second is on. What follows it is unknown,
        // so the channel is asked again.
        QTest::newRow("now ends, next follows")
            << slot(6, 0, 6, 30) << slot(6, 30, 7, 0) << QStringList{"6:00", "6:30"}
            << QStringList{"6:30", ""} << true;
        QTest::newRow("still on") << slot(6, 0, 7, 0) << slot(7, 0, 8, 0) << QStringList{"6:00", "7:00"}
                                  << QStringList{"6:00", "7:00"} << false;
        // Nothing is on at 06:10. The start of the known next programme at 06:30 uses it up, which
        // leads to a new request just as an ending does.
        QTest::newRow("a gap, then next starts")
            << none << slot(6, 30, 7, 0) << QStringList{"", "6:30"} << QStringList{"6:30", ""} << true;
        // Both ended by 06:05, before the answer was read at 06:10, so neither is shown. Such an
        // answer does not make the tick ask again, which would otherwise repeat on each tick.
        QTest::newRow("already over when read")
            << slot(5, 0, 6, 0) << slot(6, 0, 6, 5) << QStringList{"", ""} << QStringList{"", ""} << false;
        QTest::newRow("nothing known") << none << none << QStringList{"", ""} << QStringList{"", ""} << false;
    }
    void nowAndNextRollOver() {
        QFETCH(QJsonValue, now);
        QFETCH(QJsonValue, next);
        QFETCH(QStringList, shownFirst);
        QFETCH(QStringList, shownLater);
        QFETCH(bool, askedAgain);
        // Replaces the guide from init() with the row's fixed answer, which does not follow the
        // clock. The second request, if there is one, gets the same answer.
        f->fake.on("GET", "/profiles/p1/epg/now-next", [now, next](const RecordedRequest& r) {
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(QJsonObject{{"channel", ref}, {"now", now}, {"next", next}});
            }
            return FakeResponse::ok(data);
        });
        // The book is used without a controller, so the test itself loads the channel and calls
        // tick().
        NowNextBook book(
            f->container->contentRepositoryProvider(), [this] { return m_now; }, std::chrono::hours(1));
        const auto shown = [&] {
            return QStringList{book.value("c", NowNextBook::NowTitleRole).toString(),
                               book.value("c", NowNextBook::NextTitleRole).toString()};
        };
        await(book.load("p1", {"c"}));
        QCOMPARE(shown(), shownFirst);
        QCOMPARE(book.value("c", NowNextBook::HasNowRole).toBool(), !shownFirst.first().isEmpty());
        m_now = at(6, 40);
        book.tick();
        // Compared straight after tick(), before the event loop can bring a second answer. These
        // are therefore the titles the book works out from what it already holds.
        QCOMPARE(shown(), shownLater);
        QVERIFY(spinUntil([&] { return !book.isAsking("c"); }));
        QCOMPARE(nowNextQueries("p1"), askedAgain ? 2 : 1);
    }

    // The route gets the category's id, "sport", and not its name or row. The categories must have
    // arrived before row 2 can be chosen.
    void guideButtonOpensTheGuideInTheCategory() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        c->selectCategoryRow(2);
        c->openGuide();
        Router* router = f->container->routerProvider();
        QCOMPARE(router->location(), QString("/guide"));
        QCOMPARE(router->stack().last().extra.toMap().value("category").toString(), QString("sport"));
    }

    // Does not use startedOn(), which would set a profile. There is no event to wait for when
    // nothing should happen, so a fixed 50 ms gives a stray request time to appear.
    void withoutProfileNothingLoads() {
        auto controller = std::make_unique<LiveTvController>(f->container.get());
        controller->start();
        QTest::qWait(50);
        QVERIFY(!controller->hasProfile());
        QCOMPARE(f->fake.requests().size(), 0);
    }
};

// qExec returns the number of failed tests, so the process exits with 0 only when all of them
// pass.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    LiveTvTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_live_tv.moc"
