// The service over real HTTP on loopback: envelope and errors, devices and
// tokens, profiles with a playlist import, catalogue paging and search, sync,
// account isolation, notifications, pairing and the source safety rules.

#include "ServerTestKit.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>

using namespace svtest;

class TestServerApi : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<SourceHost> m_host;
    // One account with an imported playlist, shared by the read-only tests.
    std::unique_ptr<Client> m_alice;
    QString m_aliceProfile;

    QString base() const { return m_server->base(); }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>([](ServerConfig& c) {
            c.pageSize = 10;
            c.maintenance = true;
            c.maintenanceMessage = QStringLiteral("Back at noon.");
            c.latestVersion = QStringLiteral("1.4.0");
            c.latestBuild = 14;
            c.minimumBuild = 10;
            c.downloadUrl = QStringLiteral("https://example.com/solvane.exe");
            c.publicUrl = QStringLiteral("https://tv.example.com/");
        });
        m_host = std::make_unique<SourceHost>();
        m_alice = std::make_unique<Client>(base());
        m_alice->registerDevice(QStringLiteral("alice-pc"));
        // A playlist with channels in groups, movies and the episodes of two series.
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 1; i <= 23; ++i) {
            m3u += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" tvg-logo=\"http://img/c" +
                   QByteArray::number(i) + ".png\" group-title=\"" + (i % 2 ? "News" : "Sport;News") +
                   "\",Channel " + QByteArray::number(i) + "\nhttp://tv.example/live/" +
                   QByteArray::number(i) + ".m3u8\n";
        }
        m3u += "#EXTINF:-1 group-title=\"Кино\",Новости Первый\nhttp://tv.example/live/ru.m3u8\n";
        m3u += "#EXTINF:-1 group-title=\"VOD\",Heat (1995)\nhttp://tv.example/movie/u/p/100.mkv\n";
        m3u += "#EXTINF:-1 group-title=\"VOD\",Up (2009)\nhttp://tv.example/movie/u/p/101.mp4\n";
        for (int s = 1; s <= 2; ++s) {
            for (int e = 1; e <= 3; ++e) {
                m3u += "#EXTINF:-1 group-title=\"Series\",Dark S0" + QByteArray::number(s) + "E0" +
                       QByteArray::number(e) + " Chapter\nhttp://tv.example/series/u/p/" +
                       QByteArray::number(s * 10 + e) + ".mp4\n";
            }
        }
        m3u += "#EXTINF:-1 group-title=\"Series\",Lost 1x01\nhttp://tv.example/series/u/p/900.mkv\n";
        m_host->put(QStringLiteral("main.m3u"), m3u);
        const QJsonObject p =
            m_alice->createAndImport(m3uProfile(QStringLiteral("Main"), m_host->url("/inline/main.m3u")));
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        m_aliceProfile = p.value(QLatin1String("uuid")).toString();
        QCOMPARE(count(p, "channels"), 24);
        QCOMPARE(count(p, "movies"), 2);
        QCOMPARE(count(p, "series"), 2);
        QVERIFY(!p.value(QLatin1String("last_sync_at")).toString().isEmpty());
        QCOMPARE(p.value(QLatin1String("status")).toString(), QStringLiteral("active"));
        QCOMPARE(p.value(QLatin1String("is_default")), QJsonValue(true)); // the first profile
    }

    void cleanupTestCase() {
        m_alice.reset();
        m_host.reset();
        m_server.reset();
    }

    void envelopeAndErrors() {
        Client anon(base());
        struct Case {
            QByteArray method;
            QString path;
            QByteArray body;
            QByteArray token;
            int status;
            QString code;
        };
        const QList<Case> cases = {
            {"GET", "/no/such/path", {}, {}, 404, "NOT_FOUND"},
            {"GET", "/profiles", {}, {}, 401, "UNAUTHORIZED"},
            {"GET", "/profiles", {}, "not-a-token", 401, "UNAUTHORIZED"},
            {"GET", "/config", {}, m_alice->token() + "x", 401, "UNAUTHORIZED"},
            {"PUT", "/profiles", {}, m_alice->token(), 405, "METHOD_NOT_ALLOWED"},
            {"POST", "/sync", "{not json", m_alice->token(), 400, "BAD_REQUEST"},
            {"POST", "/sync", "[1,2]", m_alice->token(), 400, "BAD_REQUEST"},
            {"POST", "/devices/register", "{}", {}, 422, "VALIDATION_ERROR"},
            {"POST", "/sync", QByteArray(1050 * 1024, ' '), m_alice->token(), 413, "PAYLOAD_TOO_LARGE"},
        };
        for (const Case& c : cases) {
            anon.setToken(c.token);
            const Reply r = anon.send(c.method, c.path, c.body);
            QVERIFY2(r.status == c.status,
                     qPrintable(c.path + QStringLiteral(" -> ") + QString::number(r.status)));
            QCOMPARE(r.body.value(QLatin1String("success")), QJsonValue(false));
            QCOMPARE(r.code(), c.code);
            QVERIFY(!r.body.value(QLatin1String("error"))
                         .toObject()
                         .value(QLatin1String("message"))
                         .toString()
                         .isEmpty());
        }
        // A body far over the limit is not buffered: the server answers 413 and closes.
        // (The server accepts on this thread, so wait with the event loop running.)
        QTcpSocket raw;
        const QUrl url(base());
        raw.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
        QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QAbstractSocket::ConnectedState, 5000);
        raw.write("POST /api/v2/sync HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  "Content-Length: 50000000\r\n\r\n");
        raw.write(QByteArray(64 * 1024, 'x'));
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer += raw.readAll()).contains("\r\n\r\n"), 30000);
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(40).constData());

        // Outside the API base as well.
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(
            QString(base()).replace(QLatin1String("/api/v2"), QString()) + QStringLiteral("/index.html"))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("success")),
                 QJsonValue(false));
        delete reply;
    }

    void registration() {
        Client a(base());
        const QString uuid = a.registerDevice(QStringLiteral("shared-install"));
        const QByteArray token = a.token();
        QVERIFY(token.size() >= 43); // 256 random bits in base64
        QVERIFY(a.get(QStringLiteral("/profiles")).success());

        // The install id is not a credential: without the token it makes a new device.
        Client b(base());
        const QString other = b.registerDevice(QStringLiteral("shared-install"));
        QVERIFY(other != uuid);
        QVERIFY(b.token() != token);
        QVERIFY(b.get(QStringLiteral("/profiles")).array().isEmpty());

        // With its own token the device is the same one, and is told so.
        const Reply again = a.post(QStringLiteral("/devices/register"),
                                   {{QStringLiteral("install_id"), QStringLiteral("shared-install")},
                                    {QStringLiteral("build"), QStringLiteral("7")}});
        QCOMPARE(again.status, 200);
        QCOMPARE(again.object().value(QLatin1String("device_uuid")).toString(), uuid);
        QCOMPARE(again.object().value(QLatin1String("is_new")), QJsonValue(false));

        // Tokens are kept only as hashes.
        const QByteArray db = readFile(m_server->app->service().dbPath());
        QVERIFY(!db.contains(token));
        QVERIFY(!db.contains(b.token()));

        // Signing out keeps the device registered.
        QVERIFY(a.post(QStringLiteral("/auth/logout")).success());
        QVERIFY(a.get(QStringLiteral("/config")).success());
    }

    void configAndVersion() {
        const QJsonObject config = m_alice->get(QStringLiteral("/config")).object();
        QCOMPARE(config.value(QLatin1String("maintenance")).toObject().value(QLatin1String("enabled")),
                 QJsonValue(true));
        QCOMPARE(
            config.value(QLatin1String("maintenance")).toObject().value(QLatin1String("message")).toString(),
            QStringLiteral("Back at noon."));

        struct Case {
            QString build;
            bool available;
            bool mandatory;
        };
        for (const Case& c : {Case{"14", false, false}, Case{"12", true, false}, Case{"3", true, true},
                              Case{"abc", true, true}}) {
            const QJsonObject v =
                m_alice->get(QStringLiteral("/app/version?platform=windows&build=") + c.build).object();
            QCOMPARE(v.value(QLatin1String("latest_version")).toString(), QStringLiteral("1.4.0"));
            QCOMPARE(v.value(QLatin1String("latest_build")).toInt(), 14);
            QCOMPARE(v.value(QLatin1String("update_available")), QJsonValue(c.available));
            QCOMPARE(v.value(QLatin1String("mandatory")), QJsonValue(c.mandatory));
            QCOMPARE(v.value(QLatin1String("download_url")).toString(),
                     QStringLiteral("https://example.com/solvane.exe"));
        }
    }

    void profileValidation() {
        struct Case {
            QJsonObject body;
            int status;
            QString code;
        };
        const QList<Case> cases = {
            {{{"type", "ftp"}}, 422, "VALIDATION_ERROR"},
            {{{"type", "xtream"}, {"server_url", "http://x"}, {"username", "u"}}, 422, "VALIDATION_ERROR"},
            {{{"type", "m3u_url"}, {"m3u_url", "file:///etc/passwd"}}, 422, "VALIDATION_ERROR"},
            {{{"type", "m3u_url"}, {"m3u_url", m_host->url("/inline/missing.m3u")}}, 422, "SOURCE_INVALID"},
            {{{"type", "m3u_url"}, {"m3u_url", m_host->url("/inline/main.m3u")}}, 200, ""},
        };
        for (const Case& c : cases) {
            const Reply r = m_alice->post(QStringLiteral("/profiles/validate"), c.body);
            QCOMPARE(r.status, c.status);
            if (c.status == 200) {
                QCOMPARE(r.object().value(QLatin1String("valid")), QJsonValue(true));
            } else {
                QCOMPARE(r.code(), c.code);
            }
        }
        // Create checks the input too, and needs a name.
        QCOMPARE(
            m_alice->post(QStringLiteral("/profiles"), {{"type", "m3u_url"}, {"m3u_url", m_host->url("/x")}})
                .status,
            422);
    }

    void profileLifecycle() {
        Client c(base());
        c.registerDevice(QStringLiteral("lifecycle"));
        m_host->put(QStringLiteral("two.m3u"),
                    "#EXTM3U\n#EXTINF:-1,A\nhttp://a/1\n#EXTINF:-1,B\nhttp://a/2\n");
        const QJsonObject first =
            c.createAndImport(m3uProfile(QStringLiteral("First"), m_host->url("/inline/two.m3u")));
        const QJsonObject second =
            c.createAndImport(m3uProfile(QStringLiteral("Second"), m_host->url("/inline/two.m3u"), true));
        const QString a = first.value(QLatin1String("uuid")).toString();
        const QString b = second.value(QLatin1String("uuid")).toString();
        QCOMPARE(count(second, "channels"), 2);

        auto defaults = [&] {
            QStringList out;
            for (const QJsonValue& v : c.get(QStringLiteral("/profiles")).array()) {
                if (v.toObject().value(QLatin1String("is_default")) == QJsonValue(true)) {
                    out << v.toObject().value(QLatin1String("uuid")).toString();
                }
            }
            return out;
        };
        QCOMPARE(defaults(), QStringList{b});
        QVERIFY(c.post(QStringLiteral("/profiles/") + a + QStringLiteral("/set-default")).success());
        QCOMPARE(defaults(), QStringList{a});

        // A refresh imports again and picks up the changed playlist.
        m_host->put(QStringLiteral("two.m3u"), "#EXTM3U\n#EXTINF:-1,A\nhttp://a/1\n");
        QVERIFY(c.post(QStringLiteral("/profiles/") + a + QStringLiteral("/refresh")).success());
        QTRY_COMPARE_WITH_TIMEOUT(count(c.waitForImport(a), "channels"), 1, 20000);

        // A failed import says so and keeps what was there.
        m_host->put(QStringLiteral("two.m3u"), "<html>not a playlist</html>");
        QVERIFY(c.post(QStringLiteral("/profiles/") + a + QStringLiteral("/refresh")).success());
        QTRY_COMPARE_WITH_TIMEOUT(c.waitForImport(a).value(QLatin1String("status")).toString(),
                                  QStringLiteral("error"), 20000);
        const QJsonObject failed = c.waitForImport(a);
        QCOMPARE(failed.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("failed"));
        QVERIFY(!failed.value(QLatin1String("import"))
                     .toObject()
                     .value(QLatin1String("message"))
                     .toString()
                     .isEmpty());
        QCOMPARE(c.get(QStringLiteral("/profiles/") + a + QStringLiteral("/channels")).array().size(), 1);

        // Delete removes the profile and its catalogue; the other becomes the default.
        QVERIFY(c.del(QStringLiteral("/profiles/") + a).success());
        QCOMPARE(c.get(QStringLiteral("/profiles/") + a + QStringLiteral("/channels")).status, 404);
        QCOMPARE(c.del(QStringLiteral("/profiles/") + a).status, 404);
        QCOMPARE(defaults(), QStringList{b});
        QVERIFY(m_server->app->service().imports().waitForIdle(20000));
        Db db(m_server->app->service().dbPath());
        QCOMPARE(
            testsql::scalar(db, QStringLiteral("SELECT count(*) FROM profiles WHERE uuid=?"), {a}).toInt(),
            0);
    }

    void paging() {
        const QString p = QStringLiteral("/profiles/") + m_aliceProfile;
        const Reply first = m_alice->get(p + QStringLiteral("/channels"));
        QCOMPARE(first.array().size(), 10);
        QCOMPARE(first.meta()
                     .value(QLatin1String("pagination"))
                     .toObject()
                     .value(QLatin1String("last_page"))
                     .toInt(),
                 3);
        const QJsonObject ch = first.array().first().toObject();
        QCOMPARE(ch.value(QLatin1String("name")).toString(), QStringLiteral("Channel 1"));
        QCOMPARE(ch.value(QLatin1String("logo")).toString(), QStringLiteral("http://img/c1.png"));
        QCOMPARE(ch.value(QLatin1String("epg_channel_id")).toString(), QStringLiteral("c1"));
        QVERIFY(!ch.value(QLatin1String("external_id")).toString().isEmpty());

        // Pages follow one another without gaps or repeats.
        QSet<QString> seen;
        for (int page = 1; page <= 3; ++page) {
            for (const QJsonValue& v :
                 m_alice->get(p + QStringLiteral("/channels?page=%1").arg(page)).array()) {
                seen.insert(v.toObject().value(QLatin1String("external_id")).toString());
            }
        }
        QCOMPARE(seen.size(), 24);
        QVERIFY(m_alice->get(p + QStringLiteral("/channels?page=4")).array().isEmpty());
        QCOMPARE(m_alice->get(p + QStringLiteral("/channels?page=0")).status, 422);

        const QJsonObject movie = m_alice->get(p + QStringLiteral("/movies")).array().first().toObject();
        QCOMPARE(movie.value(QLatin1String("title")).toString(), QStringLiteral("Heat (1995)"));
        QCOMPARE(movie.value(QLatin1String("year")).toInt(), 1995);
    }

    void categoriesAndSearch() {
        const QString p = QStringLiteral("/profiles/") + m_aliceProfile;
        const QJsonArray cats = m_alice->get(p + QStringLiteral("/categories?kind=live")).array();
        QStringList names;
        QString news, sport;
        for (const QJsonValue& v : cats) {
            const QJsonObject o = v.toObject();
            names << o.value(QLatin1String("name")).toString();
            if (o.value(QLatin1String("name")).toString() == QLatin1String("News")) {
                news = o.value(QLatin1String("external_id")).toString();
            } else if (o.value(QLatin1String("name")).toString() == QLatin1String("Sport")) {
                sport = o.value(QLatin1String("external_id")).toString();
            }
        }
        QCOMPARE(names, (QStringList{"News", "Sport", "Кино"}));
        QCOMPARE(m_alice->get(p + QStringLiteral("/categories?kind=movie")).array().size(), 1);
        QCOMPARE(m_alice->get(p + QStringLiteral("/categories?kind=bogus")).status, 422);

        // An entry in "Sport;News" is in both categories.
        auto total = [&](const QString& query) {
            return m_alice->get(p + query)
                .meta()
                .value(QLatin1String("pagination"))
                .toObject()
                .value(QLatin1String("total"))
                .toInt();
        };
        QCOMPARE(total(QStringLiteral("/channels?category=") + news), 23);
        QCOMPARE(total(QStringLiteral("/channels?category=") + sport), 11);
        QCOMPARE(total(QStringLiteral("/channels?category=unknown")), 0);

        struct Case {
            QString query;
            int total;
        };
        for (const Case& c :
             {Case{"/channels?search=channel%202", 5},                                // 2, 20..23
              Case{"/channels?search=CHANNEL%202", 5},                                // case does not matter
              Case{"/channels?search=%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8", 1}, // "новости"
              Case{"/channels?search=21", 1}, // short texts still match
              Case{"/channels?search=zzz", 0}, Case{"/movies?search=heat", 1},
              Case{"/series?search=dar", 1}}) {
            QVERIFY2(total(c.query) == c.total, qPrintable(c.query));
        }
        QCOMPARE(total(QStringLiteral("/channels?category=") + sport + QStringLiteral("&search=channel%202")),
                 3);
    }

    void streamsAndSeries() {
        const QString p = QStringLiteral("/profiles/") + m_aliceProfile;
        const QJsonObject ch = m_alice->get(p + QStringLiteral("/channels")).array().first().toObject();
        const Reply s = m_alice->get(p + QStringLiteral("/stream/channel/") +
                                     ch.value(QLatin1String("external_id")).toString());
        QCOMPARE(s.object().value(QLatin1String("url")).toString(),
                 QStringLiteral("http://tv.example/live/1.m3u8"));
        QCOMPARE(m_alice->get(p + QStringLiteral("/stream/channel/nope")).status, 404);
        QCOMPARE(m_alice->get(p + QStringLiteral("/stream/series/x")).status, 404);

        const QJsonArray series = m_alice->get(p + QStringLiteral("/series")).array();
        QCOMPARE(series.size(), 2);
        const QJsonObject dark = series.first().toObject();
        QCOMPARE(dark.value(QLatin1String("title")).toString(), QStringLiteral("Dark"));
        const Reply detail =
            m_alice->get(QStringLiteral("/series/%1").arg(dark.value(QLatin1String("id")).toInt()));
        QVERIFY(detail.success());
        const QJsonObject episodes = detail.object().value(QLatin1String("episodes")).toObject();
        QCOMPARE(episodes.keys(), (QStringList{"1", "2"}));
        const QJsonObject e = episodes.value(QLatin1String("2")).toArray().at(2).toObject();
        QCOMPARE(e.value(QLatin1String("episode_num")).toInt(), 3);
        QCOMPARE(e.value(QLatin1String("title")).toString(), QStringLiteral("Chapter"));
        QCOMPARE(detail.object().value(QLatin1String("seasons")).toArray().size(), 2);
        const Reply url =
            m_alice->get(p + QStringLiteral("/stream/episode/") + e.value(QLatin1String("id")).toString());
        QCOMPARE(url.object().value(QLatin1String("url")).toString(),
                 QStringLiteral("http://tv.example/series/u/p/23.mp4"));
        QCOMPARE(m_alice->get(QStringLiteral("/series/999999")).status, 404);
    }

    // The headers a playlist asks for come with its stream's address; the profile's own user
    // agent and referrer fill in what the playlist leaves out, never over what it says.
    void streamHeaders() {
        Client carol(base());
        carol.registerDevice(QStringLiteral("carol-pc"));
        m_host->put(
            QStringLiteral("headers.m3u"),
            "#EXTM3U\n#EXTINF:-1 tvg-id=\"h1\",Guarded\n#EXTVLCOPT:http-user-agent=Box/1.0\n"
            "#EXTVLCOPT:http-referrer=http://portal.example/\n#EXTVLCOPT:http-origin=http://portal.example\n"
            "http://tv.example/live/g.m3u8\n"
            "#EXTINF:-1 tvg-id=\"h2\",Open\nhttp://tv.example/live/o.m3u8\n"
            "#EXTINF:-1 tvg-id=\"h3\",Half\nhttp://tv.example/live/h.m3u8|User-Agent=Pipe/2\n");
        const QJsonObject profile =
            carol.createAndImport(m3uProfile(QStringLiteral("Headers"), m_host->url("/inline/headers.m3u")));
        const QString p = QStringLiteral("/profiles/") + profile.value(QLatin1String("uuid")).toString();
        auto headersOf = [&] {
            QHash<QString, QJsonObject> answers;
            for (const QJsonValue v : carol.get(p + QStringLiteral("/channels")).array()) {
                const QJsonObject ch = v.toObject();
                const Reply r = carol.get(p + QStringLiteral("/stream/channel/") +
                                          ch.value(QLatin1String("external_id")).toString());
                if (r.success()) {
                    answers.insert(ch.value(QLatin1String("name")).toString(),
                                   r.object().value(QLatin1String("headers")).toObject());
                }
            }
            return answers;
        };
        QHash<QString, QJsonObject> answers = headersOf();
        const QJsonObject guarded{{"User-Agent", "Box/1.0"},
                                  {"Referer", "http://portal.example/"},
                                  {"Origin", "http://portal.example"}};
        QCOMPARE(answers.value(QStringLiteral("Guarded")), guarded);
        QVERIFY(answers.contains(QStringLiteral("Open")));
        QCOMPARE(answers.value(QStringLiteral("Open")), QJsonObject());
        QCOMPARE(answers.value(QStringLiteral("Half")), (QJsonObject{{"User-Agent", "Pipe/2"}}));

        const Reply edited = carol.send(
            "PATCH", p,
            QJsonDocument(QJsonObject{{"user_agent", "Own/3"}, {"referrer", "http://own.example/"}})
                .toJson());
        QCOMPARE(edited.status, 200);
        answers = headersOf();
        QCOMPARE(answers.value(QStringLiteral("Guarded")), guarded);
        QCOMPARE(answers.value(QStringLiteral("Open")),
                 (QJsonObject{{"User-Agent", "Own/3"}, {"Referer", "http://own.example/"}}));
        QCOMPARE(answers.value(QStringLiteral("Half")),
                 (QJsonObject{{"User-Agent", "Pipe/2"}, {"Referer", "http://own.example/"}}));
    }

    void syncPushPull() {
        Client c(base());
        c.registerDevice(QStringLiteral("sync"));
        m_host->put(QStringLiteral("s.m3u"), "#EXTM3U\n#EXTINF:-1,A\nhttp://a/1\n");
        const QString p = c.createAndImport(m3uProfile(QStringLiteral("S"), m_host->url("/inline/s.m3u")))
                              .value(QLatin1String("uuid"))
                              .toString();
        auto op = [&](const QString& id, const QString& type, const QString& action,
                      const QJsonObject& payload) {
            QJsonObject full = payload;
            full.insert(QStringLiteral("profile_uuid"), p);
            return QJsonObject{{"client_op_id", id}, {"type", type}, {"action", action}, {"payload", full}};
        };
        const QJsonArray ops = {
            op("op-1", "favorite", "upsert",
               {{"item_type", "movie"}, {"item_ref", "m1"}, {"title", "Heat"}, {"poster", QJsonValue()}}),
            op("op-2", "favorite", "upsert",
               {{"item_type", "channel"}, {"item_ref", "c1"}, {"title", "One"}}),
            op("op-3", "continue_watching", "upsert",
               {{"item_type", "movie"},
                {"item_ref", "m1"},
                {"title", "Heat"},
                {"position_seconds", 600},
                {"duration_seconds", 1000}}),
            op("op-4", "continue_watching", "upsert",
               {{"item_type", "episode"},
                {"item_ref", "e9"},
                {"series_ref", "s1"},
                {"season", 1},
                {"episode", 2},
                {"position_seconds", 950},
                {"duration_seconds", 1000}}),
            op("op-5", "favorite", "delete", {{"item_type", "channel"}, {"item_ref", "c1"}}),
            op("op-6", "bogus", "upsert", {{"item_type", "movie"}, {"item_ref", "m1"}}),
        };
        const Reply pushed = c.post(QStringLiteral("/sync"), {{"ops", ops}});
        QVERIFY(pushed.success());
        const qint64 version = pushed.object().value(QLatin1String("sync_version")).toInteger();
        QCOMPARE(version, 5);
        QCOMPARE(pushed.object().value(QLatin1String("rejected")).toArray().size(), 1);

        // The same batch again changes nothing.
        const Reply again = c.post(QStringLiteral("/sync"), {{"ops", ops}});
        QCOMPARE(again.object().value(QLatin1String("sync_version")).toInteger(), version);
        QCOMPARE(again.object().value(QLatin1String("duplicates")).toInt(), 6);

        const Reply all = c.get(QStringLiteral("/sync?since=0"));
        QCOMPARE(all.meta().value(QLatin1String("sync_version")).toInteger(), version);
        const QJsonArray favs = all.object().value(QLatin1String("favorite")).toArray();
        QCOMPARE(favs.size(), 2);
        QCOMPARE(favs.last().toObject().value(QLatin1String("deleted")), QJsonValue(true));
        QCOMPARE(all.object().value(QLatin1String("continue_watching")).toArray().size(), 2);
        const Reply none = c.get(QStringLiteral("/sync?since=%1").arg(version));
        QVERIFY(none.object().value(QLatin1String("favorite")).toArray().isEmpty());
        QCOMPARE(none.meta().value(QLatin1String("sync_version")).toInteger(), version);
        QCOMPARE(c.get(QStringLiteral("/sync?since=-1")).status, 422);
        QCOMPARE(c.post(QStringLiteral("/sync"), {{"nope", 1}}).status, 422);

        // What the screens read is derived from the operations.
        const QJsonArray favorites =
            c.get(QStringLiteral("/profiles/") + p + QStringLiteral("/favorites")).array();
        QCOMPARE(favorites.size(), 1);
        QCOMPARE(favorites.first().toObject().value(QLatin1String("item_ref")).toString(),
                 QStringLiteral("m1"));
        const QJsonArray cont =
            c.get(QStringLiteral("/profiles/") + p + QStringLiteral("/continue-watching")).array();
        QCOMPARE(cont.size(), 1); // the episode at 95 % counts as finished
        const QJsonObject heat = cont.first().toObject();
        QCOMPARE(heat.value(QLatin1String("position_seconds")).toInt(), 600);
        QCOMPARE(heat.value(QLatin1String("duration_seconds")).toInt(), 1000);
        QCOMPARE(heat.value(QLatin1String("progress_percent")).toDouble(), 60.0);
        const QJsonArray recent =
            c.get(QStringLiteral("/profiles/") + p + QStringLiteral("/recently-played")).array();
        QCOMPARE(recent.size(), 2);

        // Versions only grow.
        const Reply more = c.post(QStringLiteral("/sync"),
                                  {{"ops", QJsonArray{op("op-7", "favorite", "upsert",
                                                         {{"item_type", "series"}, {"item_ref", "s1"}})}}});
        QCOMPARE(more.object().value(QLatin1String("sync_version")).toInteger(), version + 1);
    }

    void accountsAreIsolated() {
        Client mallory(base());
        mallory.registerDevice(QStringLiteral("alice-pc")); // even with Alice's install id
        QVERIFY(mallory.get(QStringLiteral("/profiles")).array().isEmpty());
        const QString p = QStringLiteral("/profiles/") + m_aliceProfile;
        for (const QString& path :
             {p + "/channels", p + "/movies", p + "/series", p + "/categories", p + "/favorites",
              p + "/continue-watching", p + "/recently-played", p + "/stream/channel/x"}) {
            const Reply r = mallory.get(path);
            QVERIFY2(r.status == 404 && r.code() == QLatin1String("NOT_FOUND"), qPrintable(path));
        }
        QCOMPARE(mallory.post(p + QStringLiteral("/refresh")).status, 404);
        QCOMPARE(mallory.post(p + QStringLiteral("/set-default")).status, 404);
        QCOMPARE(mallory.del(p).status, 404);
        const QJsonObject series = m_alice->get(p + QStringLiteral("/series")).array().first().toObject();
        QCOMPARE(
            mallory.get(QStringLiteral("/series/%1").arg(series.value(QLatin1String("id")).toInt())).status,
            404);
        // Writing into someone else's profile is refused, and leaves it alone.
        const Reply push = mallory.post(
            QStringLiteral("/sync"),
            {{"ops", QJsonArray{QJsonObject{{"client_op_id", "x1"},
                                            {"type", "favorite"},
                                            {"action", "upsert"},
                                            {"payload", QJsonObject{{"profile_uuid", m_aliceProfile},
                                                                    {"item_type", "movie"},
                                                                    {"item_ref", "m9"}}}}}}});
        QCOMPARE(push.object().value(QLatin1String("rejected")).toArray().size(), 1);
        QVERIFY(m_alice->get(p + QStringLiteral("/favorites")).array().isEmpty());
        QVERIFY(mallory.get(QStringLiteral("/sync?since=0"))
                    .object()
                    .value(QLatin1String("favorite"))
                    .toArray()
                    .isEmpty());
    }

    void notifications() {
        Client c(base());
        c.registerDevice(QStringLiteral("notes"));
        Db db(m_server->app->service().dbPath());
        const QString account =
            testsql::scalar(
                db, QStringLiteral("SELECT a.uuid FROM accounts a JOIN devices d ON d.account_id=a.id "
                                   "WHERE d.install_id='notes'"))
                .toString();
        Service& service = m_server->app->service();
        const qint64 mine = service.postNotification(account, QStringLiteral("update"), QStringLiteral("New"),
                                                     QStringLiteral("Body"));
        service.postNotification(QString(), QStringLiteral("info"), QStringLiteral("Everyone"), QString());
        QCOMPARE(service.postNotification(QStringLiteral("no-such-account"), {}, QStringLiteral("x"), {}),
                 -1);

        const QJsonArray list = c.get(QStringLiteral("/notifications")).array();
        QCOMPARE(list.size(), 2);
        for (const QJsonValue& v : list) {
            QCOMPARE(v.toObject().value(QLatin1String("read")), QJsonValue(false));
            QVERIFY(!v.toObject().value(QLatin1String("created_at")).toString().isEmpty());
        }
        QVERIFY(c.post(QStringLiteral("/notifications/%1/read").arg(mine)).success());
        for (const QJsonValue& v : c.get(QStringLiteral("/notifications")).array()) {
            QCOMPARE(v.toObject().value(QLatin1String("read")),
                     QJsonValue(v.toObject().value(QLatin1String("id")).toInteger() == mine));
        }
        // Another account sees only the broadcast, and cannot touch the private one.
        QCOMPARE(m_alice->get(QStringLiteral("/notifications")).array().size(), 1);
        QCOMPARE(m_alice->post(QStringLiteral("/notifications/%1/read").arg(mine)).status, 404);
        QCOMPARE(m_alice->post(QStringLiteral("/notifications/abc/read")).status, 404);
    }

    void pairing() {
        Client tv(base());
        tv.registerDevice(QStringLiteral("living-room-tv"));
        const Reply created = tv.post(QStringLiteral("/pairing/create"));
        const QString token = created.object().value(QLatin1String("token")).toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(created.object().value(QLatin1String("qr_url")).toString(),
                 QStringLiteral("https://tv.example.com/pair/") + token);
        QCOMPARE(created.object().value(QLatin1String("code")).toString().size(), 6);
        QVERIFY(QDateTime::fromString(created.object().value(QLatin1String("expires_at")).toString(),
                                      Qt::ISODate) > QDateTime::currentDateTimeUtc());
        const QString status =
            QStringLiteral("/pairing/status?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
        QCOMPARE(tv.get(status).object().value(QLatin1String("status")).toString(),
                 QStringLiteral("pending"));
        // Only the TV that asked may watch the pairing.
        QCOMPARE(m_alice->get(status).status, 404);

        QCOMPARE(
            m_alice->post(QStringLiteral("/pairing/complete"), {{"token", token}, {"confirm", true}}).status,
            409);
        const Reply approved = m_alice->post(QStringLiteral("/pairing/approve"), {{"token", token}});
        QCOMPARE(approved.object()
                     .value(QLatin1String("tv_device"))
                     .toObject()
                     .value(QLatin1String("name"))
                     .toString(),
                 QStringLiteral("Test PC"));
        QCOMPARE(approved.object()
                     .value(QLatin1String("profiles"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QLatin1String("uuid"))
                     .toString(),
                 m_aliceProfile);
        QCOMPARE(m_alice->post(QStringLiteral("/pairing/complete"), {{"token", token}}).status, 422);
        QCOMPARE(m_alice
                     ->post(QStringLiteral("/pairing/complete"),
                            {{"token", token}, {"profile_uuid", "not-mine"}, {"confirm", true}})
                     .status,
                 404);
        QVERIFY(m_alice
                    ->post(QStringLiteral("/pairing/complete"),
                           {{"token", token}, {"profile_uuid", m_aliceProfile}, {"confirm", true}})
                    .success());
        // A pairing works once.
        QCOMPARE(
            m_alice->post(QStringLiteral("/pairing/complete"), {{"token", token}, {"confirm", true}}).code(),
            QStringLiteral("PAIRING_USED"));

        const QJsonObject done = tv.get(status).object();
        QCOMPARE(done.value(QLatin1String("status")).toString(), QStringLiteral("completed"));
        const QByteArray newToken = done.value(QLatin1String("device_token")).toString().toLatin1();
        QVERIFY(!newToken.isEmpty());
        QVERIFY(!tv.get(status).object().contains(QLatin1String("device_token"))); // handed over once
        // With it the TV sees the approving account's profiles.
        tv.setToken(newToken);
        QCOMPARE(tv.get(QStringLiteral("/profiles"))
                     .array()
                     .first()
                     .toObject()
                     .value(QLatin1String("uuid"))
                     .toString(),
                 m_aliceProfile);
    }

    void pairingExpires() {
        TestServer quick([](ServerConfig& c) { c.pairingTtlSeconds = 1; });
        Client tv(quick.base()), phone(quick.base());
        tv.registerDevice(QStringLiteral("tv"));
        phone.registerDevice(QStringLiteral("phone"));
        const QJsonObject created = tv.post(QStringLiteral("/pairing/create")).object();
        const QString token = created.value(QLatin1String("token")).toString();
        // Expiry is in whole seconds: wait for it, however long the second takes to pass.
        QTRY_COMPARE_WITH_TIMEOUT(tv.get(QStringLiteral("/pairing/status?token=") + token)
                                      .object()
                                      .value(QLatin1String("status"))
                                      .toString(),
                                  QStringLiteral("expired"), 10000);
        QCOMPARE(phone.post(QStringLiteral("/pairing/approve"), {{"token", token}}).code(),
                 QStringLiteral("PAIRING_EXPIRED"));
        QCOMPARE(phone.post(QStringLiteral("/pairing/approve"), {{"token", "unknown"}}).status, 404);
    }

    // A server that does not listen on loopback refuses private sources; limits
    // on size and time end a fetch.
    void sourceSafety() {
        TestServer strict([](ServerConfig& c) {
            c.allowPrivateSources = 0;
            c.maxDownloadBytes = 200;
            c.fetchIdleTimeoutMs = 500;
        });
        Client c(strict.base());
        c.registerDevice(QStringLiteral("strict"));
        const Reply refused = c.post(QStringLiteral("/profiles/validate"),
                                     {{"type", "m3u_url"}, {"m3u_url", m_host->url("/inline/main.m3u")}});
        QCOMPARE(refused.code(), QStringLiteral("SOURCE_INVALID"));
        QVERIFY(refused.body.value(QLatin1String("error"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("private")));

        TestServer limited([](ServerConfig& c) {
            c.maxDownloadBytes = 200;
            c.fetchIdleTimeoutMs = 500;
        });
        Client l(limited.base());
        l.registerDevice(QStringLiteral("limited"));
        const QJsonObject big =
            l.createAndImport(m3uProfile(QStringLiteral("Big"), m_host->url("/inline/main.m3u")));
        QCOMPARE(big.value(QLatin1String("status")).toString(), QStringLiteral("error"));
        QVERIFY(big.value(QLatin1String("import"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("larger")));

        // A source that accepts the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
        const QJsonObject stalled = l.createAndImport(
            m3uProfile(QStringLiteral("Stalled"),
                       QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(silent.serverPort())));
        QCOMPARE(stalled.value(QLatin1String("status")).toString(), QStringLiteral("error"));
        QVERIFY(stalled.value(QLatin1String("import"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toString()
                    .contains(QLatin1String("time-out")));
        qDeleteAll(held);
    }

    // A profile is edited in place: its name and stream headers at once; a new address only once
    // the source answers as a playlist, the old one serving until then.
    void editProfile() {
        auto list = [](int n) {
            QByteArray m3u = "#EXTM3U\n";
            for (int i = 0; i < n; ++i) {
                m3u += "#EXTINF:-1,Ch " + QByteArray::number(i) + "\nhttp://tv.example/" +
                       QByteArray::number(i) + ".ts\n";
            }
            return m3u;
        };
        m_host->put(QStringLiteral("edit-a.m3u"), list(3));
        m_host->put(QStringLiteral("edit-b.m3u"), list(5));
        m_host->put(QStringLiteral("edit-not.m3u"), "<html>nothing here</html>");
        Client c(base());
        c.registerDevice(QStringLiteral("editor"));
        const QString url = m_host->url("/inline/edit-a.m3u");
        const QJsonObject created = c.createAndImport(m3uProfile(QStringLiteral("Edit me"), url));
        const QString path = QStringLiteral("/profiles/") + created.value(QLatin1String("uuid")).toString();
        QCOMPARE(created.value(QLatin1String("m3u_url")).toString(), url);
        QCOMPARE(created.value(QLatin1String("user_agent")), QJsonValue(QJsonValue::Null));
        auto patch = [&](const QJsonObject& body) {
            return c.send("PATCH", path, QJsonDocument(body).toJson());
        };

        Reply r =
            patch({{"name", " Renamed "}, {"user_agent", "VLC/3.0"}, {"referrer", "http://portal.example/"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value(QLatin1String("name")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(r.object().value(QLatin1String("user_agent")).toString(), QStringLiteral("VLC/3.0"));
        QCOMPARE(r.object().value(QLatin1String("referrer")).toString(),
                 QStringLiteral("http://portal.example/"));

        struct Bad {
            QJsonObject body;
            int status;
            QString field; // the field the service names, or the error code
        };
        for (const Bad& bad :
             {Bad{{{"user_agent", "VLC\r\nX-Evil: 1"}}, 400, "user_agent"},
              Bad{{{"referrer", QString(513, u'a')}}, 400, "referrer"}, Bad{{{"name", "   "}}, 400, "name"},
              Bad{{{"m3u_url", "ftp://x/list.m3u"}}, 400, "m3u_url"},
              Bad{{{"m3u_url", m_host->url("/inline/edit-not.m3u")}}, 422, "SOURCE_INVALID"}}) {
            r = patch(bad.body);
            QVERIFY2(r.status == bad.status || (bad.status == 400 && r.status == 422), r.raw.constData());
            const QJsonObject fields = r.body.value(QLatin1String("error"))
                                           .toObject()
                                           .value(QLatin1String("details"))
                                           .toObject()
                                           .value(QLatin1String("fields"))
                                           .toObject();
            QVERIFY2(r.code() == bad.field || fields.contains(bad.field), r.raw.constData());
        }
        // Nothing of the refused edits was kept.
        QJsonObject p = c.waitForImport(created.value(QLatin1String("uuid")).toString());
        QCOMPARE(p.value(QLatin1String("m3u_url")).toString(), url);
        QCOMPARE(p.value(QLatin1String("name")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(p.value(QLatin1String("user_agent")).toString(), QStringLiteral("VLC/3.0"));
        QCOMPARE(count(p, "channels"), 3);

        // A good new address is kept and imported; an empty header clears it.
        r = patch({{"m3u_url", m_host->url("/inline/edit-b.m3u")}, {"user_agent", ""}});
        QCOMPARE(r.status, 200);
        QVERIFY(QTest::qWaitFor([&] {
            p = c.waitForImport(created.value(QLatin1String("uuid")).toString());
            return count(p, "channels") == 5;
        }));
        QCOMPARE(p.value(QLatin1String("user_agent")), QJsonValue(QJsonValue::Null));
    }

    // While an import writes its catalogue, the profile says how many entries it has read; once
    // it has ended, the count goes and the catalogue's counts stand.
    void importSaysHowFarItGot() {
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 0; i < 300; ++i) {
            m3u += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://tv.example/live/" +
                   QByteArray::number(i) + ".ts\n";
        }
        m_host->put(QStringLiteral("progress.m3u"), m3u);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> paused{false};
        ImportManager::s_progressProbe = [&](qint64 entries) {
            if (entries == 120) {
                paused = true;
                released.wait();
            }
        };
        // However the test ends, the import goes on and the probe goes.
        auto done = qScopeGuard([&] {
            release.set_value();
            ImportManager::s_progressProbe = nullptr;
        });
        Client c(base());
        c.registerDevice(QStringLiteral("progress"));
        const QString uuid =
            c.post(QStringLiteral("/profiles"),
                   m3uProfile(QStringLiteral("Progress"), m_host->url("/inline/progress.m3u")))
                .object()
                .value(QLatin1String("uuid"))
                .toString();
        QVERIFY(QTest::qWaitFor([&] { return paused.load(); }, 60000));
        QJsonObject running;
        for (const QJsonValue& v : c.get(QStringLiteral("/profiles")).array()) {
            if (v.toObject().value(QLatin1String("uuid")).toString() == uuid) {
                running = v.toObject().value(QLatin1String("import")).toObject();
            }
        }
        QCOMPARE(running.value(QLatin1String("state")).toString(), QStringLiteral("running"));
        QCOMPARE(running.value(QLatin1String("entries")), QJsonValue(120));

        done.dismiss();
        release.set_value();
        const QJsonObject p = c.waitForImport(uuid);
        ImportManager::s_progressProbe = nullptr;
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QVERIFY(!p.value(QLatin1String("import")).toObject().contains(QLatin1String("entries")));
        QCOMPARE(count(p, "channels"), 300);
    }

    // Every quirk file imports over HTTP with the counts its entries give.
    void realPlaylistsImport() {
        if (readFile(dataFile(QStringLiteral("m3u/small_2023_countries_my.m3u"))).isEmpty()) {
            QSKIP("shared test data not present");
        }
        Client c(base());
        c.registerDevice(QStringLiteral("real"));
        struct Case {
            QString file;
            int channels;
            int movies;
        };
        for (const Case& k :
             {Case{"small_2023_countries_my.m3u", 54, 0}, Case{"large_2023_index.m3u", 10408, 9},
              Case{"crlf_attrs-without-spaces_8301__Arghayadasdev.m3u", 8294, 7},
              Case{"names-with-commas-and-quotes_slash-prefixed-urls_vod__Legal-IPTV-cinemania.m3u", 7, 105},
              Case{"legacy_2021_root_index_playlist_of_playlists.m3u", 148, 0}}) {
            const QJsonObject p =
                c.createAndImport(m3uProfile(k.file, m_host->url(QStringLiteral("/files/") + k.file)));
            QVERIFY2(count(p, "channels") == k.channels, qPrintable(k.file));
            QVERIFY2(count(p, "movies") == k.movies, qPrintable(k.file));
        }
        // Names from the large index are searchable, whatever their script.
        const QString large = c.get(QStringLiteral("/profiles"))
                                  .array()
                                  .at(1)
                                  .toObject()
                                  .value(QLatin1String("uuid"))
                                  .toString();
        const Reply r = c.get(QStringLiteral("/profiles/") + large + QStringLiteral("/channels?search=news"));
        QVERIFY(r.meta().value(QLatin1String("pagination")).toObject().value(QLatin1String("total")).toInt() >
                100);
        for (const QJsonValue& v : r.array()) {
            QVERIFY(v.toObject()
                        .value(QLatin1String("name"))
                        .toString()
                        .contains(QLatin1String("news"), Qt::CaseInsensitive));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerApi)
#include "tst_server_api.moc"
