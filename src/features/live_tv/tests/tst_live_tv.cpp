#include "features/live_tv/LiveTvController.h"

#include "app/ObservableValue.h"
#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/database/AppDatabase.h"
#include "core/sync/SyncEngine.h"
#include "core/util/Async.h"

#include "FakeService.h"
#include "TestHelpers.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {

QJsonArray channelsNamed(const QString& prefix, int count, int from = 0) {
    QJsonArray items;
    for (int i = from; i < from + count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {"name", QString("%1 %2").arg(prefix).arg(i)},
                                 {"logo", ""}});
    }
    return items;
}

QJsonObject pagination(int lastPage) {
    return QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}};
}

} // namespace

class LiveTvTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_runs = 0;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<ServiceContainer> m_container;

    // A service with one profile "p1" holding a page of channels, two categories and one
    // favourite channel.
    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        m_fake->on("GET", "/profiles/" + uuid + "/channels", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(channelsNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 50),
                                    pagination(lastPage));
        });
        m_fake->on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "news"}, {"name", "News"}},
                                               QJsonObject{{"external_id", "sport"}, {"name", "Sport"}}}));
        m_fake->on("GET", "/profiles/" + uuid + "/favorites",
                   FakeResponse::ok(QJsonArray{
                       QJsonObject{{"item_type", "channel"}, {"item_ref", QString::fromUtf8(uuid) + "-p1-0"}},
                       QJsonObject{{"item_type", "movie"}, {"item_ref", "m1"}}}));
    }

    std::unique_ptr<LiveTvController> startedOn(const QString& profile) {
        m_container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<LiveTvController>(m_container.get());
        controller->start();
        LiveTvController* c = controller.get();
        if (!spinUntil([c] { return !c->channels()->loading() && c->channels()->count() > 0; })) {
            qWarning("the first page never came");
        }
        return controller;
    }

    int channelQueries(const QByteArray& uuid) {
        return m_fake->count("GET", "/profiles/" + uuid + "/channels");
    }

