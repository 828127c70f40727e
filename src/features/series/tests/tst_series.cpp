#include "features/series/SeriesController.h"
#include "lib/core/network/ApiClient.h"

#include "lib/core/localization/Translations.h"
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

// Even rows carry a catalogue id; odd rows are not synchronised yet.
QJsonArray seriesNamed(const QString& prefix, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject record{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                           {"title", i == 4 ? QString() : QString("%1 %2").arg(prefix).arg(i)},
                           {"poster", QString("http://127.0.0.1:1/%1.jpg").arg(i)}};
        if (i % 2 == 0) {
            record.insert("id", 100 + i);
        }
        if (i == 4) {
            record.insert("year", 2011);
        }
        items.append(record);
    }
    return items;
}

QJsonObject pagination(int lastPage) {
    return QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}};
}

} // namespace

class SeriesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScreenFixture> f;
    QList<QPointer<DialogRequest>> m_dialogs;

    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        f->fake.on("GET", "/profiles/" + uuid + "/series", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(seriesNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 10),
                                    pagination(lastPage));
        });
        f->fake.on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "kids"}, {"name", "Kids"}},
                                               QJsonObject{{"external_id", "crime"}, {"name", ""}}}));
    }

    std::unique_ptr<SeriesController> startedOn(const QString& profile) {
        f->container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<SeriesController>(f->container.get());
        checkModel(controller->categories());
        connect(controller.get(), &ScreenController::dialogRequested, this,
                [this](DialogRequest* request) { m_dialogs.append(request); });
        controller->start();
        SeriesController* c = controller.get();
        if (!spinUntil([c] { return !c->series()->loading() && c->series()->count() > 0; })) {
            qWarning("the first page never came");
        }
        return controller;
    }

    int seriesQueries(const QByteArray& uuid) {
        return f->fake.count("GET", "/profiles/" + uuid + "/series");
    }

