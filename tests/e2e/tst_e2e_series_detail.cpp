// A series of an Xtream profile against a real solvane-server and a fake panel on loopback:
// open the series' page -> season 2 -> an episode plays -> back -> its progress shows; and
// the same after the profile was refreshed (its episodes are imported again).

#include "E2eKit.h"
#include "lib/services/ContentRepository.h"
#include "support/MediaFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {

QByteArray compact(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject episode(const QString& id, int season, int number, const QString& title) {
    return {{"id", id},
            {"episode_num", QString::number(number)},
            {"title", title},
            {"season", season},
            {"container_extension", "mkv"},
            {"info", QJsonObject{{"duration_secs", 20}}}};
}

// One series with two seasons, as an Xtream panel lists it.
QJsonObject panelAnswer(const QString& action) {
    if (action.isEmpty()) {
        return {{"user_info", QJsonObject{{"username", "kim"}, {"auth", 1}, {"status", "Active"}}},
                {"server_info", QJsonObject{{"port", "80"}}}};
    }
    if (action == QLatin1String("get_series_categories")) {
        return {{"list", QJsonArray{QJsonObject{{"category_id", "5"}, {"category_name", "Drama"}}}}};
    }
    if (action == QLatin1String("get_series_info")) {
        return {
            {"info", QJsonObject{{"name", "Loopback Stories"}, {"year", "2024"}}},
            {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"name", "Season 1"}},
                                   QJsonObject{{"season_number", 2}, {"name", "Season 2"}}}},
            {"episodes",
             QJsonObject{{"1", QJsonArray{episode("9101", 1, 1, "Arrival"), episode("9102", 1, 2, "Rain")}},
                         {"2", QJsonArray{episode("9201", 2, 1, "Return"), episode("9202", 2, 2, "Fog")}}}}};
    }
    return {};
}

} // namespace

class EndToEndSeriesDetail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        QVERIFY(media::makeClipWithTracks(m_dir.filePath("episode.mkv"), 20));
        QFile clip(m_dir.filePath("episode.mkv"));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        m_clip = clip.readAll();

        // The panel: its player API and the episodes' files.
        // The series' cover: a 2:3 face with its initial.
        QImage cover(400, 600, QImage::Format_RGB32);
        cover.fill(QColor::fromHsv(280, 140, 170));
        QPainter painter(&cover);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 160, QFont::Bold));
        painter.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("S"));
        painter.end();
        QBuffer png(&m_cover);
        png.open(QIODevice::WriteOnly);
        cover.save(&png, "PNG");

        // The panel: its player API, the cover and the episodes' files.
        m_panel.route(QStringLiteral("/player_api.php"), [this](const QHttpServerRequest& r) {
            const QString action = QUrlQuery(r.url()).queryItemValue(QStringLiteral("action"));
            if (action == QLatin1String("get_series")) {
                const QString coverUrl = QStringLiteral("http://127.0.0.1:%1/cover.png").arg(m_panelPort);
                return QHttpServerResponse("application/json",
                                           compact(QJsonArray{QJsonObject{{"series_id", 77},
                                                                          {"name", "Loopback Stories"},
                                                                          {"category_id", "5"},
                                                                          {"year", "2024"},
                                                                          {"cover", coverUrl}}}));
            }
            if (action.startsWith(QLatin1String("get_")) && action != QLatin1String("get_series_info") &&
                action != QLatin1String("get_series_categories")) {
                return QHttpServerResponse("application/json", QByteArray("[]"));
            }
            const QJsonObject answer = panelAnswer(action);
            return QHttpServerResponse("application/json", action == QLatin1String("get_series_categories")
                                                               ? compact(answer.value("list"))
                                                               : compact(answer));
        });
        m_panel.route(QStringLiteral("/cover.png"),
                      [this] { return QHttpServerResponse("image/png", m_cover); });
        m_panel.route(QStringLiteral("/series/<arg>/<arg>/<arg>"),
                      [this](const QString&, const QString&, const QString&) {
                          ++m_episodeRequests;
                          return QHttpServerResponse("video/x-matroska", m_clip);
                      });
        m_panelPort = m_panel.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_panelPort);

        // The panel listens on loopback, a private address.
        QVERIFY2(m_server.start({m_dir.filePath("server"), true}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
        m_container = m_client.container();
        m_driver = m_client.driver();
        m_window = m_client.window();
        // Start-up registers the device and, without profiles, shows the welcome page.
        QVERIFY(m_client.at("/welcome"));
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
    }

    void playAnEpisodeAndSeeItsProgress() {
        ProfilesRepository* profiles = m_container->profilesRepositoryProvider();
        ProfileSource source;
        source.serverUrl = QStringLiteral("http://127.0.0.1:%1/player_api.php").arg(m_panelPort);
        source.username = QStringLiteral("kim");
        source.password = QStringLiteral("pw");
        const IptvProfileModel created = await(profiles->create("Panel", "xtream", true, source));
        m_uuid = created.uuid;
        QVERIFY(waitForSeries());
        QVERIFY(m_client.openHome(m_uuid));

        playSeasonTwoAndCheckProgress("series-detail");
    }

    void sameAfterARefresh() {
        await(m_container->profilesRepositoryProvider()->refresh(m_uuid));
        QVERIFY(waitForSeries());
        playSeasonTwoAndCheckProgress(QString());
    }

    void searchOpensTheSeriesSheet() {
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->click("railSearch"));
        QVERIFY(m_client.at("/search"));
        QVERIFY(m_driver->waitForStillStack());
        m_driver->type("loopback");
        QVERIFY2(m_driver->waitFor("seriesResult", 20000), "search found no series");
        // Tapped once every section has answered, so the results no longer move.
        QVERIFY(spinUntil([&] { return m_client.shown("noMatches").size() == 2; }, 20000));
        QVERIFY(m_driver->waitForStillStack());
        // A tap while the results still settle can miss: tap again until the sheet opens.
        QVERIFY2(spinUntil(
                     [&] {
                         if (!m_driver->find("sheetTitle")) {
                             m_driver->click("seriesResult");
                             // A tap that landed opens the sheet; give it time before tapping again.
                             spinUntil([&] { return m_driver->find("sheetTitle") != nullptr; }, 5000);
                         }
                         return m_driver->find("sheetTitle") != nullptr;
                     },
                     20000),
                 "the series sheet did not open");
        QVERIFY2(m_driver->waitFor("sheetEpisodeRow", 20000), "the sheet lists no episode");
        QCOMPARE(m_driver->textOf("sheetTitle"), QString("Loopback Stories"));
        shoot("series-sheet");
    }

