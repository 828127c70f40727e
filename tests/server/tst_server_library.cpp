// What the movies, series, series detail, home and search screens read from the
// service, for an M3U playlist and an Xtream panel alike: pages with categories
// and search, favourites by type and reference, continue watching and recently
// played from synced progress, Xtream episodes across re-imports and a panel
// that is down, and search across the three kinds.

#include "ServerTestKit.h"
#include "service/CatalogueSearch.h"

#include <QUrlQuery>

using namespace svtest;

namespace {

QByteArray compact(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject episode(const char* id, int number, const char* title) {
    return {{"id", id},
            {"episode_num", QString::number(number)},
            {"title", title},
            {"container_extension", "mp4"},
            {"info", QJsonObject{{"duration_secs", 1800}}}};
}

// An Xtream panel whose answers the test changes as it goes. Stream, movie and
// series ids overlap on purpose: panels number the three lists independently.
class FakePanel {
public:
    enum class State { Up, Down, EmptyEpisodes };

    FakePanel() {
        m_server.route(QStringLiteral("/player_api.php"),
                       [this](const QHttpServerRequest& r) { return answer(r); });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        m_episodes.insert(QStringLiteral("7"), QJsonObject{{"1", QJsonArray{episode("701", 1, "Harbour"),
                                                                            episode("702", 2, "Open Water")}},
                                                           {"2", QJsonArray{episode("711", 1, "Landfall")}}});
        m_episodes.insert(QStringLiteral("11"), QJsonObject{{"1", QJsonArray{episode("1101", 1, "Pilot")}}});
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/player_api.php").arg(m_port); }
    QJsonObject profile(const QString& name) const {
        return {
            {"name", name}, {"type", "xtream"}, {"server_url", url()}, {"username", "u"}, {"password", "p"}};
    }
    void setState(State s) { m_state = s; }
    void setEpisodes(const QString& series, const QJsonObject& bySeason) {
        m_episodes.insert(series, bySeason);
    }
    void setSeriesListed(bool seaListed) { m_seaListed = seaListed; }
    int seriesInfoCalls() const { return m_seriesInfoCalls; }

private:
    QHttpServerResponse answer(const QHttpServerRequest& req) {
        const QUrlQuery q(req.url());
        const QString action = q.queryItemValue(QStringLiteral("action"));
        if (m_state == State::Down) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::ServiceUnavailable);
        }
        if (action.isEmpty()) {
            return json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}, {"status", "Active"}}}});
        }
        if (action == QLatin1String("get_live_categories")) {
            return json(QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "News"}}});
        }
        if (action == QLatin1String("get_vod_categories")) {
            return json(QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Films"}},
                                   QJsonObject{{"category_id", "12"}, {"category_name", "Classics"}}});
        }
        if (action == QLatin1String("get_series_categories")) {
            return json(QJsonArray{QJsonObject{{"category_id", "20"}, {"category_name", "Drama"}}});
        }
        if (action == QLatin1String("get_live_streams")) {
            return json(
                QJsonArray{QJsonObject{{"stream_id", 7},
                                       {"name", "Seven News"},
                                       {"category_id", "1"},
                                       {"stream_icon", "http://img/c7.png"}},
                           QJsonObject{{"stream_id", 8}, {"name", "قناة الأخبار"}, {"category_id", "1"}}});
        }
        if (action == QLatin1String("get_vod_streams")) {
            return json(QJsonArray{QJsonObject{{"stream_id", 7},
                                               {"name", "Seven Samurai (1954)"},
                                               {"category_id", "12"},
                                               {"rating", "8.6"},
                                               {"stream_icon", "http://img/m7.jpg"},
                                               {"container_extension", "mkv"}},
                                   QJsonObject{{"stream_id", 9},
                                               {"name", "Amélie"},
                                               {"category_id", "10"},
                                               {"year", "2001"},
                                               {"stream_icon", "http://img/m9.jpg"},
                                               {"container_extension", "mp4"}}});
        }
        if (action == QLatin1String("get_series")) {
            QJsonArray list{QJsonObject{
                {"series_id", 11}, {"name", "Lost"}, {"category_id", "20"}, {"cover", "http://img/s11.jpg"}}};
            if (m_seaListed) {
                list.prepend(QJsonObject{{"series_id", 7},
                                         {"name", "Seven Seas"},
                                         {"category_id", "20"},
                                         {"cover", "http://img/s7.jpg"},
                                         {"releaseDate", "2019-04-01"}});
            }
            return json(list);
        }
        if (action == QLatin1String("get_series_info")) {
            ++m_seriesInfoCalls;
            const QString id = q.queryItemValue(QStringLiteral("series_id"));
            const QJsonObject eps = m_state == State::EmptyEpisodes ? QJsonObject() : m_episodes.value(id);
            return json(QJsonObject{{"info", QJsonObject{{"plot", "At sea."}}}, {"episodes", eps}});
        }
        return json(QJsonArray());
    }
    static QHttpServerResponse json(const QJsonValue& v) {
        return QHttpServerResponse("application/json", compact(v));
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    State m_state = State::Up;
    bool m_seaListed = true;
    int m_seriesInfoCalls = 0;
    QHash<QString, QJsonObject> m_episodes;
};

