// The series page and the search sheet against the scripted fake service.

#include "features/series_detail/SeriesDetailController.h"
#include "features/series_detail/SeriesDetailSheetController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/sync/SyncEngine.h"

#include "ScreenFixture.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>

using namespace solvane;
using namespace solvane::test;

namespace {

// Two seasons the way solvane-server sends them: season 1 named, an episode without a
// reference, one without a title and one without a still.
QJsonObject detailAnswer() {
    const auto ep = [](const QString& id, int season, int number, const QString& title,
                       const QString& poster = {}) {
        QJsonObject e{
            {"id", id}, {"external_id", id}, {"title", title}, {"season", season}, {"episode_num", number}};
        if (!poster.isEmpty()) {
            e.insert("poster", poster);
        }
        return e;
    };
    return QJsonObject{
        {"id", 7},
        {"external_id", "30"},
        {"title", "Show"},
        {"year", "2019"},
        {"poster", "http://img/show.jpg"},
        {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"name", "The Beginning"}}}},
        {"episodes",
         QJsonObject{{"1", QJsonArray{ep("302", 1, 2, ""), ep("301", 1, 1, "Pilot", "http://img/301.jpg")}},
                     {"2", QJsonArray{ep("401", 2, 1, "Return"),
                                      QJsonObject{{"title", "Lost tape"}, {"episode_num", 2}}}}}}};
}

QVariantMap openedWith(const QVariant& seriesId = 7) {
    return QVariantMap{
        {"profileUuid", "p1"}, {"seriesId", seriesId}, {"title", "Show"}, {"poster", "http://img/show.jpg"}};
}

} // namespace

class SeriesDetailTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> f;

    void scriptService(const QJsonArray& favorites = {}, const QJsonArray& progress = {}) {
        f->fake.on("GET", "/series/7", FakeResponse::ok(detailAnswer()));
        f->fake.on("GET", "/profiles/p1/favorites", FakeResponse::ok(favorites));
        f->fake.on("GET", "/profiles/p1/continue-watching", FakeResponse::ok(progress));
    }

    std::unique_ptr<SeriesDetailController> opened(const QVariantMap& extra = openedWith()) {
        auto c = std::make_unique<SeriesDetailController>(f->container.get());
        checkModel(c->episodes());
        c->setExtra(extra);
        c->start();
        SeriesDetailController* raw = c.get();
        if (!spinUntil([raw] { return !raw->loading(); })) {
            qWarning("the detail never came");
        }
        // The favourite and the progress are read beside the detail.
        if (!spinUntil([this] { return f->settled(); })) {
            qWarning("the favourite and the progress never came");
        }
        return c;
    }

    PlayerArgs lastPush() const {
        return PlayerArgs::fromVariantMap(f->router()->stack().last().extra.toMap());
    }

