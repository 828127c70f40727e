// The same server on SQLite and on PostgreSQL: search gives the same answers
// from either index, and several server processes share one PostgreSQL database.

#include "ServerTestKit.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>

using namespace svtest;

namespace {

QStringList names(const Reply& r) {
    QStringList out;
    for (const QJsonValue& v : r.array()) {
        out.append(v.toObject().value(QLatin1String("name")).toString());
    }
    return out;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool healthy(quint16 port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(2000)) {
        return false;
    }
    s.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray got;
    while (s.waitForReadyRead(2000)) {
        got += s.readAll();
    }
    return got.startsWith("HTTP/1.1 200");
}

// Requests in flight at once, each retried on the next process when the one
// it went to does not answer (as a reverse proxy would).
class Fleet : public QObject {
public:
    Fleet(QList<quint16> ports, QByteArray token) : m_ports(std::move(ports)), m_token(std::move(token)) {}

    struct Outcome {
        int status = 0;
        QJsonObject body;
        int attempts = 0;
    };

    // Sends `method path body` starting at process `first`; `done` gets the final answer.
    void send(const QByteArray& method, const QString& path, const QByteArray& body, int first,
              std::function<void(const Outcome&)> done, int attempt = 1) {
        ++m_inFlight;
        const quint16 port = m_ports[first % m_ports.size()];
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2%2").arg(port).arg(path)));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        req.setRawHeader("Authorization", "Bearer " + m_token);
        req.setTransferTimeout(20000);
        QNetworkReply* r = m_nam.sendCustomRequest(req, method, body);
        connect(r, &QNetworkReply::finished, this, [=, this] {
            --m_inFlight;
            r->deleteLater();
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 0 && attempt < 6) {
                // No answer (the process is gone): the same request, next process.
                send(method, path, body, first + 1, done, attempt + 1);
                return;
            }
            done(Outcome{status, QJsonDocument::fromJson(r->readAll()).object(), attempt});
        });
    }
    int inFlight() const { return m_inFlight; }

private:
    QList<quint16> m_ports;
    QByteArray m_token;
    QNetworkAccessManager m_nam;
    int m_inFlight = 0;
};

} // namespace

