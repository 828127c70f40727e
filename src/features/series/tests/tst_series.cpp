#include "features/series/SeriesController.h"
#include "lib/core/network/ApiClient.h"

#include "lib/core/localization/Translations.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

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
    QTemporaryDir m_dir;
    int m_runs = 0;
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<ServiceContainer> m_container;
    QList<QPointer<DialogRequest>> m_dialogs;

    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        m_fake->on("GET", "/profiles/" + uuid + "/series", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(seriesNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 10),
                                    pagination(lastPage));
        });
        m_fake->on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "kids"}, {"name", "Kids"}},
                                               QJsonObject{{"external_id", "crime"}, {"name", ""}}}));
    }

    std::unique_ptr<SeriesController> startedOn(const QString& profile) {
        m_container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<SeriesController>(m_container.get());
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
        return m_fake->count("GET", "/profiles/" + uuid + "/series");
    }

private slots:
    void init() {
        m_dialogs.clear();
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        ContainerOptions options;
        options.databasePath = m_dir.filePath(QString("run%1/solvane.sqlite").arg(++m_runs));
        options.apiBaseUrl = m_fake->baseUrl();
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.timings.seriesSearchDebounce = std::chrono::milliseconds(60);
        m_container = std::make_unique<ServiceContainer>(options);
        scriptProfile("p1");
    }

    void cleanup() {
        m_container.reset();
        m_fake.reset();
        Translations::instance()->use(QStringLiteral("en"));
    }

    void columnsFollowTheWidth() {
        const QList<QPair<qreal, int>> widths{{339, 2}, {510, 3}, {1360, 8}, {5000, 8}, {100, 2}};
        for (const auto& [width, columns] : widths) {
            QCOMPARE(SeriesController::columnsFor(width), columns);
        }
    }

    // A series the service cannot open yet shows the sync-pending sheet and asks nothing;
    // one with an id opens its detail screen, even untitled.
    void openingASeries() {
        auto c = startedOn("p1");
        m_container->routerProvider()->go("/home");
        m_fake->clearRequests();
        c->openSeries(1);
        QVERIFY(spinUntil([&] { return m_dialogs.size() == 1; }));
        QCOMPARE(m_dialogs.first()->kind(), QString("seriesSyncPending"));
        QCOMPARE(m_dialogs.first()->title(), QString("p1-p1 1"));
        QVERIFY(m_dialogs.first()->text().startsWith("Full seasons and episodes for this series"));
        m_dialogs.first()->accept();
        QCOMPARE(m_fake->requests().size(), 0);
        QCOMPARE(m_container->routerProvider()->depth(), 1);

        c->openSeries(4);
        Router* router = m_container->routerProvider();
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
        QCOMPARE(c->emptyMessage(), QString("Series will appear here once this profile finishes syncing."));
        m_fake->on("GET", "/profiles/p1/series", FakeResponse::ok(QJsonArray{}, pagination(1)).delayed(200));
        c->search()->setText("   "); // only blanks: nothing to ask
        QVERIFY(spinUntil(
            [&] { return !c->search()->pending() && requestsSettled(m_container->apiClientProvider()); }));
        QCOMPARE(seriesQueries("p1"), 1);
        c->search()->setText("zzz");
        QVERIFY(spinUntil([&] { return c->series()->loading(); }));
        QCOMPARE(c->series()->count(), 0); // the old rows go at once
        QVERIFY(spinUntil([&] { return c->series()->loaded() && !c->series()->loading(); }));
        QCOMPARE(m_fake->requests("GET", "/profiles/p1/series").last().queryValue("search"),
                 std::optional<QString>("zzz"));
        QCOMPARE(c->emptyTitle(), QString("No matching series"));
        QCOMPARE(c->emptyMessage(), QString("Try a different category or search term."));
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
            [&] { return seriesQueries("p1") == 3 && requestsSettled(m_container->apiClientProvider()); }));
        QVERIFY(spinUntil([&] { return !c->series()->loading(); }));
        QCOMPARE(c->series()->count(), 10);
        QCOMPARE(removed.size() + reset.size(), 0);
        QCOMPARE(m_fake->requests("GET", "/profiles/p1/series").last().queryValue("search"),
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
        m_fake->on("GET", "/profiles/p1/series",
                   FakeResponse::ok(seriesNamed("late", 3), pagination(1)).delayed(300));
        runDetached(nullptr, c->reload(), "a slow first page for p1");
        m_container->activeProfileProvider()->setValue("p2");
        QCOMPARE(c->series()->count(), 0);
        QVERIFY(!c->categories()->hasSelection());
        QCOMPARE(c->search()->text(), QString());
        QVERIFY(spinUntil([&] { return !c->series()->loading() && c->series()->count() == 10; }));
        QVERIFY(spinUntil(
            [&] { return requestsSettled(m_container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(c->series()->at(0).externalId, QString("p2-p1-0"));
        const RecordedRequest last = m_fake->requests("GET", "/profiles/p2/series").last();
        QVERIFY(!last.queryValue("search"));
        QVERIFY(!last.queryValue("category"));
    }

    void failedNextPageKeepsTheGrid() {
        scriptProfile("p1", 3);
        auto c = startedOn("p1");
        m_fake->on("GET", "/profiles/p1/series", FakeResponse::error(500, "SERVER_ERROR", "Down"));
        c->series()->fetchMore();
        QVERIFY(spinUntil([&] { return c->series()->moreFailed(); }));
        QCOMPARE(c->series()->count(), 10);
        QVERIFY(!c->series()->hasError());
    }

    void failedFirstPageShowsTheError() {
        m_fake->on("GET", "/profiles/p1/series", FakeResponse::error(502, "BAD_GATEWAY", "Upstream down"));
        m_container->activeProfileProvider()->setValue("p1");
        SeriesController c(m_container.get());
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