private slots:
    void init() {
        f = std::make_unique<ScreenFixture>();
        f->router()->go("/home");
    }
    void cleanup() {
        f.reset();
        Translations::instance()->use(QStringLiteral("en"));
    }

    void showsSeasonsEpisodesAndSummary() {
        scriptService();
        auto c = opened();
        QVERIFY(!c->hasError());
        QCOMPARE(c->seasonLabels(), QStringList({"The Beginning", "Season 2"}));
        QCOMPARE(c->summary(), QString("2 seasons • 4 episodes"));
        QCOMPARE(c->year(), QString("2019"));
        QCOMPARE(c->externalId(), QString("30")); // the grid did not know it; the detail did
        const auto rows = c->episodes()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].numberText, QString("E1"));
        QCOMPARE(rows[0].title, QString("Pilot"));
        QCOMPARE(rows[1].title, QString("Episode 2")); // no title: the number says which
        c->selectSeason(1);
        QCOMPARE(c->selectedSeason(), 1);
        QCOMPARE(c->episodes()->rows()[1].title, QString("Lost tape"));
        c->selectSeason(5); // no such season: nothing changes
        QCOMPARE(c->selectedSeason(), 1);
    }

    // The page words its season labels, summary and episode rows when the detail arrives;
    // a change of language words them again, and back.
    void followsALanguageChange() {
        scriptService();
        auto c = opened();
        auto none = opened(openedWith(QVariant()));
        QSignalSpy state(c.get(), &SeriesDetailController::stateChanged);

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(state.size(), 1);
        QCOMPARE(c->seasonLabels(), QStringList({"The Beginning", "الموسم ٢"}));
        QCOMPARE(c->summary(), QStringLiteral("\u200Fموسمان • ٤ حلقات"));
        const auto rows = c->episodes()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].numberText, QString("الحلقة ١"));
        QCOMPARE(rows[0].title, QString("Pilot")); // the service's title stays as it is
        QCOMPARE(rows[1].title, QString("الحلقة ٢"));
        QCOMPARE(none->errorText(), QString("لا توجد تفاصيل إضافية لعرضها عن هذا المسلسل."));

        Translations::instance()->use(QStringLiteral("en"));
        QCOMPARE(c->seasonLabels(), QStringList({"The Beginning", "Season 2"}));
        QCOMPARE(c->summary(), QString("2 seasons • 4 episodes"));
        QCOMPARE(c->episodes()->rows()[1].title, QString("Episode 2"));
        QCOMPARE(none->errorText(), QString("This series has no additional details to show."));
    }

    void oneSeasonOneEpisodeSummary() {
        f->fake.on("GET", "/series/7",
                   FakeResponse::ok(
                       QJsonObject{{"episodes", QJsonArray{QJsonObject{{"id", "e"}, {"episode_num", 1}}}}}));
        auto c = opened();
        QCOMPARE(c->summary(), QString("1 season • 1 episode"));
        QCOMPARE(c->seasonCount(), 1);
    }

    void playsWithTheEpisodesArguments() {
        scriptService();
        auto c = opened();
        c->play(0);
        QVERIFY(spinUntil([&] { return f->router()->location() == "/player"; }));
        const PlayerArgs args = lastPush();
        QCOMPARE(args.title, QString("Show • Pilot"));
        QCOMPARE(args.profileUuid, std::optional<QString>("p1"));
        QCOMPARE(args.itemType, ItemType::Episode);
        QCOMPARE(args.itemRef, std::optional<QString>("301"));
        QCOMPARE(args.poster, std::optional<QString>("http://img/301.jpg"));
        QCOMPARE(args.seriesRef, std::optional<QString>("30"));
        QCOMPARE(args.season, std::optional<int>(1));
        QCOMPARE(args.episode, std::optional<int>(1));
        QCOMPARE(args.startAt.count(), 0);
        QVERIFY(args.needsStreamResolution());

        const auto second = c->playerArgsFor(1); // no title, no still
        QVERIFY(second);
        QCOMPARE(second->title, QString("Show • E2"));
        QCOMPARE(second->poster, std::optional<QString>("http://img/show.jpg"));
    }

    void episodeWithoutReferenceShowsTheMessage() {
        scriptService();
        auto c = opened();
        ScreenRecorder recorder(c.get());
        c->selectSeason(1);
        const int depth = f->router()->depth();
        c->play(1); // "Lost tape" has no reference
        QCOMPARE(recorder.messages, QStringList{"This episode has no playable source yet."});
        QCOMPARE(f->router()->depth(), depth);
    }

    void existingFavouriteOpensFilled() {
        scriptService(QJsonArray{QJsonObject{{"item_type", "movie"}, {"item_ref", "31"}},
                                 QJsonObject{{"item_type", "series"}, {"item_ref", "30"}}});
        auto c = opened();
        QVERIFY(spinUntil([&] { return c->isFavorite(); }));
        QVERIFY(c->canFavorite());

        // Another series of the same profile, not a favourite, opens empty.
        f->fake.on("GET", "/series/8", FakeResponse::ok(QJsonObject{{"external_id", "31"}}));
        auto other = opened(openedWith(8)); // its favourites have been read
        QVERIFY(!other->isFavorite());      // a movie numbered alike is not this series
    }

    void favouriteWrittenOfflineIsReadBackFromThisDevice() {
        scriptService();
        auto c = opened();
        f->fake.on("GET", "/profiles/p1/favorites", FakeResponse::error(503, "NETWORK", "Offline"));
        await(c->toggleFavoriteNow());
        QVERIFY(c->isFavorite());
        auto again = opened();
        QVERIFY(spinUntil([&] { return again->isFavorite(); }));
    }

    void offlineTapStaysOnAndFailedLocalWriteReverts() {
        scriptService();
        QVariantMap extra = openedWith();
        extra.insert("externalId", "30");
        auto c = opened(extra);
        QVERIFY(!c->isFavorite());
        f->fake.stop(); // the service is gone: the change is stored and queued
        await(c->toggleFavoriteNow());
        QVERIFY(c->isFavorite());
        const SqlResult queued =
            await(f->container->databaseProvider()->execute("SELECT \"payload\" FROM \"sync_queue\""));
        QCOMPARE(queued.rows.size(), 1);
        // The flush that the change started finds no service; let it end before the file goes.
        QVERIFY(spinUntil([&] { return !f->container->syncEngineProvider()->isBusy(); }));

        f->container->databaseProvider()->close(); // nothing can be stored any more
        QSignalSpy changes(c.get(), &SeriesDetailController::favoriteChanged);
        await(c->toggleFavoriteNow());
        QVERIFY(c->isFavorite());
        QCOMPARE(changes.size(), 2); // off at once, back on when the write failed
    }

    void episodeWithSavedProgressResumes() {
        scriptService({}, QJsonArray{QJsonObject{{"item_type", "episode"},
                                                 {"item_ref", "301"},
                                                 {"position_seconds", 95},
                                                 {"duration_seconds", 1000},
                                                 {"progress_percent", 9.5}},
                                     QJsonObject{{"item_type", "episode"},
                                                 {"item_ref", "302"},
                                                 {"position_seconds", 980},
                                                 {"duration_seconds", 1000},
                                                 {"progress_percent", 98.0}},
                                     QJsonObject{{"item_type", "movie"},
                                                 {"item_ref", "401"},
                                                 {"position_seconds", 50},
                                                 {"duration_seconds", 100},
                                                 {"progress_percent", 50.0}}});
        auto c = opened();
        QVERIFY(spinUntil([&] { return c->episodes()->rows()[0].progress > 0; }));
        QCOMPARE(c->playerArgsFor(0)->startAt.count(), 95);
        QCOMPARE(c->episodes()->rows()[0].progress, 0.095);
        QCOMPARE(c->playerArgsFor(1)->startAt.count(), 0); // finished: from the start
        c->selectSeason(1);
        QCOMPARE(c->playerArgsFor(0)->startAt.count(), 0); // a movie numbered alike
        QCOMPARE(c->episodes()->rows()[0].progress, -1.0);

        // What the player just stored on this device is newer than the service's copy.
        c->selectSeason(0);
        await(f->container->syncEngineProvider()->updatePosition("p1", "episode", "301", 400, 1000,
                                                                 QString("30"), 1, 1));
        await(c->loadProgress());
        QCOMPARE(c->playerArgsFor(0)->startAt.count(), 400);
        QCOMPARE(c->episodes()->rows()[0].progress, 0.4);
    }

    void failureShowsTheErrorAndRetryLoads() {
        scriptService();
        f->fake.on("GET", "/series/7",
                   FakeResponse::error(502, "SOURCE_UNAVAILABLE", "The panel did not answer."));
        auto c = opened();
        QVERIFY(c->hasError());
        QCOMPARE(c->errorText(), QString("The panel did not answer."));
        f->fake.on("GET", "/series/7", FakeResponse::ok(detailAnswer()));
        await(c->load());
        QVERIFY(!c->hasError());
        QCOMPARE(c->seasonCount(), 2);
    }

    void answerWithoutEpisodesIsEmpty() {
        f->fake.on("GET", "/series/7", FakeResponse::ok(QJsonObject{{"episodes", "soon"}}));
        auto c = opened();
        QVERIFY(!c->hasError());
        QCOMPARE(c->seasonCount(), 0);
        QCOMPARE(c->episodes()->count(), 0);
    }

    void closedPageDropsTheAnswer() {
        scriptService();
        f->fake.on("GET", "/series/7", FakeResponse::ok(detailAnswer()).delayed(200));
        auto c = std::make_unique<SeriesDetailController>(f->container.get());
        c->setExtra(openedWith());
        c->start();
        c.reset();
        // The answer arrives for nobody; nothing may touch the gone page.
        QVERIFY(spinUntil([this] { return f->settled(); }));
    }

    void sheetListsEpisodesAndPlays() {
        scriptService();
        auto s = std::make_unique<SeriesDetailSheetController>(f->container.get());
        checkModel(s->episodes());
        s->setDetails(openedWith());
        QVERIFY(s->loading());
        s->start();
        QVERIFY(spinUntil([&] { return !s->loading(); }));
        QVERIFY(!s->hasError());
        // Flat, sorted by season and number; the episode without a reference is dropped.
        QStringList subtitles;
        for (const auto& row : s->episodes()->rows()) {
            subtitles.append(row.episodeId + " " + row.subtitle);
        }
        QCOMPARE(subtitles, QStringList({"301 S1 · E1", "302 S1 · E2", "401 S2 · E1"}));
        QSignalSpy close(s.get(), &SeriesDetailSheetController::closeRequested);
        s->play(0);
        QCOMPARE(close.size(), 1);
        QVERIFY(spinUntil([&] { return f->router()->location() == "/player"; }));
        const PlayerArgs args = lastPush();
        QCOMPARE(args.title, QString("Show — Pilot"));
        QCOMPARE(args.itemRef, std::optional<QString>("301"));
        QCOMPARE(args.seriesRef, std::optional<QString>("30"));
        QCOMPARE(s->playerArgsFor(1)->title, QString("Show")); // empty episode title

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(s->episodes()->rows().first().subtitle, QString("الموسم ١ · الحلقة ١"));
    }

    void sheetWithoutIdOrWithAFailure() {
        auto none = std::make_unique<SeriesDetailSheetController>(f->container.get());
        none->setDetails(openedWith(QVariant()));
        none->start();
        QVERIFY(none->unavailable());
        QVERIFY(!none->loading());
        QVERIFY(spinUntil([this] { return f->settled(); }));
        QCOMPARE(f->fake.count("GET", "/series/7"), 0);

        f->fake.on("GET", "/series/7", FakeResponse::error(404, "NOT_FOUND", "This series does not exist."));
        auto failed = std::make_unique<SeriesDetailSheetController>(f->container.get());
        failed->setDetails(openedWith());
        failed->start();
        QVERIFY(spinUntil([&] { return !failed->loading(); }));
        QCOMPARE(failed->errorText(), QString("This series does not exist."));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    SeriesDetailTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_series_detail.moc"