private slots:
    void init() {
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        ContainerOptions options;
        options.databasePath = m_dir.filePath(QString("run%1/solvane.sqlite").arg(++m_runs));
        options.apiBaseUrl = m_fake->baseUrl();
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.timings.searchDebounce = std::chrono::milliseconds(60);
        m_container = std::make_unique<ServiceContainer>(options);
        m_fake->on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
        m_fake->on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
        scriptProfile("p1");
    }

    void cleanup() {
        // A sync flush started by a favourite ends before the services it runs on go.
        m_fake->stop();
        if (m_container->createdServices().contains(QStringLiteral("syncEngine"))) {
            spinUntil([this] { return !m_container->syncEngineProvider()->isBusy(); });
        }
        QTest::qWait(50);
        m_container.reset();
        m_fake.reset();
    }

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
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        QVERIFY(!c->favorites()->contains("m1")); // a movie favourite is not a channel's
        const QModelIndex first = c->channels()->index(0, 0);
        QCOMPARE(c->channels()->data(first, FavoriteRole).toBool(), true);
    }

    void searchIsDebouncedAndTrimmed() {
        auto c = startedOn("p1");
        m_fake->clearRequests();
        for (const char* typed : {"n", "ne", "new", "news"}) {
            c->search()->setText(typed);
        }
        QVERIFY(spinUntil([&] { return channelQueries("p1") == 1 && !c->channels()->loading(); }));
        QCOMPARE(m_fake->requests("GET", "/profiles/p1/channels").first().queryValue("search"),
                 std::optional<QString>("news"));
        // A trailing blank leaves the trimmed query as it was: no new request.
        c->search()->setText("news ");
        QVERIFY(spinUntil([&] { return !c->search()->pending(); }));
        QTest::qWait(100);
        QCOMPARE(channelQueries("p1"), 1);
        // Clearing sends the empty query once; clearing an empty field sends nothing.
        c->search()->clear();
        QVERIFY(spinUntil([&] { return channelQueries("p1") == 2; }));
        c->search()->clear();
        QTest::qWait(100);
        QCOMPARE(channelQueries("p1"), 2);
    }

    void vanishedCategoryStillFilters() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        c->selectCategoryRow(2); // Sport
        QVERIFY(spinUntil([&] { return !c->channels()->loading() && channelQueries("p1") == 2; }));
        QCOMPARE(c->categories()->selectedRow(), 2);
        // The reloaded list no longer has "sport".
        m_fake->on("GET", "/profiles/p1/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "news"}, {"name", "News"}}}));
        await(c->reloadAll());
        QCOMPARE(c->categories()->categoryCount(), 1);
        QCOMPARE(c->categories()->selectedRow(), 0); // the drop-down shows "All Channels"
        QCOMPARE(m_fake->requests("GET", "/profiles/p1/channels").last().queryValue("category"),
                 std::optional<QString>("sport"));
    }

    // The view asks for more through the model (fetchMore) when it reaches the last row.
    void pagingAppendsAndStopsAtTheLastPage() {
        scriptProfile("p1", 2);
        auto c = startedOn("p1");
        QSignalSpy inserted(c->channels(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(c->channels(), &QAbstractItemModel::modelReset);
        QCOMPARE(channelQueries("p1"), 1); // nothing more until asked
        QVERIFY(c->channels()->canFetchMore());
        c->channels()->fetchMore();
        QVERIFY(spinUntil([&] { return c->channels()->count() == 100 && !c->channels()->loadingMore(); }));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!c->channels()->canFetchMore()); // page 2 of 2: no further query
        c->channels()->fetchMore();
        QTest::qWait(50);
        QCOMPARE(channelQueries("p1"), 2);
    }

    // A search whose first page fails shows the error, not the channels of the old query,
    // and pages on from nothing.
    void failedSearchShowsTheErrorNotOldChannels() {
        scriptProfile("p1", 3);
        auto c = startedOn("p1");
        m_fake->on("GET", "/profiles/p1/channels",
                   FakeResponse::error(500, "SERVER_ERROR", "Down for a moment"));
        c->search()->setText("news");
        QVERIFY(spinUntil([&] { return c->channels()->hasError(); }));
        QCOMPARE(c->channels()->count(), 0);
        QVERIFY(!c->channels()->canFetchMore());
    }

    void lateAnswerForAnotherProfileIsDropped() {
        auto c = startedOn("p1");
        scriptProfile("p2");
        m_fake->on("GET", "/profiles/p1/channels",
                   FakeResponse::ok(channelsNamed("late", 5), pagination(1)).delayed(400));
        runDetached(nullptr, c->loadFirstPage(), "a slow first page for p1");
        QTest::qWait(50);
        m_container->activeProfileProvider()->setValue("p2");
        QVERIFY(spinUntil([&] { return !c->channels()->loading() && c->channels()->count() == 50; }));
        QTest::qWait(600); // p1's answer has arrived by now
        QCOMPARE(c->profile(), QString("p2"));
        QCOMPARE(c->channels()->at(0).externalId, QString("p2-p1-0"));
    }

    void favouriteChangesOfflineStayAndFailedWritesRevert() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        m_fake->stop(); // offline: the sync engine keeps the change queued
        await(c->toggleFavoriteAt(0));
        QVERIFY(!c->favorites()->contains("p1-p1-0"));
        QCOMPARE(c->channels()->data(c->channels()->index(0, 0), FavoriteRole).toBool(), false);

        // A local write that fails puts the mark back.
        m_container->databaseProvider()->close();
        await(c->toggleFavoriteAt(1));
        QVERIFY(!c->favorites()->contains("p1-p1-1"));
    }

    void playOpensThePlayerWithTheChannel() {
        auto c = startedOn("p1");
        m_container->routerProvider()->go("/home");
        c->play(3);
        Router* router = m_container->routerProvider();
        QCOMPARE(router->location(), QString("/player"));
        const QVariantMap args = router->stack().last().extra.toMap();
        QCOMPARE(args.value("itemType").toString(), QString("channel"));
        QCOMPARE(args.value("itemRef").toString(), QString("p1-p1-3"));
        QCOMPARE(args.value("profileUuid").toString(), QString("p1"));
        QCOMPARE(args.value("startAt").toInt(), 0);
        QVERIFY(!args.contains("streamUrl"));
        // The loaded rows go along, so the player can switch channels in place.
        const QVariantList channels = args.value("channels").toList();
        QCOMPARE(channels.size(), c->channels()->count());
        QCOMPARE(args.value("channelIndex").toInt(), 3);
        const QVariantMap played = channels.at(3).toMap();
        QCOMPARE(played.value("ref").toString(), QString("p1-p1-3"));
        QCOMPARE(played.value("name").toString(), QString("p1-p1 3"));
        QVERIFY(!played.contains("logo")); // the service gave an empty one
        for (const QVariant& row : channels) {
            QCOMPARE(row.toMap().keys(), QStringList({"name", "ref"})); // plain values only
        }
    }

    void withoutProfileNothingLoads() {
        auto controller = std::make_unique<LiveTvController>(m_container.get());
        controller->start();
        QTest::qWait(50);
        QVERIFY(!controller->hasProfile());
        QCOMPARE(m_fake->requests().size(), 0);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    LiveTvTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_live_tv.moc"