class TestServerBackends : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!onPostgres()) {
            QSKIP("compares with PostgreSQL: runs in the `postgres` ctest label");
        }
    }

    // The database's own trigram search (FTS5 on SQLite, pg_trgm on PostgreSQL)
    // answers every query with the same items in the same order.
    void searchMatchesAcrossBackends() {
        SourceHost host;
        host.put(QStringLiteral("names.m3u"), QByteArray(R"(#EXTM3U
#EXTINF:-1 group-title="News",BBC One HD
http://example.com/live/1.ts
#EXTINF:-1 group-title="News",bbc news
http://example.com/live/2.ts
#EXTINF:-1 group-title="Kids",École TV
http://example.com/live/3.ts
#EXTINF:-1 group-title="Kids",ÉCOLE Junior
http://example.com/live/4.ts
#EXTINF:-1 group-title="Sport",Sport 50% Off
http://example.com/live/5.ts
#EXTINF:-1 group-title="Sport",Sport 500
http://example.com/live/6.ts
#EXTINF:-1 group-title="Sport",under_score
http://example.com/live/7.ts
#EXTINF:-1 group-title="Sport",underXscore
http://example.com/live/8.ts
#EXTINF:-1,Al Jazeera العربية
http://example.com/live/9.ts
#EXTINF:-1,Canal+ Sport
http://example.com/live/10.ts
#EXTINF:-1,back\slash tv
http://example.com/live/11.ts
)"));
        auto dbSearch = [](ServerConfig& c) { c.searchIndexMb = 0; };
        TestServer pg(dbSearch);
        TestServer lite([&](ServerConfig& c) {
            dbSearch(c);
            c.databasePath.clear(); // the SQLite default in its data folder
        });
        QVERIFY(pg.app->service().dbPath().startsWith(QLatin1String("postgresql://")));
        QVERIFY(!lite.app->service().dbPath().startsWith(QLatin1String("postgres")));

        struct Side {
            std::unique_ptr<Client> client;
            QString profile;
            QString sport;
        };
        Side sides[2];
        TestServer* servers[2] = {&lite, &pg};
        for (int i = 0; i < 2; ++i) {
            sides[i].client = std::make_unique<Client>(servers[i]->base());
            sides[i].client->registerDevice();
            const QJsonObject p = sides[i].client->createAndImport(
                m3uProfile(QStringLiteral("N"), host.url("/inline/names.m3u")));
            QCOMPARE(count(p, "channels"), 11);
            sides[i].profile = QStringLiteral("/profiles/") + p.value(QLatin1String("uuid")).toString();
            for (const QJsonValue& c :
                 sides[i].client->get(sides[i].profile + QStringLiteral("/categories?kind=live")).array()) {
                if (c.toObject().value(QLatin1String("name")).toString() == QLatin1String("Sport")) {
                    sides[i].sport = c.toObject().value(QLatin1String("id")).toString();
                }
            }
            QVERIFY(!sides[i].sport.isEmpty());
        }

        struct Case {
            const char* query;
            bool inSport;
            QStringList expected;
        };
        const QList<Case> cases = {
            {"bbc", false, {"BBC One HD", "bbc news"}},
            {"BBC ONE", false, {"BBC One HD"}},
            {"école", false, {"École TV", "ÉCOLE Junior"}},
            {"ÉCOLE", false, {"École TV", "ÉCOLE Junior"}},
            {"50%", false, {"Sport 50% Off"}},
            {"r_s", false, {"under_score"}},
            {"slash", false, {"back\\slash tv"}},
            {"k\\s", false, {"back\\slash tv"}},
            {"العربية", false, {"Al Jazeera العربية"}},
            {"sport", false, {"Sport 50% Off", "Sport 500", "Canal+ Sport"}},
            {"sport", true, {"Sport 50% Off", "Sport 500"}},
            {"score", true, {"under_score", "underXscore"}},
            {"port 5", true, {"Sport 50% Off", "Sport 500"}},
            {"tv", false, {"École TV", "back\\slash tv"}},
            {"+", false, {"Canal+ Sport"}},
            {"zzz", false, {}},
        };
        for (const Case& k : cases) {
            QStringList got[2];
            for (int i = 0; i < 2; ++i) {
                QString path = sides[i].profile + QStringLiteral("/channels?search=") +
                               QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(k.query)));
                if (k.inSport) {
                    path += QStringLiteral("&category=") + sides[i].sport;
                }
                const Reply r = sides[i].client->get(path);
                QCOMPARE(r.status, 200);
                got[i] = names(r);
            }
            QStringList expected;
            for (const QString& e : k.expected) {
                expected.append(e);
            }
            QVERIFY2(
                got[0] == expected,
                qPrintable(
                    QStringLiteral("SQLite, %1: %2").arg(QString::fromUtf8(k.query), got[0].join(u'|'))));
            QVERIFY2(
                got[1] == expected,
                qPrintable(
                    QStringLiteral("PostgreSQL, %1: %2").arg(QString::fromUtf8(k.query), got[1].join(u'|'))));
        }
    }

    // Both databases record their schema version; a database made before the
    // versions were recorded (its tables there, no schema_migrations) is brought
    // up to date and keeps its rows.
    void schemaUpgradesKeepData() {
        QTemporaryDir dir;
        for (const QString& database : {dir.filePath(QStringLiteral("old.sqlite")), freshDatabase()}) {
            QString token;
            {
                TestServer server([&](ServerConfig& c) { c.databasePath = database; });
                Client c(server.base());
                c.registerDevice();
                token = QString::fromLatin1(c.token());
            }
            QCOMPARE(Db::schemaVersion(database), Db::latestSchemaVersion());
            {
                Db db(database);
                db.exec(QStringLiteral("DROP TABLE schema_migrations"));
                db.exec(QStringLiteral("DROP TABLE rate_windows"));
            }
            Db::closeThreadConnections();
            QCOMPARE(Db::schemaVersion(database), 0);
            TestServer again([&](ServerConfig& c) { c.databasePath = database; });
            QCOMPARE(Db::schemaVersion(database), Db::latestSchemaVersion());
            Db::closeThreadConnections();
            Client c(again.base(), token.toLatin1());
            QCOMPARE(c.get(QStringLiteral("/profiles")).status, 200);
            QCOMPARE(c.post(QStringLiteral("/devices/register"),
                            {{QStringLiteral("install_id"), QStringLiteral("x")}})
                         .status,
                     201);
        }
    }

    // A refresh swaps the whole catalogue in at once: a page read meanwhile
    // holds only old items or only new ones, never fewer than a page or a mix.
    void readersSeeOneCatalogue() {
        SourceHost host;
        auto playlist = [](const char* prefix, int n) {
            QByteArray m3u("#EXTM3U\n");
            for (int i = 0; i < n; ++i) {
                m3u += "#EXTINF:-1 group-title=\"All\"," + QByteArray(prefix) + " " + QByteArray::number(i) +
                       "\nhttp://example.com/live/" + QByteArray::number(i) + ".ts\n";
            }
            return m3u;
        };
        host.put(QStringLiteral("swap.m3u"), playlist("Old", 500));
        TestServer server([](ServerConfig& c) { c.pageSize = 50; });
        Client c(server.base());
        c.registerDevice();
        const QJsonObject p =
            c.createAndImport(m3uProfile(QStringLiteral("S"), host.url("/inline/swap.m3u")));
        QCOMPARE(count(p, "channels"), 500);
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        host.put(QStringLiteral("swap.m3u"), playlist("New", 20000));
        QVERIFY(c.post(QStringLiteral("/profiles/") + uuid + QStringLiteral("/refresh")).success());
        int oldPages = 0, newPages = 0;
        // Read until the new catalogue shows; how many reads that takes depends on the machine.
        QElapsedTimer reading;
        reading.start();
        for (int i = 0; newPages < 3 && reading.elapsed() < 180000; ++i) {
            const QStringList page = names(c.get(QStringLiteral("/profiles/") + uuid +
                                                 QStringLiteral("/channels?page=%1").arg(1 + i % 10)));
            QCOMPARE(page.size(), 50);
            const bool allOld = std::all_of(page.begin(), page.end(), [](const QString& n) {
                return n.startsWith(QLatin1String("Old "));
            });
            const bool allNew = std::all_of(page.begin(), page.end(), [](const QString& n) {
                return n.startsWith(QLatin1String("New "));
            });
            QVERIFY2(allOld || allNew, qPrintable(page.join(u',')));
            (allOld ? oldPages : newPages)++;
        }
        QVERIFY(newPages > 0);
        QCOMPARE(count(c.waitForImport(uuid), "channels"), 20000);
    }

    // Two servers on one database count one limit together: a client cannot
    // multiply it by spreading its requests over the processes.
    void rateLimitsAreShared() {
        const QString database = freshDatabase();
        auto limited = [&](ServerConfig& c) {
            c.databasePath = database;
            c.registrationsPerMinute = 3;
        };
        TestServer a(limited), b(limited);
        // Both count in one minute for the whole case.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (TestServer* server : {&a, &b}) {
            server->app->service().limits().setClock([now] { return now; });
        }
        Client ca(a.base()), cb(b.base());
        auto reg = [](Client& c, const char* id) {
            return c
                .post(QStringLiteral("/devices/register"),
                      {{QStringLiteral("install_id"), QLatin1String(id)}})
                .status;
        };
        QCOMPARE(reg(ca, "r1"), 201);
        QCOMPARE(reg(cb, "r2"), 201);
        QCOMPARE(reg(ca, "r3"), 201);
        QCOMPARE(reg(cb, "r4"), 429);
        QCOMPARE(reg(ca, "r5"), 429);
    }

    // Three processes on one database, clients spread over them, one process
    // killed half way: every request is answered by the others, and every sync
    // operation is applied exactly once although some were sent twice.
    void severalProcessesOneDatabase() {
        SourceHost host;
        QByteArray playlist("#EXTM3U\n");
        for (int i = 0; i < 300; ++i) {
            playlist += "#EXTINF:-1,Channel " + QByteArray::number(i) + "\nhttp://example.com/live/" +
                        QByteArray::number(i) + ".ts\n";
        }
        host.put(QStringLiteral("fleet.m3u"), playlist);
        const QString database = freshDatabase();
        QTemporaryDir dir;
        QList<quint16> ports;
        std::vector<std::unique_ptr<QProcess>> procs;
        auto startProcess = [&] {
            const quint16 port = freePort();
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // One data folder for the key file that every process must share.
            p->start(QStringLiteral(SOLVANE_SERVER_BINARY),
                     {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                      dir.path(), QStringLiteral("--database"), database, QStringLiteral("--request-log"),
                      QStringLiteral("false"), QStringLiteral("--allow-private-sources"),
                      QStringLiteral("true"), QStringLiteral("--workers"), QStringLiteral("2"),
                      QStringLiteral("--max-connections-per-address"), QStringLiteral("0"),
                      QStringLiteral("--page-size"), QStringLiteral("20")});
            QVERIFY(p->waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(healthy(port), 20000);
            ports.append(port);
            procs.push_back(std::move(p));
        };
        for (int i = 0; i < 3; ++i) {
            startProcess();
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        auto cleanup = qScopeGuard([&] {
            for (auto& p : procs) {
                if (p->state() != QProcess::NotRunning) {
                    p->terminate();
                    if (!p->waitForFinished(10000)) {
                        p->kill();
                        p->waitForFinished();
                    }
                }
            }
        });

        // The account is made on one process, its catalogue imported by another,
        // read through the third.
        Client owner(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(ports[0]));
        owner.registerDevice(QStringLiteral("fleet"));
        Client importer(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(ports[1]), owner.token());
        const QJsonObject profile =
            importer.createAndImport(m3uProfile(QStringLiteral("F"), host.url("/inline/fleet.m3u")));
        QCOMPARE(count(profile, "channels"), 300);
        const QString uuid = profile.value(QLatin1String("uuid")).toString();
        Client reader(QStringLiteral("http://127.0.0.1:%1/api/v2").arg(ports[2]), owner.token());
        QCOMPARE(names(reader.get(QStringLiteral("/profiles/") + uuid + QStringLiteral("/channels?page=15")))
                     .value(19),
                 QStringLiteral("Channel 299"));

        // 50 clients, each 8 rounds of one sync push (ops of its own, the
        // second half of every push repeats the first half's ids) and one page.
        constexpr int kClients = 50, kRounds = 8;
        Fleet fleet(ports, owner.token());
        int pushesDone = 0, pagesDone = 0, pageFailures = 0, pushFailures = 0;
        qint64 appliedReported = 0;
        QSet<QString> opIds;
        std::function<void(int, int)> round = [&](int client, int n) {
            if (n == kRounds) {
                return;
            }
            QJsonArray ops;
            for (int k = 0; k < 2; ++k) {
                const QString id = QStringLiteral("c%1-r%2-o%3").arg(client).arg(n).arg(k);
                opIds.insert(id);
                ops.append(QJsonObject{{QStringLiteral("client_op_id"), id},
                                       {QStringLiteral("type"), QStringLiteral("favorite")},
                                       {QStringLiteral("action"), QStringLiteral("upsert")},
                                       {QStringLiteral("payload"),
                                        QJsonObject{{QStringLiteral("profile_uuid"), uuid},
                                                    {QStringLiteral("item_type"), QStringLiteral("channel")},
                                                    {QStringLiteral("item_ref"), id}}}});
            }
            // A client that lost an answer sends the same operations again.
            ops.append(ops.at(0));
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("ops"), ops}}).toJson();
            fleet.send(
                "POST", QStringLiteral("/sync"), body, client + n, [&, client, n](const Fleet::Outcome& o) {
                    ++pushesDone;
                    if (o.status != 200) {
                        ++pushFailures;
                    } else {
                        appliedReported += o.body.value(QLatin1String("data"))
                                               .toObject()
                                               .value(QLatin1String("applied"))
                                               .toInt();
                    }
                    const int page = 1 + (client * kRounds + n) % 15;
                    fleet.send("GET", QStringLiteral("/profiles/%1/channels?page=%2").arg(uuid).arg(page), {},
                               client + n + 1, [&, client, n, page](const Fleet::Outcome& o) {
                                   ++pagesDone;
                                   const QJsonArray items = o.body.value(QLatin1String("data")).toArray();
                                   if (o.status != 200 || items.size() != 20 ||
                                       items.at(0).toObject().value(QLatin1String("name")).toString() !=
                                           QStringLiteral("Channel %1").arg((page - 1) * 20)) {
                                       ++pageFailures;
                                   }
                                   round(client, n + 1);
                               });
                });
        };
        for (int c = 0; c < kClients; ++c) {
            round(c, 0);
        }
        // Half way through, the first process dies without a chance to clean up.
        QTRY_VERIFY_WITH_TIMEOUT(pushesDone >= kClients * kRounds / 2, 120000);
        ::kill(pid_t(procs[0]->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(pagesDone == kClients * kRounds, 240000);
        QCOMPARE(pushFailures, 0);
        QCOMPARE(pageFailures, 0);

        // A push whose answer was lost with the killed process may have been
        // applied there and sent again: it counts once.
        Db db(database);
        const qint64 ops = opIds.size();
        QCOMPARE(testsql::scalar(db, QStringLiteral("SELECT count(*) FROM favorites")).toLongLong(), ops);
        QCOMPARE(testsql::scalar(db, QStringLiteral("SELECT count(*) FROM applied_ops")).toLongLong(), ops);
        QCOMPARE(testsql::scalar(db, QStringLiteral("SELECT sync_version FROM accounts")).toLongLong(), ops);
        QVERIFY(appliedReported <= ops);
        // Versions were handed out one by one, never twice.
        QCOMPARE(
            testsql::scalar(db, QStringLiteral("SELECT count(DISTINCT version) FROM favorites")).toLongLong(),
            ops);
        Db::closeThreadConnections();
    }
};

QTEST_MAIN(TestServerBackends)
#include "tst_server_backends.moc"
