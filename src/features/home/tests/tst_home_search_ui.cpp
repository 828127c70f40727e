// The home tab and the search page in the real window against the scripted service, through
// each of their states: no profile, skeletons, rows with long titles, the empty library, the
// failure with its retry, search results, no results and a failed search.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/shell/SolvaneApp.h"
#include "ui/style/ThemeController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
const QString longTitle =
    QStringLiteral("The Extraordinarily Long Title of a Documentary Series About Everything <b>Bold</b>");

QJsonArray records(const char* titleKey, int count, const QString& prefix) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {titleKey, i == 1 ? longTitle : QString("%1 %2").arg(prefix).arg(i)},
                                 {"year", 2000 + i}});
    }
    return items;
}
} // namespace

class TestHomeSearchUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fake.start(0, 3 * 60 * 1000));
        scriptStartUp(m_fake);
        m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{}));
        // "full": every row; "slow": nothing answers; "down": every row fails; "empty": nothing.
        const QByteArray full = "/profiles/full";
        m_fake.on("GET", full + "/continue-watching",
                  FakeResponse::ok(QJsonArray{
                      QJsonObject{{"item_type", "movie"},
                                  {"item_ref", "m1"},
                                  {"title", longTitle},
                                  {"position_seconds", 300},
                                  {"duration_seconds", 1200}},
                      QJsonObject{{"item_type", "episode"}, {"item_ref", "e1"}, {"progress_percent", 80}}}));
        m_fake.on("GET", full + "/recently-played",
                  FakeResponse::ok(
                      QJsonArray{QJsonObject{{"item_type", "channel"}, {"item_ref", "c1"}, {"title", "News"}},
                                 QJsonObject{{"id", 42}}}));
        m_fake.on("GET", full + "/favorites", FakeResponse::ok(QJsonArray{}));
        m_fake.on("GET", full + "/channels", FakeResponse::ok(records("name", 14, "Channel")));
        m_fake.on("GET", full + "/movies", FakeResponse::ok(records("title", 12, "Movie")));
        m_fake.on("GET", full + "/series", FakeResponse::ok(records("title", 9, "Series")));
        for (const char* path :
             {"/continue-watching", "/recently-played", "/favorites", "/channels", "/movies", "/series"}) {
            m_fake.on("GET", QByteArray("/profiles/slow") + path, FakeResponse::noAnswer());
            m_fake.on("GET", QByteArray("/profiles/down") + path,
                      FakeResponse::error(503, "UNAVAILABLE", "The service is down for maintenance."));
            m_fake.on("GET", QByteArray("/profiles/empty") + path, FakeResponse::ok(QJsonArray{}));
        }

        QVERIFY(m_client.open(m_dir, m_fake));
    }

    void cleanupTestCase() {
        m_client.close();
        m_fake.stop();
    }

    void homeStates() {
        QVERIFY(m_client.driver()->waitFor("homeNoProfile"));
        QCOMPARE(m_client.driver()->textOf("homeProfilesButton"), QStringLiteral("My IPTV Profiles"));
        shoot("home-no-profile");

        profile("full");
        QVERIFY(m_client.driver()->waitFor("continueCard"));
        QVERIFY(m_client.driver()->waitFor("seriesCard"));
        QVERIFY(!m_client.driver()->find("favoritesRail")); // an empty row takes no space
        QVERIFY(!m_client.driver()->find("railSkeleton"));
        shoot("home-rows");

        profile("empty");
        QVERIFY(m_client.driver()->waitFor("homeEmpty"));
        QVERIFY(m_client.driver()->waitFor("homeRefreshButton"));
        shoot("home-empty");

        profile("down");
        QVERIFY(m_client.driver()->waitFor("homeError"));
        QVERIFY(m_client.driver()->waitFor("retryButton"));
        shoot("home-error");
        const int before = m_fake.count("GET", "/profiles/down/movies");
        QVERIFY(m_client.driver()->click("retryButton"));
        // Retry asks again (the row may have asked more than once by the time the count is read).
        QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/down/movies") > before; }, 30000));
    }

    // "See all" shows its row's tab, and a series card opens that series' detail, in the real
    // window: neither is a blank search page.
    void seeAllAndSeriesCards() {
        profile("full");
        QVERIFY(m_client.driver()->waitFor("seriesCard"));
        Router* router = m_client.container()->routerProvider();
        const qsizetype depth = router->depth();
        QPointer<QQuickItem> homeTab = m_client.driver()->find("tab_home");
        QVERIFY(homeTab && homeTab->isVisible());
        QQuickItem* rail = m_client.driver()->find("moviesRail");
        QVERIFY(rail);
        auto* seeAll = rail->findChild<QQuickItem*>("seeAllButton");
        QVERIFY(seeAll);
        QVERIFY(m_client.driver()->click(seeAll));
        QVERIFY(spinUntil([&] {
            QQuickItem* tab = m_client.driver()->find("tab_movies");
            return tab && tab->isVisible();
        }));
        QCOMPARE(router->depth(), depth);
        QVERIFY(!homeTab->isVisible());
        QVERIFY(m_client.driver()->click("railTab0"));
        QVERIFY(spinUntil([&] { return homeTab->isVisible(); }));

        QVERIFY(m_client.driver()->click("seriesCard"));
        QVERIFY(spinUntil([&] { return router->screen() == "SeriesDetailScreen"; }));
        router->back();
        QVERIFY(m_client.driver()->waitForStillStack());
    }

    void searchStates() {
        profile("full");
        m_client.container()->routerProvider()->push("/search");
        QVERIFY(m_client.driver()->waitForStillStack());
        QVERIFY(m_client.driver()->waitFor("searchIntro"));
        m_client.driver()->type("m");
        QVERIFY(m_client.driver()->waitFor("channelResult"));
        QVERIFY(m_client.driver()->waitFor("seriesResult"));
        shoot("search-results");
        QCOMPARE(sectionTitle("liveSection"), QString("Live TV · 14"));

        // The counts follow a change of language, in Arabic's digits.
        m_client.container()->localeProvider()->setValue("ar");
        QVERIFY(spinUntil([&] { return m_client.main()->app()->language() == "ar"; }));
        QCOMPARE(sectionTitle("liveSection"), QStringLiteral("\u200Fالبث المباشر · ١٤"));
        QVERIFY2(sectionTitle("seriesSection").endsWith(" · ٩"), qPrintable(sectionTitle("seriesSection")));
        m_client.container()->localeProvider()->setValue("en");
        QVERIFY(spinUntil([&] { return m_client.main()->app()->language() == "en"; }));
        QCOMPARE(sectionTitle("liveSection"), QString("Live TV · 14"));

        m_fake.on("GET", "/profiles/full/series",
                  FakeResponse::error(500, "SERVER_ERROR", "Search is resting."));
        QTest::keyClick(m_client.window(), Qt::Key_Return); // the same query again
        QVERIFY(m_client.driver()->waitFor("searchError"));
        shoot("search-error");

        for (const char* path : {"/channels", "/movies", "/series"}) {
            m_fake.on("GET", QByteArray("/profiles/full") + path, FakeResponse::ok(QJsonArray{}));
        }
        QVERIFY(m_client.driver()->click("retryButton"));
        QVERIFY(m_client.driver()->waitFor("searchNoResults"));
        shoot("search-no-results");

        m_client.container()->activeProfileProvider()->clear();
        QVERIFY(m_client.driver()->waitFor("searchNoProfile"));
        shoot("search-no-profile");
    }

    // Last: the service never answers this profile, and its held requests take every
    // connection the client may open to the host until the window closes.
    void homeSkeleton() {
        m_client.container()->routerProvider()->go("/home");
        QVERIFY(m_client.driver()->waitForStillStack());
        profile("slow");
        QVERIFY(m_client.driver()->waitFor("railSkeleton"));
        QVERIFY(!m_client.driver()->find("homeEmpty"));
        shoot("home-skeleton");
    }

private:
    void profile(const QString& uuid) { m_client.container()->activeProfileProvider()->setValue(uuid); }
    void shoot(const QString& name) { m_client.shoot(name); }
    QString sectionTitle(const QString& section) const {
        QQuickItem* item = m_client.driver()->find(section);
        QObject* title = item ? item->findChild<QObject*>("sectionTitle") : nullptr;
        return title ? title->property("text").toString() : QString();
    }

    QTemporaryDir m_dir;
    FakeService m_fake;
    UiClient m_client;
};

int main(int argc, char* argv[]) {
    return runWindowTest<TestHomeSearchUi>(argc, argv);
}

#include "tst_home_search_ui.moc"
