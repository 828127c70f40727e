// The operator's side: the web pages on the public host (support, terms,
// privacy, the pairing link a TV shows), the `notify` and `accounts` commands
// and the notification endpoints the client reads, and pairing approved with
// the approving device's own token.

#include "ServerTestKit.h"

#include <QProcess>
#include <QRegularExpression>

using namespace svtest;

namespace {

struct Page {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A plain browser request to the public host (outside the API base).
Page fetchPage(const QString& url, const QByteArray& method = "GET") {
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    QNetworkReply* r = nam.sendCustomRequest(req, method);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Page p;
    p.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    p.contentType = r->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    p.body = r->readAll();
    r->deleteLater();
    return p;
}

// Runs the real solvane-server binary on the test server's data folder and database.
QString runCommand(const ServerConfig& config, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(SOLVANE_SERVER_BINARY),
            QStringList{QStringLiteral("--data-dir"), config.dataDir, QStringLiteral("--database"),
                        config.databasePath} +
                args);
    p.waitForFinished(30000);
    if (exitCode) {
        *exitCode = p.exitCode();
    }
    return QString::fromUtf8(p.readAll());
}

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

class TestServerPages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<SourceHost> m_host;

    QString site() const { return QString(m_server->base()).replace(QLatin1String("/api/v2"), QString()); }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>([](ServerConfig& c) {
            c.operatorName = QStringLiteral("Acme <TV>");
            c.supportPage = QStringLiteral(
                "# Getting help\n\nWrite to help@acme.example or visit https://acme.example/help.\n"
                "Line two <script>alert(1)</script> & \"quotes\"\n\n\n"
                "Evil: javascript:alert(1) and <a href=\"javascript:x\">click</a>");
            c.downloadUrl = QStringLiteral("https://acme.example/get?x=1&y=\"2\"");
        });
        m_host = std::make_unique<SourceHost>();
    }

    void cleanupTestCase() {
        m_host.reset();
        m_server.reset();
    }

    // Issue 14: the pages the settings screen links to, with the operator's texts
    // escaped (nothing the operator writes becomes markup but links).
    void operatorPages() {
        struct Case {
            QByteArray method;
            QString path;
            int status;
            QStringList has;
            QStringList hasNot;
        };
        const QList<Case> cases = {
            {"GET",
             "/support",
             200,
             {"<h2>Getting help</h2>", "<a href=\"mailto:help@acme.example\">help@acme.example</a>",
              "<a href=\"https://acme.example/help\">https://acme.example/help</a>.", // the full stop stays
                                                                                      // outside
              "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quotes&quot;", "<br>",
              "&lt;a href=&quot;javascript:x&quot;&gt;click&lt;/a&gt;", "Acme &lt;TV&gt;",
              "Content-Security-Policy"},
             {"<script", "href=\"javascript", "Acme <TV>"}},
            {"GET", "/terms", 200, {"Terms of Service", "has not published terms of service"}, {}},
            {"GET",
             "/privacy",
             200,
             {"Privacy Policy", "has not published a privacy policy", "encrypted"},
             {}},
            {"POST", "/terms", 405, {}, {}},
            {"GET", "/api/v2/support", 404, {"NOT_FOUND"}, {"<html"}}, // not an API path
            {"GET", "/nowhere", 404, {"NOT_FOUND"}, {}},
        };
        for (const Case& c : cases) {
            const Page p = fetchPage(site() + c.path, c.method);
            QVERIFY2(p.status == c.status, qPrintable(c.path + QStringLiteral(" -> %1").arg(p.status)));
            if (c.status == 200) {
                QCOMPARE(p.contentType, QByteArray("text/html; charset=utf-8"));
            }
            for (const QString& s : c.has) {
                QVERIFY2(p.body.contains(s.toUtf8()), qPrintable(c.path + QStringLiteral(" lacks ") + s));
            }
            for (const QString& s : c.hasNot) {
                QVERIFY2(!p.body.contains(s.toUtf8()), qPrintable(c.path + QStringLiteral(" has ") + s));
            }
        }
        // /config names the pages for clients that want the addresses.
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("pages"));
        QCOMPARE(str(c.get(QStringLiteral("/config")).object(), "support_url"),
                 m_server->app->service().config().effectivePublicUrl() + QStringLiteral("/support"));
    }

    // The page texts from a configuration file: a text, or a list of paragraphs.
    void pageTextsFromConfigFile() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("c.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"operator_name": "Acme", "terms_page": ["First.", "Second & last."],
                    "privacy_page": "One.\n\nTwo.", "search_index_mb": 64})");
        f.close();
        ServerConfig config;
        QString error;
        QVERIFY2(config.loadFile(f.fileName(), &error), qPrintable(error));
        QCOMPARE(config.termsPage, QStringLiteral("First.\n\nSecond & last."));
        QCOMPARE(config.privacyPage, QStringLiteral("One.\n\nTwo."));
        QCOMPARE(config.searchIndexMb, 64);
        config.port = 0;
        config.dataDir = dir.path();
        config.requestLog = false;
        ServerApp app(config);
        QVERIFY(app.start(&error));
        const QString base = QString(app.baseUrl()).replace(QLatin1String("/api/v2"), QString());
        QVERIFY(fetchPage(base + QStringLiteral("/terms"))
                    .body.contains("<p>First.</p>\n<p>Second &amp; last.</p>"));
        app.stop();
    }

    // Issue 15: the pairing link a TV shows opens the app, says what to do
    // without it, and never echoes what it was given unchecked.
    void pairingPage() {
        Client tv(m_server->base());
        tv.registerDevice(QStringLiteral("page-tv"));
        const QJsonObject pairing = tv.post(QStringLiteral("/pairing/create")).object();
        const QString token = str(pairing, "token");
        const QString code = str(pairing, "code");
        QCOMPARE(str(pairing, "qr_url"),
                 m_server->app->service().config().effectivePublicUrl() + QStringLiteral("/pair/") + token);

        Client used(m_server->base()), phone(m_server->base());
        used.registerDevice(QStringLiteral("page-tv-2"));
        phone.registerDevice(QStringLiteral("page-phone"));
        const QString usedToken = str(used.post(QStringLiteral("/pairing/create")).object(), "token");
        QVERIFY(phone.post(QStringLiteral("/pairing/approve"), {{"token", usedToken}}).success());
        QVERIFY(phone.post(QStringLiteral("/pairing/complete"), {{"token", usedToken}, {"confirm", true}})
                    .success());
        const QString expiredToken = str(used.post(QStringLiteral("/pairing/create")).object(), "token");
        Db db(m_server->app->service().dbPath());
        testsql::run(db, QStringLiteral("UPDATE pairings SET expires_secs=1 WHERE token_hash=?"),
                     {Secrets::hashToken(expiredToken.toUtf8())});

        struct Case {
            QString path;
            int status;
            QStringList has;
            QStringList hasNot;
        };
        const QString link = QStringLiteral("solvane://pair/") + token;
        const QList<Case> cases = {
            {"/pair/" + token,
             200,
             // The waiting device registered as a computer: it is no TV.
             {"href=\"" + link + "\"", "installed and signed in", "Download Solvane",
              "Another device is waiting", "https://acme.example/get?x=1&amp;y=&quot;2&quot;", "no-referrer"},
             {}},
            {"/pair?code=" + code.toLower(), 200, {"solvane://pair/" + code}, {}},
            {"/pair?code=" + code.left(3) + "-" + code.mid(3), 200, {"solvane://pair/" + code}, {}},
            {"/pair", 200, {"<form", "name=\"code\""}, {"solvane://"}},
            {"/pair/" + usedToken, 410, {"expired"}, {"solvane://"}},
            {"/pair/" + expiredToken, 410, {"expired"}, {"solvane://"}},
            {"/pair/" + QString(43, QLatin1Char('A')), 404, {"not valid"}, {"solvane://"}},
            {"/pair/%3Cscript%3Ealert(1)%3C%2Fscript%3E", 404, {"not valid"}, {"<script", "alert(1)"}},
            {"/pair/%22%3E%3Cimg%20src%3Dx%3E", 404, {"not valid"}, {"<img"}},
            {"/pair?code=%3Cb%3E", 404, {"not valid"}, {"<b>"}},
        };
        for (const Case& c : cases) {
            const Page p = fetchPage(site() + c.path);
            QVERIFY2(p.status == c.status, qPrintable(c.path + QStringLiteral(" -> %1").arg(p.status)));
            QCOMPARE(p.contentType, QByteArray("text/html; charset=utf-8"));
            for (const QString& s : c.has) {
                QVERIFY2(p.body.contains(s.toUtf8()), qPrintable(c.path + QStringLiteral(" lacks ") + s));
            }
            for (const QString& s : c.hasNot) {
                QVERIFY2(!p.body.contains(s.toUtf8()), qPrintable(c.path + QStringLiteral(" has ") + s));
            }
        }
    }

    // Issue 15: the phone approves with the device token it got at registration
    // (no account sign-in exists); the TV receives a token of the phone's account
    // and the chosen profile, and sees that account's profiles and catalogue.
    void pairingWithDeviceToken() {
        Client phone(m_server->base()), tv(m_server->base());
        phone.registerDevice(QStringLiteral("approver-phone"));
        tv.registerDevice(QStringLiteral("approver-tv"));
        m_host->put(QStringLiteral("pair.m3u"),
                    "#EXTM3U\n#EXTINF:-1,Pair One\nhttp://a/1\n#EXTINF:-1,Pair Two\nhttp://a/2\n");
        phone.createAndImport(m3uProfile(QStringLiteral("First"), m_host->url("/inline/pair.m3u")));
        const QString chosen =
            str(phone.createAndImport(m3uProfile(QStringLiteral("Second"), m_host->url("/inline/pair.m3u"))),
                "uuid");
        const QString channel =
            str(phone.get(QStringLiteral("/profiles/") + chosen + QStringLiteral("/channels"))
                    .array()
                    .first()
                    .toObject(),
                "external_id");
        QVERIFY(phone
                    .post(QStringLiteral("/sync"),
                          {{"ops", QJsonArray{QJsonObject{{"client_op_id", "pair-fav"},
                                                          {"type", "favorite"},
                                                          {"action", "upsert"},
                                                          {"payload", QJsonObject{{"profile_uuid", chosen},
                                                                                  {"item_type", "channel"},
                                                                                  {"item_ref", channel}}}}}}})
                    .success());
        Db db(m_server->app->service().dbPath());
        QCOMPARE(
            testsql::scalar(
                db,
                QStringLiteral(
                    "SELECT t.kind FROM tokens t JOIN devices d ON d.id=t.device_id WHERE d.install_id=?"),
                {QStringLiteral("approver-phone")})
                .toString(),
            QStringLiteral("device"));

        const QString token = str(tv.post(QStringLiteral("/pairing/create")).object(), "token");
        const QJsonObject approved =
            phone.post(QStringLiteral("/pairing/approve"), {{"token", token}}).object();
        QCOMPARE(approved.value(QLatin1String("profiles")).toArray().size(), 2);
        QVERIFY(phone
                    .post(QStringLiteral("/pairing/complete"),
                          {{"token", token}, {"profile_uuid", chosen}, {"confirm", true}})
                    .success());
        const QJsonObject done = tv.get(QStringLiteral("/pairing/status?token=") + token).object();
        QCOMPARE(str(done, "status"), QStringLiteral("completed"));
        QCOMPARE(str(done, "profile_uuid"), chosen);
        const QByteArray handed = done.value(QLatin1String("device_token")).toString().toLatin1();
        QVERIFY(!handed.isEmpty());
        const QByteArray own = tv.token();
        tv.setToken(handed);
        QStringList names;
        for (const QJsonValue& v : tv.get(QStringLiteral("/profiles")).array()) {
            names << str(v.toObject(), "name");
        }
        QCOMPARE(names, (QStringList{"First", "Second"}));
        QCOMPARE(tv.get(QStringLiteral("/profiles/") + chosen + QStringLiteral("/channels")).array().size(),
                 2);
        QCOMPARE(str(tv.get(QStringLiteral("/profiles/") + chosen + QStringLiteral("/favorites"))
                         .array()
                         .first()
                         .toObject(),
                     "item_ref"),
                 channel);
        // The TV's first token still works, for its own (empty) account.
        tv.setToken(own);
        QVERIFY(tv.get(QStringLiteral("/profiles")).array().isEmpty());
    }

    // Issue 14: `notify` run by the operator while the server runs reaches one
    // account (named by an account or a device uuid) or everyone; clients see it
    // at their next fetch, with read state, an unread count and "mark all read".
    void notifyCommand() {
        Client ann(m_server->base()), bob(m_server->base());
        const QString annDevice = ann.registerDevice(QStringLiteral("notify-ann"));
        bob.registerDevice(QStringLiteral("notify-bob"));
        const ServerConfig& dataDir = m_server->app->service().config();
        // Start from nothing unread (earlier broadcasts of other tests).
        ann.post(QStringLiteral("/notifications/read-all"));
        bob.post(QStringLiteral("/notifications/read-all"));

        const QString listing = runCommand(dataDir, {QStringLiteral("accounts")});
        QVERIFY2(listing.contains(annDevice), qPrintable(listing));
        const QString annAccount =
            listing.split(QLatin1Char('\n')).filter(annDevice).value(0).section(QLatin1Char(' '), 0, 0);
        QVERIFY(!annAccount.isEmpty());

        struct Case {
            QStringList args;
            int exitCode;
            int annUnread, bobUnread; // after the command
        };
        const QList<Case> cases = {
            {{"notify", "--title", "For Ann", "--body", "By device", "--account", annDevice}, 0, 1, 0},
            {{"notify", "--title", "Ann again", "--type", "update", "--account", annAccount}, 0, 2, 0},
            {{"notify", "--title", "Everyone", "--type", "warning"}, 0, 3, 1},
            {{"notify", "--title", "Nobody", "--account", "no-such-uuid"}, 1, 3, 1},
            {{"notify", "--body", "no title"}, 2, 3, 1},
        };
        for (const Case& c : cases) {
            int rc = -1;
            const QString out = runCommand(dataDir, c.args, &rc);
            QVERIFY2(rc == c.exitCode, qPrintable(c.args.join(' ') + QStringLiteral(": ") + out));
            QCOMPARE(ann.get(QStringLiteral("/notifications/unread-count"))
                         .object()
                         .value(QLatin1String("unread"))
                         .toInt(),
                     c.annUnread);
            QCOMPARE(bob.get(QStringLiteral("/notifications")).meta().value(QLatin1String("unread")).toInt(),
                     c.bobUnread);
        }
        const QJsonArray list = ann.get(QStringLiteral("/notifications")).array();
        const QJsonObject newest = list.first().toObject();
        QCOMPARE(str(newest, "title"), QStringLiteral("Everyone"));
        QCOMPARE(str(newest, "type"), QStringLiteral("warning"));
        QCOMPARE(newest.value(QLatin1String("read")), QJsonValue(false));
        QVERIFY(newest.value(QLatin1String("id")).isDouble());
        QVERIFY(QDateTime::fromString(str(newest, "created_at"), Qt::ISODate).isValid());

        // One read, then all; Bob's state is his own.
        QVERIFY(ann.post(QStringLiteral("/notifications/%1/read")
                             .arg(newest.value(QLatin1String("id")).toInteger()))
                    .success());
        QCOMPARE(ann.get(QStringLiteral("/notifications")).meta().value(QLatin1String("unread")).toInt(), 2);
        const Reply all = ann.post(QStringLiteral("/notifications/read-all"));
        QCOMPARE(all.object().value(QLatin1String("marked")).toInt(), 2);
        for (const QJsonValue& v : ann.get(QStringLiteral("/notifications")).array()) {
            QCOMPARE(v.toObject().value(QLatin1String("read")), QJsonValue(true));
        }
        QCOMPARE(ann.post(QStringLiteral("/notifications/read-all"))
                     .object()
                     .value(QLatin1String("marked"))
                     .toInt(),
                 0);
        QCOMPARE(bob.get(QStringLiteral("/notifications/unread-count"))
                     .object()
                     .value(QLatin1String("unread"))
                     .toInt(),
                 1);
        // Bob cannot read Ann's own notifications, by id or by listing.
        for (const QJsonValue& v : ann.get(QStringLiteral("/notifications")).array()) {
            if (str(v.toObject(), "title").contains(QLatin1String("Ann"))) {
                QCOMPARE(bob.post(QStringLiteral("/notifications/%1/read")
                                      .arg(v.toObject().value(QLatin1String("id")).toInteger()))
                             .status,
                         404);
            }
        }

        // An account made after a broadcast does not see it.
        QTest::qWait(1100); // created_at has whole seconds
        Client later(m_server->base());
        later.registerDevice(QStringLiteral("notify-later"));
        QVERIFY(later.get(QStringLiteral("/notifications")).array().isEmpty());
        QCOMPARE(later.get(QStringLiteral("/notifications/unread-count"))
                     .object()
                     .value(QLatin1String("unread"))
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestServerPages)
#include "tst_server_pages.moc"