private slots:
    void init() {
        m_dialogs.clear();
        f = std::make_unique<ScreenFixture>([](ContainerOptions& options) {
            options.timings.seriesSearchDebounce = std::chrono::milliseconds(60);
        });
        scriptProfile("p1");
    }

    void cleanup() {
        f.reset();
        Translations::instance()->use(QStringLiteral("en"));
    }

    void columnsFollowTheWidth_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("339") << qreal(339) << 2;
        QTest::addRow("510") << qreal(510) << 3;
        QTest::addRow("1360") << qreal(1360) << 8;
        QTest::addRow("5000") << qreal(5000) << 8;
        QTest::addRow("100") << qreal(100) << 2;
    }
    void columnsFollowTheWidth() {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(SeriesController::columnsFor(width), columns);
    }

    // A series the service cannot open yet shows the sync-pending sheet and asks nothing;
    // one with an id opens its detail screen, even untitled.
    void openingASeries() {
        auto c = startedOn("p1");
        f->container->routerProvider()->go("/home");
        f->fake.clearRequests();
        c->openSeries(1);
        QVERIFY(spinUntil([&] { return m_dialogs.size() == 1; }));
        QCOMPARE(m_dialogs.first()->kind(), QString("seriesSyncPending"));
        QCOMPARE(m_dialogs.first()->title(), QString("p1-p1 1"));
        QVERIFY(m_dialogs.first()->text().startsWith("Full seasons and episodes for this series"));
        m_dialogs.first()->accept();
        QCOMPARE(f->fake.requests().size(), 0);
        QCOMPARE(f->container->routerProvider()->depth(), 1);

        c->openSeries(4);
        Router* router = f->container->routerProvider();
        QVERIFY(spinUntil([&] { return router->depth() == 2; }));
        QCOMPARE(router->screen(), QString("SeriesDetailScreen"));
        const QVariantMap extra = router->stack().last().extra.toMap();
        QCOMPARE(extra.value("profileUuid").toString(), QString("p1"));
        QCOMPARE(extra.value("seriesId").toLongLong(), 104);
        QCOMPARE(extra.value("title").toString(), QString());
        QCOMPARE(extra.value("poster").toString(), QString("http://127.0.0.1:1/4.jpg"));
        // What the heart needs before (or without) the detail.
        QCOMPARE(extra.value("externalId").toString(), QString("p1-p1-4"));
        QCOMPARE(extra.value("year").toLongLong(), 2011);
        QCOMPARE(m_dialogs.size(), 1);
    }

    void searchEmptiesTheGridAndNamesTheEmptyState() {
        auto c = startedOn("p1");
        QCOMPARE(c->emptyTitle(), QString("No series found"));
        QCOMPARE(c->emptyMessage(), QString("This profile has no series."));
        f->fake.on("GET", "/profiles/p1/series", FakeResponse::ok(QJsonArray{}, pagination(1)).delayed(200));
        c->search()->setText("   "); // only blanks: nothing to ask
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(f->container->apiClientProvider()); }));
        QCOMPARE(seriesQueries("p1"), 1);
        c->search()->setText("zzz");
        QVERIFY(spinUntil([&] { return c->series()->loading(); }));
        QCOMPARE(c->series()->count(), 0); // the old rows go at once
        QVERIFY(spinUntil([&] { return c->series()->loaded() && !c->series()->loading(); }));
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/series").last().queryValue("search"),
                 std::optional<QString>("zzz"));
        QCOMPARE(c->emptyTitle(), QString("No matching series"));
        QCOMPARE(c->emptyMessage(), QString("Try a different category or search term."));
    }

    // An empty library says why: nothing there, or not there yet while the import runs.
    void emptyLibrarySaysWhetherItIsStillSyncing() {
        const auto profileWith = [](const char* state) {
            return QJsonArray{QJsonObject{{"uuid", "p1"},
                                          {"name", "Home"},
                                          {"type", "m3u"},
                                          {"import", QJsonObject{{"state", state}}}}};
        };
        f->fake.on("GET", "/profiles", FakeResponse::ok(profileWith("running")));
        f->fake.on("GET", "/profiles/p1/series", FakeResponse::ok(QJsonArray{}, pagination(1)));
        f->container->activeProfileProvider()->setValue("p1");
        auto c = std::make_unique<SeriesController>(f->container.get());
        c->start();
        QVERIFY(spinUntil([&] { return c->profileSyncing(); }));
        QCOMPARE(c->emptyMessage(), QString("Series will appear here once this profile finishes syncing."));

        f->fake.on("GET", "/profiles", FakeResponse::ok(profileWith("done")));
        await(c->reload());
        QVERIFY(spinUntil([&] { return !c->profileSyncing(); }));
        QCOMPARE(c->emptyMessage(), QString("This profile has no series."));
    }

    // Enter on the words already searched asks again as a refresh: the rows stay while it runs
    // and after; new words still empty the grid at once.
    void enterOnTheSameWordsKeepsTheRows() {
        auto c = startedOn("p1");
        c->search()->setText("p1");
        QVERIFY(spinUntil(
            [&] { return seriesQueries("p1") == 2 && c->series()->loaded() && !c->series()->loading(); }));
        QCOMPARE(c->series()->count(), 10);
        QSignalSpy removed(c->series(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(c->series(), &QAbstractItemModel::modelReset);
        c->search()->submit();
        QCOMPARE(c->series()->count(), 10);
        QVERIFY(spinUntil(
            [&] { return seriesQueries("p1") == 3 && requestsSettled(f->container->apiClientProvider()); }));
        QVERIFY(spinUntil([&] { return !c->series()->loading(); }));
        QCOMPARE(c->series()->count(), 10);
        QCOMPARE(removed.size() + reset.size(), 0);
        QCOMPARE(f->fake.requests("GET", "/profiles/p1/series").last().queryValue("search"),
                 std::optional<QString>("p1"));
    }

    // The empty view reads its texts again after a change of filter and of language.
    void emptyTextsFollowTheFilterAndTheLanguage() {
        auto c = startedOn("p1");
        QSignalSpy changed(c.get(), &SeriesController::emptyTextChanged);
        c->search()->setText("zzz");
        QVERIFY(spinUntil([&] { return changed.size() == 1; }));
        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(c->emptyTitle(), QString("لا توجد مسلسلات مطابقة"));
        QCOMPARE(c->emptyMessage(), QString("جرّب فئة أخرى أو كلمة بحث مختلفة."));
    }

    void profileSwitchResetsEverythingAndDropsTheOldAnswer() {
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->categories()->categoryCount() == 2; }));
        c->selectCategoryRow(1);
        c->search()->setText("kid");
        QVERIFY(spinUntil([&] { return seriesQueries("p1") == 3 && !c->series()->loading(); }));
        scriptProfile("p2");
        f->fake.on("GET", "/profiles/p1/series",
                   FakeResponse::ok(seriesNamed("late", 3), pagination(1)).delayed(300));
        runDetached(nullptr, c->reload(), "a slow first page for p1");
        f->container->activeProfileProvider()->setValue("p2");
        QCOMPARE(c->series()->count(), 0);
        QVERIFY(!c->categories()->hasSelection());
        QCOMPARE(c->search()->text(), QString());
        QVERIFY(spinUntil([&] { return !c->series()->loading() && c->series()->count() == 10; }));
        QVERIFY(spinUntil(
            [&] { return requestsSettled(f->container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(c->series()->at(0).externalId, QString("p2-p1-0"));
        const RecordedRequest last = f->fake.requests("GET", "/profiles/p2/series").last();
        QVERIFY(!last.queryValue("search"));
        QVERIFY(!last.queryValue("category"));
    }

    void failedNextPageKeepsTheGrid() {
        scriptProfile("p1", 3);
        auto c = startedOn("p1");
        f->fake.on("GET", "/profiles/p1/series", FakeResponse::error(500, "SERVER_ERROR", "Down"));
        c->series()->fetchMore();
        QVERIFY(spinUntil([&] { return c->series()->moreFailed(); }));
        QCOMPARE(c->series()->count(), 10);
        QVERIFY(!c->series()->hasError());
    }

    void failedFirstPageShowsTheError() {
        f->fake.on("GET", "/profiles/p1/series", FakeResponse::error(502, "BAD_GATEWAY", "Upstream down"));
        f->container->activeProfileProvider()->setValue("p1");
        SeriesController c(f->container.get());
        c.start();
        QVERIFY(spinUntil([&] { return c.series()->hasError(); }));
        QCOMPARE(c.series()->count(), 0);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    SeriesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_series.moc"
