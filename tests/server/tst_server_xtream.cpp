// Xtream Codes import against a fake panel served by the test on loopback:
// real captured answers, and a panel with the inconsistencies panels have.

#include "ServerTestKit.h"

#include <QUrlQuery>

using namespace svtest;

namespace {

// A panel answering with the inconsistencies real panels have.
QJsonObject quirkyPanel() {
    // The fixture is one JSON object whose keys are action names, with "login" for the request
    // without an action; answer() picks the member to send.
    return QJsonDocument::fromJson(readFile(QStringLiteral(SOLVANE_TEST_FIXTURES "/quirky_panel.json"))).object();
}

// QJsonDocument holds an array or an object, so the two need separate calls. A plain value such as
// a number would come out as an empty object.
QByteArray compact(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

// The server under test fetches from m_panel, whose requests are handled on the event loop of the
// test's thread. A step that blocks this thread without running events would therefore hold up an
// import. The user name selects the panel: "iris" gets captured files, other names the quirky
// fixture.
class TestServerXtream : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    QHttpServer m_panel;
    quint16 m_panelPort = 0;
    // The action of each request in order of arrival, with an empty text for a login.
    // capturedPanel() counts entries here to tell a cached answer from a new request to the panel.
    QStringList m_seenActions;

    // Ends in a slash, so callers add paths without one. It is valid once initTestCase() has set
    // the port.
    QString panelUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_panelPort); }

    QJsonObject xtreamProfile(const QString& user, const QString& password) const {
        return {{"name", user}, {"type", "xtream"}, {"server_url", panelUrl() + QStringLiteral("player_api.php")},
                {"username", user}, {"password", password}, {"is_default", false}};
    }

    QHttpServerResponse answer(const QHttpServerRequest& req) {
        const QUrlQuery q(req.url());
        const QString user = q.queryItemValue(QStringLiteral("username"));
        // Full decoding is needed to turn %26 back into an ampersand. The password has a space and
        // an ampersand so that missing encoding on the server's side makes the login fail.
        const QString password = q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        const QString action = q.queryItemValue(QStringLiteral("action"));
        m_seenActions << action;
        // A refusal is sent with HTTP status 200 and auth set to 0, so the server has to read the
        // body to notice it.
        if (password != QLatin1String("s3cret p&ss")) {
            return QHttpServerResponse("application/json", R"({"user_info":{"auth":0}})");
        }
        if (user == QLatin1String("iris")) {
            const QString dir = dataFile(QStringLiteral("xtream/tellytv-go.xtream-codes/iris/"));
            if (action.isEmpty()) {
                return QHttpServerResponse("application/json", readFile(dir + QStringLiteral("auth.json")));
            }
            // The same captured show is returned whatever series is asked for, so the episode
            // checks do not depend on which series comes first.
            if (action == QLatin1String("get_series_info")) {
                return QHttpServerResponse("application/json",
                                           readFile(dataFile(QStringLiteral("xtream/ektotv-xtream-api/show.json"))));
            }
            // The files are named after the actions, so get_live_streams is answered from
            // get_live_streams.json.
            return QHttpServerResponse("application/json", readFile(dir + action + QStringLiteral(".json")));
        }
        const QJsonObject panel = quirkyPanel();
        const QString key = action.isEmpty() ? QStringLiteral("login") : action;
        // An action the fixture does not have gets an empty list, which the import must take as
        // "nothing there".
        return QHttpServerResponse("application/json", panel.contains(key) ? compact(panel.value(key)) : "[]");
    }

    QString uuidOf(const QJsonObject& p) { return p.value(QLatin1String("uuid")).toString(); }

