#include "features/movies/MovieSheet.h"
#include "features/movies/MoviesController.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/util/Async.h"
#include "ui/screen/DialogRequest.h"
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

QJsonArray moviesNamed(const QString& prefix, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {"title", QString("%1 %2").arg(prefix).arg(i)},
                                 {"year", 2000 + i},
                                 {"rating", 7.5},
                                 {"poster", ""}});
    }
    return items;
}

QJsonObject pagination(int lastPage) {
    return QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}};
}

} // namespace

class MoviesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScreenFixture> f;
    QList<QPointer<DialogRequest>> m_sheets;

    // A profile with 20 movies a page ("<uuid>-p<page>-<n>"), two categories, one favourite
    // movie (the first) and resume points for the second (307 s) and third (0 s).
    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        f->fake.on("GET", "/profiles/" + uuid + "/movies", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(moviesNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 20),
                                    pagination(lastPage));
        });
        f->fake.on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "drama"}, {"name", "Drama"}},
                                               QJsonObject{{"external_id", "comedy"}, {"name", "Comedy"}}}));
        const QString p = QString::fromUtf8(uuid);
        f->fake.on(
            "GET", "/profiles/" + uuid + "/favorites",
            FakeResponse::ok(QJsonArray{QJsonObject{{"item_type", "movie"}, {"item_ref", p + "-p1-0"}},
                                        QJsonObject{{"item_type", "series"}, {"item_ref", p + "-p1-1"}}}));
        f->fake.on(
            "GET", "/profiles/" + uuid + "/continue-watching",
            FakeResponse::ok(QJsonArray{
                QJsonObject{{"item_type", "movie"}, {"item_ref", p + "-p1-1"}, {"position_seconds", 307}},
                QJsonObject{{"item_type", "episode"}, {"item_ref", p + "-p1-2"}, {"position_seconds", 99}},
                QJsonObject{{"item_type", "movie"}, {"item_ref", p + "-p1-2"}, {"position_seconds", 0}}}));
    }

    std::unique_ptr<MoviesController> startedOn(const QString& profile) {
        f->container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<MoviesController>(f->container.get());
        checkModel(controller->categories());
        connect(controller.get(), &ScreenController::dialogRequested, this,
                [this](DialogRequest* request) { m_sheets.append(request); });
        controller->start();
        MoviesController* c = controller.get();
        if (!spinUntil([c] { return !c->movies()->loading() && c->movies()->count() > 0; })) {
            qWarning("the first page never came");
        }
        return controller;
    }

    int movieQueries(const QByteArray& uuid) { return f->fake.count("GET", "/profiles/" + uuid + "/movies"); }

    // Opens the sheet of `row` and returns it once shown.
    DialogRequest* sheetFor(MoviesController* c, int row) {
        const qsizetype before = m_sheets.size();
        c->openMovie(row);
        if (!spinUntil([&] { return m_sheets.size() > before; })) {
            return nullptr;
        }
        return m_sheets.last();
    }