int total(const Reply& r) {
    return r.meta().value(QLatin1String("pagination")).toObject().value(QLatin1String("total")).toInt(-1);
}

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toVariant().toString();
}

// The first record of a list whose `key` equals `value`.
QJsonObject findBy(const QJsonArray& list, const char* key, const QString& value) {
    for (const QJsonValue& v : list) {
        if (str(v.toObject(), key) == value) {
            return v.toObject();
        }
    }
    return {};
}

QStringList refs(const QJsonArray& list) {
    QStringList out;
    for (const QJsonValue& v : list) {
        out << str(v.toObject(), "item_type") + QLatin1Char(':') + str(v.toObject(), "item_ref");
    }
    return out;
}

} // namespace

class TestServerLibrary : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<SourceHost> m_host;
    std::unique_ptr<FakePanel> m_panel;
    std::unique_ptr<Client> m_user;
    QString m_m3u, m_xtream; // profile uuids
    int m_op = 0;

    QJsonObject op(const QString& profile, const char* type, const char* action, QJsonObject payload) {
        payload.insert(QStringLiteral("profile_uuid"), profile);
        return {{"client_op_id", QStringLiteral("op-%1").arg(++m_op)},
                {"type", type},
                {"action", action},
                {"payload", payload}};
    }
    void push(const QJsonArray& ops) { push(*m_user, ops); }
    void push(Client& c, const QJsonArray& ops) {
        const Reply r = c.post(QStringLiteral("/sync"), {{"ops", ops}});
        QVERIFY2(r.success() && r.object().value(QLatin1String("rejected")).toArray().isEmpty(),
                 r.raw.constData());
    }
    QString path(const QString& profile, const QString& rest) const {
        return QStringLiteral("/profiles/") + profile + rest;
    }
    QString seriesId(const QString& profile, const QString& title) {
        return seriesId(*m_user, profile, title);
    }
    QString seriesId(Client& c, const QString& profile, const QString& title) {
        const QJsonObject s =
            findBy(c.get(path(profile, QStringLiteral("/series?search=") + title)).array(), "title", title);
        return str(s, "id");
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>([](ServerConfig& c) { c.pageSize = 10; });
        m_host = std::make_unique<SourceHost>();
        m_panel = std::make_unique<FakePanel>();
        m_host->put(
            QStringLiteral("lib.m3u"),
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-logo=\"http://img/c1.png\" group-title=\"News\",Seven "
            "News\nhttp://tv.example/live/7.m3u8\n"
            "#EXTINF:-1 group-title=\"News\",قناة الأخبار\nhttp://tv.example/live/8.m3u8\n"
            "#EXTINF:-1 tvg-logo=\"http://img/m1.jpg\" group-title=\"Classics\",Seven Samurai (1954)\n"
            "http://tv.example/movie/u/p/7.mkv\n"
            "#EXTINF:-1 tvg-logo=\"http://img/m2.jpg\" group-title=\"Films\",Amélie (2001)\n"
            "http://tv.example/movie/u/p/9.mp4\n"
            "#EXTINF:-1 tvg-logo=\"http://img/s1.jpg\" group-title=\"Drama\",Seven Seas S01E01 Harbour\n"
            "http://tv.example/series/u/p/701.mp4\n"
            "#EXTINF:-1 group-title=\"Drama\",Seven Seas S01E02 Open "
            "Water\nhttp://tv.example/series/u/p/702.mp4\n"
            "#EXTINF:-1 group-title=\"Drama\",Lost S01E01 Pilot\nhttp://tv.example/series/u/p/1101.mp4\n");
        m_user = std::make_unique<Client>(m_server->base());
        m_user->registerDevice(QStringLiteral("library"));
        const QJsonObject m3u =
            m_user->createAndImport(m3uProfile(QStringLiteral("Playlist"), m_host->url("/inline/lib.m3u")));
        const QJsonObject xtream = m_user->createAndImport(m_panel->profile(QStringLiteral("Panel")));
        QCOMPARE(str(m3u, "status"), QStringLiteral("active"));
        QCOMPARE(str(xtream, "status"), QStringLiteral("active"));
        m_m3u = str(m3u, "uuid");
        m_xtream = str(xtream, "uuid");
        for (const QJsonObject& p : {m3u, xtream}) {
            QCOMPARE(count(p, "channels"), 2);
            QCOMPARE(count(p, "movies"), 2);
            QCOMPARE(count(p, "series"), 2);
        }
    }

    void cleanupTestCase() {
        m_user.reset();
        m_panel.reset();
        m_host.reset();
        m_server.reset();
    }

    // Issue 11: a delete names its type. On Xtream a channel, a movie and a
    // series may all be "7".
    void favouriteRemovalKeepsOtherTypes() {
        struct Case {
            const char* name;
            QStringList remove;    // types whose "7" is removed
            QStringList remaining; // what the favourites list holds afterwards
        };
        const QList<Case> cases = {
            {"series", {"series"}, {"channel:7", "movie:7"}},
            {"movie", {"movie"}, {"channel:7", "series:7"}},
            {"channel twice", {"channel", "channel"}, {"movie:7", "series:7"}},
            {"a type never added", {"episode"}, {"channel:7", "movie:7", "series:7"}},
            {"all three", {"channel", "movie", "series"}, {}},
        };
        for (const Case& c : cases) {
            QJsonArray ops;
            for (const char* type : {"channel", "movie", "series"}) {
                ops.append(op(m_xtream, "favorite", "upsert", {{"item_type", type}, {"item_ref", "7"}}));
            }
            for (const QString& type : c.remove) {
                ops.append(op(m_xtream, "favorite", "delete", {{"item_type", type}, {"item_ref", "7"}}));
            }
            const qint64 before = m_user->get(QStringLiteral("/sync?since=0"))
                                      .meta()
                                      .value(QLatin1String("sync_version"))
                                      .toInteger();
            push(ops);
            QStringList got = refs(m_user->get(path(m_xtream, QStringLiteral("/favorites"))).array());
            got.sort();
            QVERIFY2(got == c.remaining, c.name);
            // What other devices pull says the same: only the removed ones are deleted.
            QStringList deleted;
            for (const QJsonValue& v : m_user->get(QStringLiteral("/sync?since=%1").arg(before))
                                           .object()
                                           .value(QLatin1String("favorite"))
                                           .toArray()) {
                if (v.toObject().value(QLatin1String("deleted")).toBool()) {
                    deleted << str(v.toObject(), "item_type");
                }
            }
            // (A delete of something never added is kept too, as a tombstone for other devices.)
            QStringList expected = c.remove;
            expected.removeDuplicates();
            deleted.sort();
            expected.sort();
            QVERIFY2(deleted == expected, c.name);
        }
    }

    // Issue 11: what the movies and series screens ask for, from both kinds of source.
    void moviesAndSeriesScreens_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("movieRef");
        QTest::newRow("m3u") << QStringLiteral("m3u") << QString();
        QTest::newRow("xtream") << QStringLiteral("xtream") << QStringLiteral("7");
    }
    void moviesAndSeriesScreens() {
        QFETCH(QString, profile);
        QFETCH(QString, movieRef);
        const QString p = profile == QLatin1String("m3u") ? m_m3u : m_xtream;

        // Movie page: the fields of MovieModel, paged.
        const Reply movies = m_user->get(path(p, QStringLiteral("/movies?page=1")));
        QCOMPARE(movies.array().size(), 2);
        QCOMPARE(movies.meta()
                     .value(QLatin1String("pagination"))
                     .toObject()
                     .value(QLatin1String("last_page"))
                     .toInt(),
                 1);
        const QJsonObject samurai = findBy(movies.array(), "title", QStringLiteral("Seven Samurai (1954)"));
        QVERIFY(!str(samurai, "external_id").isEmpty());
        if (!movieRef.isEmpty()) {
            QCOMPARE(str(samurai, "external_id"), movieRef);
            QCOMPARE(samurai.value(QLatin1String("rating")).toDouble(), 8.6);
        }
        QCOMPARE(samurai.value(QLatin1String("year")).toInt(), 1954);
        QVERIFY(str(samurai, "poster").startsWith(QLatin1String("http://img/")));
        const QString ref = str(samurai, "external_id");

        // Categories as chips, and each chip narrows the grid; a search narrows it within a chip.
        struct Case {
            QString kind;
            QString category;
            QString search;
            int total;
        };
        const QJsonArray movieCats = m_user->get(path(p, QStringLiteral("/categories?kind=movie"))).array();
        const QJsonArray seriesCats = m_user->get(path(p, QStringLiteral("/categories?kind=series"))).array();
        QCOMPARE(movieCats.size(), 2);
        QCOMPARE(seriesCats.size(), 1);
        const QString classics = str(findBy(movieCats, "name", QStringLiteral("Classics")), "external_id");
        const QString drama = str(seriesCats.first().toObject(), "external_id");
        for (const Case& c : {Case{"movies", classics, {}, 1}, Case{"movies", classics, "amelie", 0},
                              Case{"movies", {}, "SAMURAI", 1}, Case{"movies", {}, "seven", 1},
                              Case{"series", drama, {}, 2}, Case{"series", drama, "lost", 1},
                              Case{"series", {}, "sea", 1}, Case{"series", {}, "nothing like it", 0}}) {
            QUrlQuery q;
            if (!c.category.isEmpty()) {
                q.addQueryItem(QStringLiteral("category"), c.category);
            }
            if (!c.search.isEmpty()) {
                q.addQueryItem(QStringLiteral("search"), c.search);
            }
            q.addQueryItem(QStringLiteral("page"), QStringLiteral("1"));
            const QString url =
                path(p, QLatin1Char('/') + c.kind + QLatin1Char('?') + q.toString(QUrl::FullyEncoded));
            QVERIFY2(total(m_user->get(url)) == c.total, qPrintable(url));
        }

        // Series page: the catalogue id that opens the detail, which lists episodes.
        const QJsonObject seas = findBy(m_user->get(path(p, QStringLiteral("/series"))).array(), "title",
                                        QStringLiteral("Seven Seas"));
        QVERIFY(seas.value(QLatin1String("id")).isDouble());
        const Reply detail = m_user->get(QStringLiteral("/series/") + str(seas, "id"));
        QVERIFY2(detail.success(), detail.raw.constData());
        QVERIFY(!detail.object()
                     .value(QLatin1String("episodes"))
                     .toObject()
                     .value(QLatin1String("1"))
                     .toArray()
                     .isEmpty());

        // Favourites with hearts and resume positions for the movie sheet.
        push({op(p, "favorite", "upsert",
                 {{"item_type", "movie"},
                  {"item_ref", ref},
                  {"title", QJsonValue()},
                  {"poster", QJsonValue()}}),
              op(p, "favorite", "upsert", {{"item_type", "series"}, {"item_ref", str(seas, "external_id")}}),
              op(p, "continue_watching", "upsert",
                 {{"item_type", "movie"},
                  {"item_ref", ref},
                  {"position_seconds", 307},
                  {"duration_seconds", 12000}})});
        const QJsonArray favs = m_user->get(path(p, QStringLiteral("/favorites"))).array();
        QJsonObject favMovie;
        for (const QJsonValue& v : favs) {
            if (str(v.toObject(), "item_type") == QLatin1String("movie") &&
                str(v.toObject(), "item_ref") == ref) {
                favMovie = v.toObject();
            }
        }
        QCOMPARE(str(favMovie, "title"), QStringLiteral("Seven Samurai (1954)")); // from the catalogue
        QCOMPARE(str(favMovie, "poster"), str(samurai, "poster"));
        const QJsonObject favSeries = findBy(favs, "item_type", QStringLiteral("series"));
        QCOMPARE(str(favSeries, "series_id"), str(seas, "id"));
        const QJsonObject resume =
            findBy(m_user->get(path(p, QStringLiteral("/continue-watching"))).array(), "item_ref", ref);
        QCOMPARE(str(resume, "item_type"), QStringLiteral("movie"));
        QVERIFY(resume.value(QLatin1String("position_seconds")).isDouble());
        QCOMPARE(resume.value(QLatin1String("position_seconds")).toInt(), 307);
        QCOMPARE(resume.value(QLatin1String("duration_seconds")).toInt(), 12000);
        QCOMPARE(str(resume, "title"), QStringLiteral("Seven Samurai (1954)"));
    }

    // Issue 13: the home tab's three lists, from what a client synced.
    void homeLists_data() {
        QTest::addColumn<QString>("profile");
        QTest::newRow("m3u") << QStringLiteral("m3u");
        QTest::newRow("xtream") << QStringLiteral("xtream");
    }
    void homeLists() {
        QFETCH(QString, profile);
        // A fresh account, so the lists hold exactly what this test pushes.
        Client u(m_server->base());
        u.registerDevice(QStringLiteral("home-") + profile);
        const QString own =
            str(u.createAndImport(profile == QLatin1String("m3u")
                                      ? m3uProfile(QStringLiteral("P"), m_host->url("/inline/lib.m3u"))
                                      : m_panel->profile(QStringLiteral("P"))),
                "uuid");
        const QJsonArray movies = u.get(path(own, QStringLiteral("/movies"))).array();
        const QString samurai =
            str(findBy(movies, "title", QStringLiteral("Seven Samurai (1954)")), "external_id");
        const QString amelie = str(findBy(movies, "year", QStringLiteral("2001")), "external_id");
        const QString seas = seriesId(u, own, QStringLiteral("Seven Seas"));
        // Xtream episodes arrive with the first view of their series.
        const QJsonObject detail = u.get(QStringLiteral("/series/") + seas).object();
        const QString episodeRef = str(detail.value(QLatin1String("episodes"))
                                           .toObject()
                                           .value(QLatin1String("1"))
                                           .toArray()
                                           .first()
                                           .toObject(),
                                       "id");
        QVERIFY(!samurai.isEmpty() && !amelie.isEmpty() && !episodeRef.isEmpty());

        struct Case {
            QString type, ref;
            int position, duration;
            QString title;      // as the player sent it; empty: none
            bool inContinue;    // started, not finished, resumable
            QString shownTitle; // what the lists show
        };
        const QList<Case> cases = {
            {"movie", samurai, 600, 1000, {}, true, "Seven Samurai (1954)"},
            {"movie", amelie, 990, 1000, "Amélie", false, "Amélie"}, // 99 %: finished
            {"episode", episodeRef, 300, 1800, {}, true, "Seven Seas — Harbour"},
            {"movie", "gone-from-catalogue", 50, 100, "Old film", true, "Old film"},
            {"episode", "e-zero", 0, 1800, "Not started", false, "Not started"},
        };
        QJsonArray ops;
        for (const Case& c : cases) {
            QJsonObject payload{{"item_type", c.type},
                                {"item_ref", c.ref},
                                {"position_seconds", c.position},
                                {"duration_seconds", c.duration}};
            payload.insert(QStringLiteral("title"), c.title.isEmpty() ? QJsonValue() : QJsonValue(c.title));
            if (c.type == QLatin1String("episode")) {
                payload.insert(QStringLiteral("series_ref"), QStringLiteral("7"));
                payload.insert(QStringLiteral("season"), 1);
                payload.insert(QStringLiteral("episode"), 1);
            }
            ops.append(op(own, "continue_watching", "upsert", payload));
        }
        const QString channel =
            str(u.get(path(own, QStringLiteral("/channels"))).array().first().toObject(), "external_id");
        ops.append(op(own, "favorite", "upsert", {{"item_type", "channel"}, {"item_ref", channel}}));
        push(u, ops);

        const QJsonArray cont = u.get(path(own, QStringLiteral("/continue-watching"))).array();
        const QJsonArray recent = u.get(path(own, QStringLiteral("/recently-played"))).array();
        QStringList expectedContinue, expectedRecent;
        for (auto it = cases.crbegin(); it != cases.crend(); ++it) { // newest first
            expectedRecent << it->type + QLatin1Char(':') + it->ref;
            if (it->inContinue) {
                expectedContinue << it->type + QLatin1Char(':') + it->ref;
            }
        }
        QCOMPARE(refs(cont), expectedContinue);
        QCOMPARE(refs(recent), expectedRecent);
        for (const Case& c : cases) {
            const QJsonObject r = findBy(recent, "item_ref", c.ref);
            QVERIFY2(str(r, "title") == c.shownTitle,
                     qPrintable(c.ref + QStringLiteral(": ") + str(r, "title")));
            QCOMPARE(r.value(QLatin1String("in_catalogue")).toBool(),
                     c.ref != QLatin1String("gone-from-catalogue") && c.ref != QLatin1String("e-zero"));
            // ContinueWatchingModel reads these as JSON integers and a number.
            QVERIFY(r.value(QLatin1String("position_seconds")).isDouble());
            QCOMPARE(r.value(QLatin1String("position_seconds")).toInt(), c.position);
            QVERIFY(r.value(QLatin1String("progress_percent")).isDouble());
            QVERIFY(!str(r, "last_played_at").isEmpty());
        }
        const QJsonObject ep = findBy(cont, "item_ref", episodeRef);
        QCOMPARE(str(ep, "series_id"), seas);
        QCOMPARE(ep.value(QLatin1String("season")).toInt(), 1);
        QVERIFY(!str(ep, "poster").isEmpty()); // the series' cover stands in
        QCOMPARE(findBy(cont, "item_ref", samurai).value(QLatin1String("progress_percent")).toDouble(), 60.0);
        const QJsonArray favs = u.get(path(own, QStringLiteral("/favorites"))).array();
        QCOMPARE(favs.size(), 1);
        QCOMPARE(str(favs.first().toObject(), "title"), QStringLiteral("Seven News"));
    }

    // Issue 13: the search screen's three queries, for both kinds of source.
    void searchAcrossKinds_data() {
        QTest::addColumn<QString>("profile");
        QTest::newRow("m3u") << QStringLiteral("m3u");
        QTest::newRow("xtream") << QStringLiteral("xtream");
    }
    void searchAcrossKinds() {
        QFETCH(QString, profile);
        const QString p = profile == QLatin1String("m3u") ? m_m3u : m_xtream;
        struct Case {
            QString query;
            int channels, movies, series;
        };
        const QList<Case> cases = {
            {"seven", 1, 1, 1},      {"SEVEN", 1, 1, 1},      // case
            {"  seven   ", 1, 1, 1},                          // spaces around
            {"s", 1, 1, 2},                                   // one letter is searched
            {"amelie", 0, 1, 0},                              // accents fold away
            {"AMÉLIE", 0, 1, 0},     {"الاخبار", 1, 0, 0},    // hamza forms fold to the bare alef
            {"الأخبار", 1, 0, 0},    {"seven  sea", 0, 0, 1}, // runs of spaces are one
            {"%_", 0, 0, 0},                                  // no wildcards
            {"xyzzy", 0, 0, 0},
        };
        for (const Case& c : cases) {
            const QString q = QString::fromLatin1(QUrl::toPercentEncoding(c.query));
            const int got[3] = {
                total(m_user->get(
                    path(p, QStringLiteral("/channels?search=") + q + QStringLiteral("&page=1")))),
                total(
                    m_user->get(path(p, QStringLiteral("/movies?search=") + q + QStringLiteral("&page=1")))),
                total(
                    m_user->get(path(p, QStringLiteral("/series?search=") + q + QStringLiteral("&page=1"))))};
            QVERIFY2(
                got[0] == c.channels && got[1] == c.movies && got[2] == c.series,
                qPrintable(QStringLiteral("%1: %2 %3 %4").arg(c.query).arg(got[0]).arg(got[1]).arg(got[2])));
        }
    }

    // How names and queries are folded before they are compared.
    void searchFolding() {
        struct Case {
            QString in;
            QByteArray out;
        };
        const QList<Case> cases = {
            {"Seven NEWS", "seven news"},
            {"  Tab\tand\n  line  ", "tab and line"},
            {"Café Amélie", "cafe amelie"},
            {"ÀÉÎÕÜ ñ", "aeiou n"},
            {"STRAßE", "straße"},             // simple case folding: ß stays
            {"ﬁlm Ｆｕｌｌ²", "film full2"},  // compatibility forms
            {"قناة الأخبار", "قناة الاخبار"}, // hamza on alef
            {"إسلام آمن", "اسلام امن"},
            {"مـــرحبا", "مرحبا"},                // tatweel
            {"مَرْحَبًا", "مرحبا"},                   // harakat
            {"Новости ПЕРВЫЙ", "новости первыи"}, // й decomposes too, on both sides alike
            {"", ""},
        };
        for (const Case& c : cases) {
            QVERIFY2(foldForSearch(c.in) == c.out,
                     qPrintable(c.in + QStringLiteral(" -> ") + QString::fromUtf8(foldForSearch(c.in))));
        }
    }

    // Search follows a re-import: new names are found, removed ones are not.
    void searchFollowsReimport() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("reimport"));
        m_host->put(QStringLiteral("re.m3u"), "#EXTM3U\n#EXTINF:-1,Alpha One\nhttp://a/1\n");
        const QString p =
            str(c.createAndImport(m3uProfile(QStringLiteral("R"), m_host->url("/inline/re.m3u"))), "uuid");
        QCOMPARE(total(c.get(path(p, QStringLiteral("/channels?search=alpha")))), 1);
        m_host->put(QStringLiteral("re.m3u"), "#EXTM3U\n#EXTINF:-1,Beta Two\nhttp://a/2\n");
        QVERIFY(c.post(path(p, QStringLiteral("/refresh"))).success());
        QTRY_COMPARE_WITH_TIMEOUT(total(c.get(path(p, QStringLiteral("/channels?search=beta")))), 1, 20000);
        QCOMPARE(total(c.get(path(p, QStringLiteral("/channels?search=alpha")))), 0);
    }

    // The database's own name index (search_index_mb 0) after a re-import:
    // renamed, removed and kept entries, a series that keeps its id under a new
    // spelling. On SQLite the FTS5 index must also match the rows exactly (an
    // index out of step with its content answers wrongly and cannot delete).
    void databaseSearchFollowsReimport() {
        TestServer server([](ServerConfig& c) { c.searchIndexMb = 0; });
        SourceHost host;
        Client c(server.base());
        c.registerDevice(QStringLiteral("fts"));
        host.put(QStringLiteral("v.m3u"),
                 "#EXTM3U\n"
                 "#EXTINF:-1 group-title=\"News\",Alpha One\nhttp://a/live/1.ts\n"
                 "#EXTINF:-1 group-title=\"News\",Gamma Three\nhttp://a/live/3.ts\n"
                 "#EXTINF:-1 group-title=\"Films\",Old Film (1999)\nhttp://a/movie/u/p/1.mkv\n"
                 "#EXTINF:-1 group-title=\"Shows\",Kept Show S01E01\nhttp://a/series/u/p/11.mp4\n"
                 "#EXTINF:-1 group-title=\"Shows\",Gone Show S01E01\nhttp://a/series/u/p/21.mp4\n");
        const QString p =
            str(c.createAndImport(m3uProfile(QStringLiteral("F"), host.url("/inline/v.m3u"))), "uuid");
        auto found = [&](const char* kind, const char* query) {
            const Reply r = c.get(
                path(p, QStringLiteral("/%1?search=%2").arg(QLatin1String(kind), QLatin1String(query))));
            QStringList names;
            for (const QJsonValue& v : r.array()) {
                names << str(v.toObject(), "name");
            }
            return names;
        };
        QCOMPARE(found("channels", "alpha"), QStringList{"Alpha One"});
        QCOMPARE(found("series", "gone"), QStringList{"Gone Show"});
        const QString keptId = seriesId(c, p, QStringLiteral("Kept Show"));
        QVERIFY(!keptId.isEmpty());

        host.put(QStringLiteral("v.m3u"),
                 "#EXTM3U\n"
                 "#EXTINF:-1 group-title=\"News\",Beta Two\nhttp://a/live/2.ts\n"
                 "#EXTINF:-1 group-title=\"News\",Gamma Three\nhttp://a/live/3.ts\n"
                 "#EXTINF:-1 group-title=\"Films\",New Film (2001)\nhttp://a/movie/u/p/2.mkv\n"
                 "#EXTINF:-1 group-title=\"Shows\",KEPT SHOW S01E02\nhttp://a/series/u/p/12.mp4\n"
                 "#EXTINF:-1 group-title=\"Shows\",Fresh Show S01E01\nhttp://a/series/u/p/31.mp4\n");
        QVERIFY(c.post(path(p, QStringLiteral("/refresh"))).success());
        QCOMPARE(str(c.waitForImport(p).value(QLatin1String("import")).toObject(), "state"),
                 QStringLiteral("done"));

        const struct {
            const char* kind;
            const char* query;
            QStringList titles;
        } cases[] = {
            {"channels", "alpha", {}},
            {"channels", "beta", {"Beta Two"}},
            {"channels", "three", {"Gamma Three"}},
            {"channels", "one", {}},
            {"movies", "old film", {}},
            {"movies", "new film", {"New Film (2001)"}},
            {"series", "gone", {}},
            {"series", "fresh", {"Fresh Show"}},
            {"series", "show", {"KEPT SHOW", "Fresh Show"}},
        };
        for (const auto& k : cases) {
            QVERIFY2(found(k.kind, k.query) == k.titles, k.query);
        }
        QCOMPARE(seriesId(c, p, QStringLiteral("KEPT SHOW")), keptId);

        // The category lists its items in playlist order.
        QString news;
        for (const QJsonValue& v : c.get(path(p, QStringLiteral("/categories?kind=live"))).array()) {
            if (str(v.toObject(), "name") == QLatin1String("News")) {
                news = str(v.toObject(), "id");
            }
        }
        QStringList inNews;
        for (const QJsonValue& v : c.get(path(p, QStringLiteral("/channels?category=") + news)).array()) {
            inNews << str(v.toObject(), "name");
        }
        QCOMPARE(inNews, (QStringList{"Beta Two", "Gamma Three"}));

        if (!onPostgres()) {
            // The FTS5 index holds exactly the names of the live channels,
            // movies and series there are, each under its own row id.
            Db db(server.app->service().dbPath());
            QVERIFY(db.hasTrigramSearch());
            db.exec(QStringLiteral("INSERT INTO items_fts(items_fts) VALUES('integrity-check')"));
            QCOMPARE(testsql::scalar(db, QStringLiteral("SELECT count(*) FROM items_fts_docsize")).toInt(),
                     testsql::scalar(db, QStringLiteral("SELECT count(*) FROM items WHERE kind<3")).toInt());
            Query& q = testsql::run(db, QStringLiteral("SELECT id, name FROM items WHERE kind<3"));
            QList<std::pair<qint64, QString>> rows;
            while (q.next()) {
                rows.append({q.value(0).toLongLong(), q.value(1).toString()});
            }
            q.finish();
            QCOMPARE(rows.size(), 5);
            for (const auto& [id, name] : rows) {
                const QVariant hit = testsql::scalar(
                    db, QStringLiteral("SELECT rowid FROM items_fts WHERE items_fts MATCH ? AND rowid=?"),
                    {QLatin1Char('"') + name + QLatin1Char('"'), id});
                QVERIFY2(hit.toLongLong() == id, qPrintable(name));
            }
        }
    }

    // Issue 12: panel episodes outlive a re-import, and a panel that is away
    // leaves the copy there is in service.
    void xtreamEpisodesAcrossRefresh() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("episodes"));
        m_panel->setState(FakePanel::State::Up);
        const QString p = str(c.createAndImport(m_panel->profile(QStringLiteral("E"))), "uuid");
        const QJsonObject seas =
            findBy(c.get(path(p, QStringLiteral("/series"))).array(), "title", QStringLiteral("Seven Seas"));
        const QString id = str(seas, "id");
        const QString detailPath = QStringLiteral("/series/") + id;
        const QString play701 = path(p, QStringLiteral("/stream/episode/701"));

        // Before the series is opened its episodes are unknown; opening it fetches them.
        QCOMPARE(c.get(play701).status, 404);
        const Reply first = c.get(detailPath);
        QCOMPARE(first.object().value(QLatin1String("stale")).toBool(), false);
        QVERIFY(!str(first.object(), "episodes_updated_at").isEmpty());
        QVERIFY(c.get(play701)
                    .object()
                    .value(QLatin1String("url"))
                    .toString()
                    .endsWith(QLatin1String("/series/u/p/701.mp4")));

        // A refresh of the profile: the series keeps its id, the episode still plays,
        // and the cached panel answer is used without asking the panel again.
        const int calls = m_panel->seriesInfoCalls();
        QVERIFY(c.post(path(p, QStringLiteral("/refresh"))).success());
        QCOMPARE(str(c.waitForImport(p), "status"), QStringLiteral("active"));
        QCOMPARE(str(findBy(c.get(path(p, QStringLiteral("/series"))).array(), "title",
                            QStringLiteral("Seven Seas")),
                     "id"),
                 id);
        QVERIFY(c.get(play701).success());
        const Reply cached = c.get(detailPath);
        QCOMPARE(cached.object()
                     .value(QLatin1String("episodes"))
                     .toObject()
                     .value(QLatin1String("1"))
                     .toArray()
                     .size(),
                 2);
        QCOMPARE(m_panel->seriesInfoCalls(), calls);

        // Once the cached copy is old, the panel is asked again; what it answers decides.
        struct Case {
            const char* name;
            FakePanel::State state;
            QJsonObject episodes; // what the panel lists for the series when up
            bool stale;
            QStringList season1;  // episode ids of season 1 in the answer
            QStringList playable; // refs that resolve to a stream
            QStringList gone;     // refs that no longer do
        };
        const QJsonObject changed{
            {"1", QJsonArray{episode("702", 2, "Open Water"), episode("703", 3, "Reef")}},
            {"2", QJsonArray{episode("711", 1, "Landfall")}}};
        const QList<Case> cases = {
            {"panel down", FakePanel::State::Down, {}, true, {"701", "702"}, {"701", "702", "711"}, {}},
            {"panel answers no episodes",
             FakePanel::State::EmptyEpisodes,
             {},
             true,
             {"701", "702"},
             {"701", "702"},
             {}},
            {"panel back with changes",
             FakePanel::State::Up,
             changed,
             false,
             {"702", "703"},
             {"702", "703", "711"},
             {"701"}},
        };
        Db db(m_server->app->service().dbPath());
        for (const Case& k : cases) {
            testsql::run(
                db, QStringLiteral("UPDATE series_info SET fetched_at=fetched_at-100000 WHERE series_id=?"),
                {id.toLongLong()});
            m_panel->setState(k.state);
            if (!k.episodes.isEmpty()) {
                m_panel->setEpisodes(QStringLiteral("7"), k.episodes);
            }
            const Reply r = c.get(detailPath);
            QVERIFY2(r.success(), k.name);
            QVERIFY2(r.object().value(QLatin1String("stale")).toBool() == k.stale, k.name);
            QStringList ids;
            for (const QJsonValue& v :
                 r.object().value(QLatin1String("episodes")).toObject().value(QLatin1String("1")).toArray()) {
                ids << str(v.toObject(), "id");
            }
            QVERIFY2(ids == k.season1, qPrintable(QStringLiteral("%1: %2").arg(k.name, ids.join(','))));
            for (const QString& ref : k.playable) {
                QVERIFY2(c.get(path(p, QStringLiteral("/stream/episode/") + ref)).success(), qPrintable(ref));
            }
            for (const QString& ref : k.gone) {
                QCOMPARE(c.get(path(p, QStringLiteral("/stream/episode/") + ref)).status, 404);
            }
        }

        // A panel that is down while the profile refreshes: the import fails, nothing
        // of the catalogue is lost.
        m_panel->setState(FakePanel::State::Down);
        QVERIFY(c.post(path(p, QStringLiteral("/refresh"))).success());
        QCOMPARE(str(c.waitForImport(p), "status"), QStringLiteral("error"));
        QVERIFY(c.get(path(p, QStringLiteral("/stream/episode/703"))).success());
        QVERIFY(c.get(detailPath).success());

        // A series the panel no longer lists goes, with its episodes.
        m_panel->setState(FakePanel::State::Up);
        m_panel->setSeriesListed(false);
        QVERIFY(c.post(path(p, QStringLiteral("/refresh"))).success());
        QCOMPARE(str(c.waitForImport(p), "status"), QStringLiteral("active"));
        QCOMPARE(c.get(detailPath).status, 404);
        QCOMPARE(c.get(path(p, QStringLiteral("/stream/episode/703"))).status, 404);
        QVERIFY(c.get(QStringLiteral("/series/") + seriesId(c, p, QStringLiteral("Lost"))).success());
        m_panel->setSeriesListed(true);
    }

    // A first view while the panel is down has no copy to fall back on.
    void xtreamSeriesFirstViewPanelDown() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("first-view"));
        m_panel->setState(FakePanel::State::Up);
        const QString p = str(c.createAndImport(m_panel->profile(QStringLiteral("F"))), "uuid");
        const QString id = seriesId(c, p, QStringLiteral("Lost"));
        m_panel->setState(FakePanel::State::Down);
        const Reply r = c.get(QStringLiteral("/series/") + id);
        QCOMPARE(r.status, 502);
        QCOMPARE(r.code(), QStringLiteral("SOURCE_UNAVAILABLE"));
        m_panel->setState(FakePanel::State::Up);
        QVERIFY(c.get(QStringLiteral("/series/") + id).success());
    }
};

QTEST_GUILESS_MAIN(TestServerLibrary)
#include "tst_server_library.moc"