private slots:
    void initTestCase() {
        // A small page size makes the captured lists span many pages, so totals have to come from
        // the pagination data and not from the length of an array.
        m_server = std::make_unique<TestServer>([](ServerConfig& c) { c.pageSize = 50; });
        m_panel.route(QStringLiteral("/player_api.php"), [this](const QHttpServerRequest& r) { return answer(r); });
        // Port 0 asks for a free port on loopback, and the return value is the port obtained, or 0
        // on failure.
        m_panelPort = m_panel.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_panelPort);
    }

    void cleanupTestCase() { m_server.reset(); }

    void capturedPanel() {
        if (readFile(dataFile(QStringLiteral("xtream/tellytv-go.xtream-codes/iris/auth.json"))).isEmpty()) {
            QSKIP("shared test data not present");
        }
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("iris"));
        QVERIFY(c.post(QStringLiteral("/profiles/validate"), xtreamProfile("iris", "s3cret p&ss")).success());
        const QJsonObject p = c.createAndImport(xtreamProfile("iris", "s3cret p&ss"));
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        QCOMPARE(count(p, "channels"), 8623);
        QCOMPARE(count(p, "movies"), 360);
        QCOMPARE(count(p, "series"), 12);
        const QString base = QStringLiteral("/profiles/") + uuidOf(p);

        // Live and movie addresses follow the panel's scheme, with the credentials encoded.
        const QJsonObject ch = c.get(base + QStringLiteral("/channels")).array().first().toObject();
        QCOMPARE(ch.value(QLatin1String("external_id")).toString(), QStringLiteral("303879"));
        QCOMPARE(ch.value(QLatin1String("epg_channel_id")).toString(), QStringLiteral("skysportsnews.uk"));
        // The password "s3cret p&ss" must appear as s3cret%20p%26ss, because a raw space or
        // ampersand would not survive in the address.
        QCOMPARE(c.get(base + QStringLiteral("/stream/channel/303879")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("live/iris/s3cret%20p%26ss/303879.ts"));
        QCOMPARE(c.get(base + QStringLiteral("/stream/movie/303099")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("movie/iris/s3cret%20p%26ss/303099.mkv"));
        const QJsonObject movie = c.get(base + QStringLiteral("/movies")).array().first().toObject();
        QCOMPARE(movie.value(QLatin1String("year")).toInt(), 2008);

        // Categories keep the panel's ids; a category filter narrows the list.
        const QJsonArray cats = c.get(base + QStringLiteral("/categories?kind=live")).array();
        QVERIFY(!cats.isEmpty());
        int sum = 0;
        for (const QJsonValue& v : cats) {
            sum += v.toObject().value(QLatin1String("count")).toInt();
        }
        // Channels whose category the panel does not list are in no category.
        const QString dir = dataFile(QStringLiteral("xtream/tellytv-go.xtream-codes/iris/"));
        QSet<QString> listed;
        for (const QJsonValue& v : QJsonDocument::fromJson(readFile(dir + QStringLiteral("get_live_categories.json"))).array()) {
            listed.insert(v.toObject().value(QLatin1String("category_id")).toString());
        }
        int expected = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(readFile(dir + QStringLiteral("get_live_streams.json"))).array()) {
            // Adds 1 for a stream whose category is listed and 0 otherwise. The id goes through
            // QVariant, so it matches whether the panel wrote it as a number or as text.
            expected += listed.contains(v.toObject().value(QLatin1String("category_id")).toVariant().toString());
        }
        QCOMPARE(sum, expected);
        const QString cat = cats.first().toObject().value(QLatin1String("external_id")).toString();
        const int inCat = cats.first().toObject().value(QLatin1String("count")).toInt();
        // The filter takes the panel's own category id, and the total must agree with the count
        // given in the category list.
        QCOMPARE(c.get(base + QStringLiteral("/channels?category=") + cat)
                     .meta().value(QLatin1String("pagination")).toObject().value(QLatin1String("total")).toInt(),
                 inCat);

        // A series' episodes come from get_series_info on first view, then from the cache.
        const QJsonObject series = c.get(base + QStringLiteral("/series")).array().first().toObject();
        const QString detailPath = QStringLiteral("/series/%1").arg(series.value(QLatin1String("id")).toInt());
        // Counted relative to this moment, so requests made during the import do not matter. The
        // two detail views that follow may add one request between them.
        const int before = int(m_seenActions.count(QStringLiteral("get_series_info")));
        const QJsonObject detail = c.get(detailPath).object();
        QCOMPARE(detail.value(QLatin1String("plot")).toString().isEmpty(), false);
        const QJsonArray episodes = detail.value(QLatin1String("episodes")).toObject().value(QLatin1String("1")).toArray();
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes.first().toObject().value(QLatin1String("id")).toString(), QStringLiteral("935666"));
        // The duration is in whole seconds: 2214 is 36 minutes and 54 seconds.
        QCOMPARE(episodes.first().toObject().value(QLatin1String("duration_seconds")).toInt(), 2214);
        c.get(detailPath);
        QCOMPARE(int(m_seenActions.count(QStringLiteral("get_series_info"))), before + 1);
        QCOMPARE(c.get(base + QStringLiteral("/stream/episode/935666")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("series/iris/s3cret%20p%26ss/935666.mp4"));

        // The password is kept encrypted.
        QVERIFY(!readFile(m_server->app->service().dbPath()).contains("s3cret p&ss"));
        // Looks for the part before the space, which reads the same in the plain and the
        // percent-encoded password, so either form in the answer would be found.
        QVERIFY(!c.get(QStringLiteral("/profiles")).raw.contains("s3cret"));
    }

    void inconsistentPanel() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("quirky"));
        const QJsonObject p = c.createAndImport(xtreamProfile("quirky", "s3cret p&ss"));
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        QCOMPARE(count(p, "channels"), 2);  // the entry without an id is skipped
        QCOMPARE(count(p, "movies"), 1);
        QCOMPARE(count(p, "series"), 1);
        const QString base = QStringLiteral("/profiles/") + uuidOf(p);

        const QJsonArray channels = c.get(base + QStringLiteral("/channels")).array();
        // The expected name is built from the stream id 10, the same id the stream address below
        // uses.
        QCOMPARE(channels.at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Channel 10"));
        // Must be an explicit JSON null; a missing member would compare as undefined and fail.
        QCOMPARE(channels.at(0).toObject().value(QLatin1String("logo")), QJsonValue(QJsonValue::Null));
        // The id is larger than 2147483647, the most a signed 32-bit integer holds, so it has to
        // be carried as text or in a wider type.
        QCOMPARE(channels.at(1).toObject().value(QLatin1String("category_id")).toString(), QStringLiteral("2707855417"));
        QCOMPARE(c.get(base + QStringLiteral("/stream/channel/10")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("live/quirky/s3cret%20p%26ss/10.m3u8"));  // only m3u8 allowed

        QStringList cats;
        for (const QJsonValue& v : c.get(base + QStringLiteral("/categories?kind=live")).array()) {
            cats << v.toObject().value(QLatin1String("name")).toString();
        }
        QCOMPARE(cats, (QStringList{"News", "Category 2707855417"}));  // the empty one is left out

        const QJsonObject film = c.get(base + QStringLiteral("/movies")).array().first().toObject();
        QCOMPARE(film.value(QLatin1String("rating")), QJsonValue(QJsonValue::Null));
        QCOMPARE(c.get(base + QStringLiteral("/stream/movie/20")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("movie/quirky/s3cret%20p%26ss/20.mp4"));
        const QJsonObject show = c.get(base + QStringLiteral("/series")).array().first().toObject();
        QCOMPARE(show.value(QLatin1String("rating")).toDouble(), 9.0);

        // Episodes as a list of per-season lists, "info": [] and text numbers.
        const QJsonObject detail = c.get(QStringLiteral("/series/%1").arg(show.value(QLatin1String("id")).toInt())).object();
        const QJsonObject eps = detail.value(QLatin1String("episodes")).toObject();
        // Whatever form the panel uses, clients get an object keyed by season number, with a list
        // of episodes under each key.
        QCOMPARE(eps.keys(), (QStringList{"1", "2"}));
        const QJsonObject second = eps.value(QLatin1String("2")).toArray().first().toObject();
        // As toInt() gives 0 for a text, the server must have converted the panel's number before
        // passing it on.
        QCOMPARE(second.value(QLatin1String("episode_num")).toInt(), 2);
        QCOMPARE(second.value(QLatin1String("poster")).toString(), QStringLiteral("http://img/e2.jpg"));
        QCOMPARE(c.get(base + QStringLiteral("/stream/episode/301")).object().value(QLatin1String("url")).toString(),
                 panelUrl() + QStringLiteral("series/quirky/s3cret%20p%26ss/301.mkv"));
    }

    void refusedCredentials() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("wrong"));
        // Any password but the expected one takes the auth 0 branch of answer(). Validation
        // reports this as an error to the caller, with status 422.
        const Reply r = c.post(QStringLiteral("/profiles/validate"), xtreamProfile("quirky", "wrong"));
        QCOMPARE(r.status, 422);
        QCOMPARE(r.code(), QStringLiteral("SOURCE_INVALID"));
        // Creating the profile with the same password still yields a profile, but its import ends
        // in the state "error" with a message meant for the user.
        const QJsonObject p = c.createAndImport(xtreamProfile("quirky", "wrong"));
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("error"));
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("message")).toString(),
                 QStringLiteral("The server refused the username or password."));
    }
};

QTEST_GUILESS_MAIN(TestServerXtream)
#include "tst_server_xtream.moc"