private:
    bool waitForSeries() {
        ContentRepository* content = m_container->contentRepositoryProvider();
        return spinUntil(
            [&] {
                try {
                    const auto page = await(content->series(m_uuid, 1));
                    if (page.items.isEmpty() || !page.items.first().id) {
                        return false;
                    }
                    m_series = page.items.first();
                    return true;
                } catch (...) {
                    return false;
                }
            },
            30000);
    }

    void playSeasonTwoAndCheckProgress(const QString& shot) {
        Router* router = m_container->routerProvider();
        const int depth = router->depth();
        // As a user gets there: the series tab, then the series' card.
        QVERIFY(m_driver->click("railTab3"));
        QVERIFY2(m_driver->waitFor("seriesCard", 20000), "no series is listed");
        QCOMPARE(m_driver->textOf("seriesCardTitle"), m_series.title);
        // The grid may still be settling after a refresh: tap again until the page opens.
        QVERIFY2(spinUntil(
                     [&] {
                         if (router->depth() == depth) {
                             m_driver->click("seriesCard");
                             // A tap that landed opens the page; give it time before tapping again.
                             spinUntil([&] { return router->depth() == depth + 1; }, 5000);
                         }
                         return router->depth() == depth + 1;
                     },
                     20000),
                 "the series page did not open");
        QCOMPARE(router->screen(), QString("SeriesDetailScreen"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY2(spinUntil([&] { return m_driver->find("episodeTile") != nullptr; }, 30000),
                 "no episode is listed");
        QCOMPARE(m_driver->textOf("seriesSummary"), QString("2 seasons • 4 episodes"));

        // The second chip: season 2.
        // The chips are laid out after the summary's text is set: wait for both.
        QVERIFY(spinUntil([&] { return m_client.shown("seasonChip").size() == 2; }, 30000));
        const QList<QQuickItem*> chips = m_client.shown("seasonChip");
        QVERIFY(m_driver->click(chips[1]));
        QVERIFY(spinUntil([&] { return m_driver->textOf("episodeTitle") == "Return"; }));
        if (!shot.isEmpty()) {
            shoot(shot);
        }

        const int before = m_episodeRequests;
        QVERIFY(m_driver->click("episodeTile"));
        QVERIFY(spinUntil([&] { return router->location() == "/player"; }, 10000));
        QQuickItem* video = m_driver->waitFor("video");
        QVERIFY(video);
        QVERIFY2(spinUntil([&] { return video->property("framesPresented").toInt() > 0; }, 30000),
                 "no frame was rendered");
        QVERIFY(m_episodeRequests > before);
        // A few seconds in, by the player's clock: something to resume from.
        QVERIFY2(spinUntil(
                     [&] {
                         PlayerController* player = e2e::shownPlayer(m_window);
                         return player && player->position() >= 3;
                     },
                     60000),
                 "the episode did not play on");
        QTest::keyClick(m_window, Qt::Key_Escape); // out of full screen
        QTest::keyClick(m_window, Qt::Key_Escape); // out of the player
        QVERIFY(spinUntil([&] { return router->depth() == depth + 1; }, 10000));

        QVERIFY2(spinUntil(
                     [&] {
                         QQuickItem* bar = m_driver->find("episodeProgress");
                         return bar && bar->isVisible();
                     },
                     20000),
                 "the episode's progress does not show");
        if (!shot.isEmpty()) {
            shoot(shot + "-progress");
        }
        router->back();
        QVERIFY(spinUntil([&] { return router->depth() == depth; }));
    }

    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    QByteArray m_clip;
    QByteArray m_cover;
    QHttpServer m_panel;
    quint16 m_panelPort = 0;
    int m_episodeRequests = 0;
    QString m_uuid;
    SeriesModel m_series;
    e2e::Server m_server;
    e2e::Client m_client;
    ServiceContainer* m_container = nullptr;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndSeriesDetail>(argc, argv);
}

#include "tst_e2e_series_detail.moc"