private slots:
    void init() {
        m_sheets.clear();
        f = std::make_unique<ScreenFixture>([](ContainerOptions& options) {
            options.timings.searchDebounce = std::chrono::milliseconds(60);
        });
        f->fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"version", 1}}));
        f->fake.on("GET", "/sync", FakeResponse::ok(QJsonObject{}, QJsonObject{{"version", 1}}));
        scriptProfile("p1");
    }

    void cleanup() { f.reset(); }

    void columnsFollowTheWidth_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("400") << qreal(400) << 2;
        QTest::addRow("532") << qreal(532) << 3;
        QTest::addRow("1200") << qreal(1200) << 6;
        QTest::addRow("1388") << qreal(1388) << 8;
        QTest::addRow("3000") << qreal(3000) << 8;
        QTest::addRow("100") << qreal(100) << 2;
    }
    void columnsFollowTheWidth() {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(MoviesController::columnsFor(width), columns);
    }

    void resumeTexts() {
        QCOMPARE(movie_sheet::formatDuration(307), QString("05:07"));
        QCOMPARE(movie_sheet::formatDuration(3725), QString("1:02:05"));
        QCOMPARE(movie_sheet::formatDuration(0), QString("00:00"));
        QCOMPARE(movie_sheet::playLabel(0), QString("Play"));
        QCOMPARE(movie_sheet::playLabel(1), QString("Resume"));
    }

    void loadsMoviesFavouritesAndResumePoints() {
        auto c = startedOn("p1");
        QCOMPARE(c->movies()->count(), 20);
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        QVERIFY(!c->favorites()->contains("p1-p1-1")); // a series favourite is not a movie's
        QCOMPARE(c->movies()->data(c->movies()->index(0, 0), FavoriteRole).toBool(), true);
        QVERIFY(spinUntil([&] { return c->resumeSeconds("p1-p1-1") == 307; }));
        QCOMPARE(c->resumeSeconds("p1-p1-2"), 0); // the episode's 99 s is not the movie's
    }

    void searchIsDebouncedAndTrimmed() {
        auto c = startedOn("p1");
        f->fake.clearRequests();
        for (const char* typed : {"du", "dun", "dune"}) {
            c->search()->setText(typed);
        }
        QVERIFY(spinUntil([&] { return movieQueries("p1") == 1 && !c->movies()->loading(); }));
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/movies").first().queryValue("search"),
                 std::optional<QString>("dune"));
        c->search()->setText("dune ");
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(movieQueries("p1"), 1);
        c->search()->clear();
        QVERIFY(spinUntil([&] { return movieQueries("p1") == 2; }));
        QVERIFY(!f->fake.requests("GET", "/profiles/p1/movies").last().queryValue("search"));
        c->search()->clear();
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(movieQueries("p1"), 2);
    }

    // A category that disappears from a reloaded list keeps filtering (nothing the user chose
    // changes behind their back), and no chip shows it as chosen.
    void vanishedCategoryStillFilters() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        c->selectCategoryRow(2); // Comedy
        QVERIFY(spinUntil([&] { return !c->movies()->loading() && movieQueries("p1") == 2; }));
        c->selectCategoryRow(2); // already chosen: no request
        QVERIFY(spinUntil([&] { return requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(movieQueries("p1"), 2);
        f->fake.on("GET", "/profiles/p1/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "drama"}, {"name", "Drama"}}}));
        await(c->loadCategories("p1"));
        QCOMPARE(c->categories()->categoryCount(), 1);
        QCOMPARE(c->categories()->selectedIdText(), QString("comedy"));
        QCOMPARE(c->categories()->selectedRow(), 0);
        await(c->reloadAll());
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/movies").last().queryValue("category"),
                 std::optional<QString>("comedy"));
    }

    // After a switch, a category the new profile has stays chosen; one it lacks falls back to
    // all, and the movies shown are the new profile's, not an empty category.
    void categoryTheNewProfileLacksFallsBackToAll() {
        struct Case {
            const char* name;
            QString chosen;
            std::optional<QString> expected;
        };
        for (const Case& c : {Case{"lacked", "comedy", std::nullopt}, Case{"shared", "drama", "drama"}}) {
            auto controller = startedOn("p1");
            QVERIFY(spinUntil([&] { return controller->categories()->categoryCount() == 2; }));
            controller->selectCategory(c.chosen);
            QVERIFY(spinUntil([&] { return requestsSettled(f->container->apiClientProvider()); }));
            scriptProfile("p2");
            f->fake.on("GET", "/profiles/p2/categories",
                       FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "drama"}, {"name", "Drama"}},
                                                   QJsonObject{{"external_id", "news"}, {"name", "News"}}}));
            f->container->activeProfileProvider()->setValue("p2");
            QVERIFY2(spinUntil([&] {
                         return controller->categories()->categoryCount() == 2 &&
                                requestsSettled(f->container->apiClientProvider()) &&
                                !controller->movies()->loading();
                     }),
                     c.name);
            QVERIFY2(controller->categories()->selected() == c.expected, c.name);
            const auto last = f->fake.requests("GET", "/profiles/p2/movies").last().queryValue("category");
            QVERIFY2(last.value_or(QString()) == c.expected.value_or(QString()), c.name);
            QCOMPARE(controller->movies()->count(), 20);
            f->container->activeProfileProvider()->setValue("p1");
        }
    }

    // The old profile's movies go the moment the profile changes, a late answer for it is
    // dropped, and the search typed stays.
    void profileSwitchClearsAtOnceAndDropsLateAnswers() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil(
            [&] { return c->favorites()->contains("p1-p1-0") && c->resumeSeconds("p1-p1-1") == 307; }));
        scriptProfile("p2");
        f->fake.on("GET", "/profiles/p1/movies",
                   FakeResponse::ok(moviesNamed("late", 5), pagination(1)).delayed(400));
        c->search()->setText("x");
        QVERIFY(spinUntil([&] { return c->movies()->loading(); }));
        f->fake.on("GET", "/profiles/p2/movies", [](const RecordedRequest&) {
            return FakeResponse::ok(moviesNamed("p2-p1", 20), pagination(1)).delayed(150);
        });
        f->container->activeProfileProvider()->setValue("p2");
        QCOMPARE(c->movies()->count(), 0);
        QVERIFY(!c->favorites()->contains("p1-p1-0"));
        QCOMPARE(c->resumeSeconds("p1-p1-1"), 0);
        QVERIFY(spinUntil([&] { return !c->movies()->loading() && c->movies()->count() == 20; }));
        QVERIFY(spinUntil(
            [&] { return requestsSettled(f->container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(c->movies()->at(0).externalId, QString("p2-p1-0"));
        QCOMPARE(c->search()->text(), QString("x"));
        QCOMPARE(f->fake.requests("GET", "/profiles/p2/movies").last().queryValue("search"),
                 std::optional<QString>("x"));
    }

    void noProfileKeepsTheLoadedMoviesForItsReturn() {
        auto c = startedOn("p1");
        f->container->activeProfileProvider()->setValue(QString());
        QVERIFY(!c->hasProfile());
        f->container->activeProfileProvider()->setValue("p1");
        QCOMPARE(c->movies()->count(), 20);
        QVERIFY(spinUntil([&] { return requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(movieQueries("p1"), 1);
    }

    void sheetShowsResumeAndPlaysFromThere() {
        struct Case {
            int row;
            QString label;
            QString resumeText;
            int startAt;
        };
        for (const Case& expected :
             {Case{1, "Resume", "05:07", 307}, Case{2, "Play", "", 0}, Case{5, "Play", "", 0}}) {
            auto c = startedOn("p1");
            QVERIFY(spinUntil([&] { return c->resumeSeconds("p1-p1-1") == 307; }));
            f->container->routerProvider()->go("/home");
            DialogRequest* sheet = sheetFor(c.get(), expected.row);
            QVERIFY(sheet);
            QCOMPARE(sheet->kind(), QString("movie"));
            QCOMPARE(sheet->details().value("playLabel").toString(), expected.label);
            QCOMPARE(sheet->details().value("resumeText").toString(), expected.resumeText);
            sheet->accept();
            Router* router = f->container->routerProvider();
            QVERIFY(spinUntil([&] { return router->location() == "/player"; }));
            const PlayerArgs args = PlayerArgs::fromVariantMap(router->stack().last().extra.toMap());
            QCOMPARE(args.itemType, ItemType::Movie);
            QCOMPARE(args.itemRef, std::optional<QString>(QString("p1-p1-%1").arg(expected.row)));
            QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
            QCOMPARE(args.title, QString("p1-p1 %1").arg(expected.row));
            QCOMPARE(args.startAt.count(), expected.startAt);
            QVERIFY(args.needsStreamResolution());
        }
    }

    // A position reported while the tab is open (the player closing) is the sheet's new point at
    // once, without a pull; one reported near the end plays the movie from the start again.
    void reportedPositionIsTheSheetsNewPoint() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->resumeSeconds("p1-p1-1") == 307; }));
        SyncEngine* sync = f->container->syncEngineProvider();
        await(sync->updatePosition("p1", "movie", "p1-p1-3", 1234, 6000));
        await(sync->updatePosition("p1", "movie", "p1-p1-1", 5900, 6000));
        await(sync->updatePosition("p1", "episode", "p1-p1-4", 50, 6000));
        QCOMPARE(c->resumeSeconds("p1-p1-3"), 1234);
        QCOMPARE(c->resumeSeconds("p1-p1-1"), 0);
        QCOMPARE(c->resumeSeconds("p1-p1-4"), 0);
        DialogRequest* sheet = sheetFor(c.get(), 3);
        QVERIFY(sheet);
        QCOMPARE(sheet->details().value("playLabel").toString(), QString("Resume"));
        QCOMPARE(sheet->details().value("resumeText").toString(), QString("20:34"));
        sheet->reject();

        // Offline, a new start reads this device's points.
        f->fake.on("GET", "/profiles/p1/continue-watching", FakeResponse::error(503, "unavailable", "down"));
        auto again = startedOn("p1");
        QVERIFY(spinUntil([&] { return again->resumeSeconds("p1-p1-3") == 1234; }));
    }

    // Hearts show this device's copy first: offline, a stored favourite shows and can be
    // removed. The service's list, when it comes, keeps the marks it has not been sent yet.
    void heartsReadThisDevicesCopyFirst() {
        SyncEngine* sync = f->container->syncEngineProvider(); // no token: everything stays queued
        await(sync->addFavorite("p1", "movie", "p1-p1-4"));
        await(sync->addFavorite("p1", "channel", "p1-p1-5")); // another type's heart
        f->fake.on("GET", "/profiles/p1/favorites", FakeResponse::error(503, "DOWN", "Down."));
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-4"); }));
        QVERIFY(!c->favorites()->contains("p1-p1-5"));
        await(c->toggleFavoriteOf(c->movies()->at(4)));
        QVERIFY(!c->favorites()->contains("p1-p1-4"));

        // Back online; the service still lists the removed one and not the one added here.
        await(sync->addFavorite("p1", "movie", "p1-p1-6"));
        f->fake.on(
            "GET", "/profiles/p1/favorites",
            FakeResponse::ok(QJsonArray{QJsonObject{{"item_type", "movie"}, {"item_ref", "p1-p1-0"}},
                                        QJsonObject{{"item_type", "movie"}, {"item_ref", "p1-p1-4"}}}));
        await(c->reloadAll());
        QCOMPARE(c->favorites()->refs(), (QSet<QString>{"p1-p1-0", "p1-p1-6"}));
    }

    // Offline the change is queued and stays; a local write that fails flips the heart back,
    // on the tile and on the open sheet.
    void sheetFavouriteStaysOfflineAndRevertsWhenNotStored() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->favorites()->contains("p1-p1-0"); }));
        f->fake.stop();
        DialogRequest* sheet = sheetFor(c.get(), 0);
        QVERIFY(sheet);
        MovieSheetState* state = movie_sheet::state(sheet);
        QVERIFY(state->favorite());
        sheet->trigger("favorite");
        QVERIFY(spinUntil([&] { return !c->favorites()->contains("p1-p1-0"); }));
        // The write has ended, and the push it started too (the service is gone): nothing left
        // that could flip the mark back.
        QVERIFY(spinUntil([&] {
            return c->favorites()->writesUnderWay() == 0 && !f->container->syncEngineProvider()->isBusy();
        }));
        QVERIFY(!state->favorite());
        QVERIFY(!c->favorites()->contains("p1-p1-0"));

        f->container->databaseProvider()->close();
        QSignalSpy flips(state, &MovieSheetState::favoriteChanged);
        sheet->trigger("favorite");
        // On at once, then off again once the write has failed.
        QVERIFY(spinUntil([&] { return flips.size() == 2; }));
        QVERIFY(!state->favorite());
        QVERIFY(!c->favorites()->contains("p1-p1-0"));
        QCOMPARE(c->movies()->data(c->movies()->index(0, 0), FavoriteRole).toBool(), false);
        sheet->reject();
    }

    void sheetClosesWhenTheProfileChanges() {
        auto c = startedOn("p1");
        scriptProfile("p2");
        f->container->routerProvider()->go("/home");
        DialogRequest* sheet = sheetFor(c.get(), 1);
        QVERIFY(sheet);
        f->container->activeProfileProvider()->setValue("p2");
        QVERIFY(!sheet->isOpen());
        QCOMPARE(f->container->routerProvider()->location(), QString("/home"));
    }

    void nextPagesAppendUntilTheLast() {
        scriptProfile("p1", 2);
        auto c = startedOn("p1");
        QVERIFY(c->movies()->canFetchMore());
        c->movies()->fetchMore();
        c->movies()->fetchMore(); // one at a time
        QVERIFY(spinUntil([&] { return c->movies()->count() == 40 && !c->movies()->loadingMore(); }));
        QCOMPARE(movieQueries("p1"), 2);
        QVERIFY(!c->movies()->canFetchMore());
    }

    void failedFirstPageShowsTheError() {
        f->fake.on("GET", "/profiles/p1/movies", FakeResponse::error(502, "BAD_GATEWAY", "Upstream down"));
        f->container->activeProfileProvider()->setValue("p1");
        MoviesController c(f->container.get());
        c.start();
        QVERIFY(spinUntil([&] { return c.movies()->hasError(); }));
        QCOMPARE(c.movies()->count(), 0);
        QVERIFY(!c.movies()->errorText().isEmpty());
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    MoviesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_movies.moc"
