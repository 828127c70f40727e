#include "ScreenFixture.h"

#include "features/profiles/AddProfileController.h"
#include "lib/core/localization/Translations.h"
#include "lib/services/PlaylistFile.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(solvane::test::FakeResponse)

using namespace solvane;
using namespace solvane::test;

namespace {
const QJsonObject createdProfile{{"uuid", "new-uuid"}, {"name", "Home"}};

// The add screen as it is reached: pushed over another page.
struct AddScreen {
    explicit AddScreen(ScreenFixture& f) {
        f.router()->go(QStringLiteral("/profiles"));
        f.router()->push(QStringLiteral("/profiles/add"));
        controller = new AddProfileController(f.container.get());
        screen = std::make_unique<ScreenRecorder>(controller);
    }
    virtual ~AddScreen() { delete controller; }
    // Runs the save procedure to its end.
    void run(bool testOnly) { await(controller->submit(testOnly)); }

    QPointer<AddProfileController> controller;
    std::unique_ptr<ScreenRecorder> screen;
};
} // namespace

class TestAddProfile : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }
    void inputsRefused_data();
    void inputsRefused();
    void xtreamSentTrimmedExceptPassword();
    void m3uTabSendsOnlyItsOwnMembers();
    void invalidSourceNeverCreates();
    void testConnectionCreatesNothing();
    void failures_data();
    void failures();
    void busyWhileSaving();
    void textsFollowTheLanguage();
    void closedWhileAnswering();
    void openedOnTheM3uTab();
    void firstProfileEndsOnHome_data();
    void firstProfileEndsOnHome();
    void editSendsOnlyWhatChanged_data();
    void editSendsOnlyWhatChanged();
    void serviceRefusalUnderItsField_data();
    void serviceRefusalUnderItsField();
    void defaultStartsOffWhenOneExists();
    void fileSentThenProfileMade();
    void fileRefusedUnderItsField_data();
    void fileRefusedUnderItsField();
    void editedFileProfileTakesANewFile();
    void guideAddressesSentAndChecked_data();
    void guideAddressesSentAndChecked();
    void droppedPlaylist();
};

void TestAddProfile::inputsRefused_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("xtream"); // server, username, password
    QTest::addColumn<QString>("m3u");
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<bool>("testOnly");
    QTest::addColumn<QVariantMap>("errors"); // under which field, what

    const QStringList full{"http://host:8080", "user", "pass"};
    const QString noName = "Please enter a profile name.";
    const QString noM3u = "Please enter an M3U URL.";
    QTest::newRow("test needs a name too") << 0 << "" << full << ""
                                           << "" << true << QVariantMap{{"name", noName}};
    QTest::newRow("name of spaces") << 1 << "   " << full << "http://x/list.m3u"
                                    << "" << false << QVariantMap{{"name", noName}};
    QTest::newRow("each missing xtream field under itself")
        << 0 << "" << QStringList{"", "", ""} << ""
        << "" << false
        << QVariantMap{{"name", noName},
                       {"serverUrl", "Please enter the server URL."},
                       {"username", "Please enter the username."},
                       {"password", "Please enter the password."}};
    QTest::newRow("no password") << 0 << "Home" << QStringList{"http://h", "user", ""} << ""
                                 << "" << true << QVariantMap{{"password", "Please enter the password."}};
    QTest::newRow("m3u blank") << 1 << "Home" << full << "  \t "
                               << "" << false << QVariantMap{{"m3uUrl", noM3u}};
    QTest::newRow("m3u tab ignores xtream fields") << 1 << "Home" << QStringList{"", "", ""} << ""
                                                   << "" << false << QVariantMap{{"m3uUrl", noM3u}};
    QTest::newRow("a header of two lines")
        << 1 << "Home" << full << "http://x/list.m3u"
        << "VLC\r\nX-Other: 1" << false
        << QVariantMap{{"userAgent", "One line of text, at most 512 characters."}};
    QTest::newRow("a header too long")
        << 1 << "Home" << full << "http://x/list.m3u" << QString(513, u'a') << false
        << QVariantMap{{"userAgent", "One line of text, at most 512 characters."}};
}

void TestAddProfile::inputsRefused() {
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(QStringList, xtream);
    QFETCH(QString, m3u);
    QFETCH(QString, userAgent);
    QFETCH(bool, testOnly);
    QFETCH(QVariantMap, errors);

    ScreenFixture f;
    AddScreen add(f);
    add.controller->setTab(tab);
    add.controller->setName(name);
    add.controller->setServerUrl(xtream[0]);
    add.controller->setUsername(xtream[1]);
    add.controller->setPassword(xtream[2]);
    add.controller->setM3uUrl(m3u);
    add.controller->setUserAgent(userAgent);
    add.run(testOnly);
    // Said under the fields, not in a message over the screen.
    QCOMPARE(add.controller->fieldErrors(), errors);
    QVERIFY(add.screen->messages.isEmpty());
    QVERIFY(!add.controller->saving());
    QVERIFY(f.fake.requests().isEmpty());
}

void TestAddProfile::xtreamSentTrimmedExceptPassword() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    AddScreen add(f);
    add.controller->setName("  Home IPTV ");
    add.controller->setServerUrl(" http://host:8080 ");
    add.controller->setUsername("   "); // passes the check, is sent trimmed (empty)
    add.controller->setPassword(" secret ");
    add.controller->setMakeDefault(false);
    add.run(false);

    const QList<RecordedRequest> requests = f.fake.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].body, QByteArray("{\"type\":\"xtream\",\"server_url\":\"http://"
                                          "host:8080\",\"username\":\"\",\"password\":\" secret \"}"));
    QCOMPARE(requests[1].body,
             QByteArray("{\"name\":\"Home IPTV\",\"type\":\"xtream\",\"server_url\":\"http://host:8080\","
                        "\"username\":\"\",\"password\":\" secret \",\"is_default\":false}"));
    QCOMPARE(add.screen->messages,
             QStringList{QStringLiteral("Profile added — importing your playlist in the background.")});
    // Closed, back to the page below.
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles"));
}

void TestAddProfile::m3uTabSendsOnlyItsOwnMembers() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    AddScreen add(f);
    add.controller->setName("List");
    add.controller->setServerUrl("http://host:8080");
    add.controller->setUsername("user");
    add.controller->setPassword("pass");
    QSignalSpy tabChanged(add.controller, &AddProfileController::tabChanged);
    add.controller->setTab(AddProfileController::M3uTab);
    QCOMPARE(tabChanged.size(), 1);
    QCOMPARE(add.controller->type(), QStringLiteral("m3u_url"));
    add.controller->setM3uUrl(" http://lists.example/get.php?u=1 ");
    add.run(false);

    const QList<RecordedRequest> requests = f.fake.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].body,
             QByteArray("{\"type\":\"m3u_url\",\"m3u_url\":\"http://lists.example/get.php?u=1\"}"));
    QCOMPARE(
        requests[1].body,
        QByteArray("{\"name\":\"List\",\"type\":\"m3u_url\",\"m3u_url\":\"http://lists.example/get.php?u=1\","
                   "\"is_default\":true}"));
    // The other tab's inputs were kept.
    add.controller->setTab(AddProfileController::XtreamTab);
    QCOMPARE(add.controller->property("username").toString(), QStringLiteral("user"));
}

void TestAddProfile::invalidSourceNeverCreates() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate",
              FakeResponse::ok(QJsonObject{{"valid", "true"}})); // not the boolean
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    AddScreen add(f);
    add.controller->setName("Home");
    add.controller->setTab(AddProfileController::M3uTab);
    add.controller->setM3uUrl("http://x/list.m3u");
    add.run(false);
    QCOMPARE(add.screen->messages, QStringList{QStringLiteral("Source validation failed.")});
    QCOMPARE(f.fake.count("POST", "/profiles"), 0);
    QVERIFY(!add.controller->saving());
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
}

void TestAddProfile::testConnectionCreatesNothing() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    AddScreen add(f);
    add.controller->setName("Home");
    add.controller->setServerUrl("http://h");
    add.controller->setUsername("u");
    add.controller->setPassword("p");
    add.run(true);
    QCOMPARE(add.screen->messages, QStringList{QStringLiteral("Connection successful.")});
    QCOMPARE(f.fake.requests().size(), 1);
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
}

void TestAddProfile::failures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("service refuses the source")
        << QByteArray("/profiles/validate")
        << FakeResponse::error(422, "INVALID_SOURCE", "The server did not answer.")
        << "The server did not answer.";
    QTest::newRow("no connection") << QByteArray("/profiles/validate") << FakeResponse::drop()
                                   << "No internet connection. Please check your network.";
    QTest::newRow("created profile unreadable")
        << QByteArray("/profiles") << FakeResponse::ok(QJsonArray{1}) << "Could not add profile: ";
}

void TestAddProfile::failures() {
    QFETCH(QByteArray, path);
    QFETCH(FakeResponse, answer);
    QFETCH(QString, message);
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    f.fake.on("POST", path, answer);
    AddScreen add(f);
    add.controller->setName("Home");
    add.controller->setTab(AddProfileController::M3uTab);
    add.controller->setM3uUrl("http://x/list.m3u");
    add.run(false);
    QCOMPARE(add.screen->messages.size(), 1);
    QVERIFY2(add.screen->messages.first().startsWith(message), qPrintable(add.screen->messages.first()));
    QVERIFY(add.screen->messages.first().size() > message.size() || !message.endsWith(u' '));
    QVERIFY(!add.controller->saving());
    QCOMPARE(add.controller->property("m3uUrl").toString(), QStringLiteral("http://x/list.m3u"));
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
}

void TestAddProfile::busyWhileSaving() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}).delayed(200));
    AddScreen add(f);
    add.controller->setName("Home");
    add.controller->setTab(AddProfileController::M3uTab);
    add.controller->setM3uUrl("http://x/list.m3u");
    QCOMPARE(add.controller->saveLabel(), QStringLiteral("Save & Import"));
    add.controller->testConnection();
    QVERIFY(add.controller->saving());
    QCOMPARE(add.controller->saveLabel(), QStringLiteral("Saving…"));
    add.controller->testConnection();
    add.controller->save();
    QVERIFY(spinUntil([&] { return !add.controller->saving(); }));
    QCOMPARE(f.fake.requests().size(), 1);
    QCOMPARE(add.screen->messages, QStringList{QStringLiteral("Connection successful.")});
}

void TestAddProfile::textsFollowTheLanguage() {
    ScreenFixture f;
    AddScreen add(f);
    QSignalSpy labels(add.controller, &AddProfileController::savingChanged);
    Translations::instance()->use(QStringLiteral("ar"));
    QCOMPARE(labels.size(), 1);
    QCOMPARE(add.controller->saveLabel(), QStringLiteral("حفظ واستيراد"));
    QCOMPARE(add.controller->inputProblem(), QStringLiteral("يُرجى إدخال اسم للملف."));
}

void TestAddProfile::closedWhileAnswering() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}).delayed(200));
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    AddScreen add(f);
    QStringList messages;
    QObject::connect(add.controller, &ScreenController::messageRequested,
                     [&](const QString& m) { messages << m; });
    add.controller->setName("Home");
    add.controller->setTab(AddProfileController::M3uTab);
    add.controller->setM3uUrl("http://x/list.m3u");
    add.controller->save();
    f.router()->back();
    delete add.controller;
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QVERIFY(messages.isEmpty());
    QCOMPARE(f.fake.count("POST", "/profiles"), 0);
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles"));
}

void TestAddProfile::openedOnTheM3uTab() {
    ScreenFixture f;
    AddScreen add(f);
    add.controller->begin(QVariantMap{{"tab", "m3u"}});
    QCOMPARE(add.controller->tab(), int(AddProfileController::M3uTab));
    QVERIFY(!add.controller->firstRun());
    add.controller->begin(QVariantMap{{"tab", "xtream"}, {"firstRun", true}});
    QCOMPARE(add.controller->tab(), int(AddProfileController::M3uTab)); // only "m3u" changes it
    QVERIFY(add.controller->firstRun());
}

namespace {
QJsonObject profileIn(const QString& state, const QJsonValue& entries = QJsonValue::Null,
                      const QString& message = {}) {
    return QJsonObject{
        {"uuid", "new-uuid"},
        {"name", "Home"},
        {"type", "m3u_url"},
        {"status", state == "failed" ? "error" : "active"},
        {"counts", QJsonObject{{"channels", state == "done" ? 2059 : 0}, {"movies", 0}, {"series", 0}}},
        {"import", QJsonObject{{"state", state},
                               {"entries", entries},
                               {"message", message.isEmpty() ? QJsonValue() : QJsonValue(message)}}}};
}
} // namespace

void TestAddProfile::firstProfileEndsOnHome_data() {
    QTest::addColumn<QString>("last"); // how the import ends
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("imported") << "done"
                              << "/home" << QStringList{};
    QTest::newRow("import failed")
        << "failed"
        << "/profiles" << QStringList{"The import failed: This address does not lead to an M3U playlist."};
}

void TestAddProfile::firstProfileEndsOnHome() {
    QFETCH(QString, last);
    QFETCH(QString, location);
    QFETCH(QStringList, messages);
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    // The service is asked until the import has ended: queued, running twice, then the end.
    const QList<QJsonObject> states{
        profileIn("queued"), profileIn("running", 0), profileIn("running", 1200),
        profileIn(last, QJsonValue::Null,
                  last == "failed" ? "This address does not lead to an M3U playlist." : "2059 channels")};
    int asked = 0;
    f.fake.on("GET", "/profiles", [&](const RecordedRequest&) {
        if (f.fake.count("POST", "/profiles") == 0) {
            return FakeResponse::ok(QJsonArray{}); // the form's first look: no profile yet
        }
        const QJsonObject state = states.at(qMin(asked++, int(states.size()) - 1));
        return FakeResponse::ok(QJsonArray{state});
    });
    f.router()->go(QStringLiteral("/welcome"));
    f.router()->push(QStringLiteral("/profiles/add"));
    auto* controller = new AddProfileController(f.container.get());
    ScreenRecorder screen(controller);
    QStringList progress;
    QObject::connect(controller, &AddProfileController::progressChanged,
                     [&] { progress << controller->progressText(); });
    controller->begin(QVariantMap{{"tab", "m3u"}, {"firstRun", true}});
    controller->setName("Home");
    controller->setM3uUrl("http://x/list.m3u");
    await(controller->submit(false));

    QCOMPARE(progress, (QStringList{"Importing…", "Waiting to import…", "Importing…",
                                    "Importing… 1200 entries so far", ""}));
    QVERIFY(!controller->saving());
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("new-uuid"));
    QCOMPARE(f.router()->location(), location);
    QCOMPARE(screen.messages, messages);
    delete controller;
}

namespace {
const QJsonObject editedXtream{{"uuid", "e1"},       {"name", "Old name"},
                               {"type", "xtream"},   {"server_url", "http://a"},
                               {"username", "user"}, {"user_agent", "VLC/3"}};

// The form opened on profile e1, its values read.
struct EditScreen : AddScreen {
    explicit EditScreen(ScreenFixture& f) : AddScreen(f) {
        f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{editedXtream}));
        controller->begin(QVariantMap{{"edit", "e1"}});
        QVERIFY(spinUntil([&] { return controller->loaded(); }));
    }
};
} // namespace

void TestAddProfile::editSendsOnlyWhatChanged_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("name, header cleared, password kept")
        << " New name "
        << "http://a"
        << ""
        << "" << QByteArray("{\"name\":\"New name\",\"user_agent\":\"\"}") << "Profile saved.";
    QTest::newRow("new address and password")
        << "Old name"
        << " http://b:8080 "
        << "s3cret "
        << "VLC/3" << QByteArray("{\"server_url\":\"http://b:8080\",\"password\":\"s3cret \"}")
        << "Profile saved — importing your playlist again.";
}

void TestAddProfile::editSendsOnlyWhatChanged() {
    QFETCH(QString, name);
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, userAgent);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    ScreenFixture f;
    f.fake.on("PATCH", "/profiles/e1", FakeResponse::ok(editedXtream));
    EditScreen edit(f);
    AddProfileController* c = edit.controller;
    QVERIFY(c->editing());
    QCOMPARE(c->tab(), int(AddProfileController::XtreamTab));
    QCOMPARE(c->property("name").toString(), QStringLiteral("Old name"));
    QCOMPARE(c->property("serverUrl").toString(), QStringLiteral("http://a"));
    QCOMPARE(c->property("password").toString(), QString()); // never sent back by the service
    QCOMPARE(c->property("userAgent").toString(), QStringLiteral("VLC/3"));
    c->setName(name);
    c->setServerUrl(server);
    c->setPassword(password);
    c->setUserAgent(userAgent);
    edit.run(false);

    QCOMPARE(f.fake.count("POST", "/profiles"), 0);
    const QList<RecordedRequest> patches = f.fake.requests("PATCH", "/profiles/e1");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().body, body);
    QCOMPARE(edit.screen->messages, QStringList{message});
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles"));
}

void TestAddProfile::serviceRefusalUnderItsField_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QVariantMap>("errors");
    const QByteArray invalidUrl = R"({"success":false,"data":null,"error":{"code":"VALIDATION_ERROR",
        "message":"The server URL must start with http:// or https://.",
        "details":{"fields":{"server_url":"invalid"}}}})";
    QTest::newRow("new profile, field named")
        << false << FakeResponse::json(400, invalidUrl)
        << QVariantMap{{"serverUrl", "The server URL must start with http:// or https://."}};
    QTest::newRow("edit, the source did not answer")
        << true << FakeResponse::error(422, "SOURCE_INVALID", "The server did not answer.")
        << QVariantMap{{"serverUrl", "The server did not answer."}};
}

void TestAddProfile::serviceRefusalUnderItsField() {
    QFETCH(bool, editing);
    QFETCH(FakeResponse, answer);
    QFETCH(QVariantMap, errors);
    ScreenFixture f;
    f.fake.on("POST", "/profiles/validate", answer);
    f.fake.on("PATCH", "/profiles/e1", answer);
    std::unique_ptr<AddScreen> screen =
        editing ? std::make_unique<EditScreen>(f) : std::make_unique<AddScreen>(f);
    AddProfileController* c = screen->controller;
    c->setName("Home");
    c->setServerUrl("http://changed");
    c->setUsername("user");
    c->setPassword("pass");
    screen->run(false);
    QCOMPARE(c->fieldErrors(), errors);
    QVERIFY(screen->screen->messages.isEmpty());
    QVERIFY(!c->saving());
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add")); // still open
}

void TestAddProfile::defaultStartsOffWhenOneExists() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles",
              FakeResponse::ok(QJsonArray{QJsonObject{{"uuid", "a"}, {"is_default", true}}}));
    AddScreen add(f);
    QVERIFY(add.controller->makeDefault()); // until the service says
    add.controller->begin(QVariantMap{});
    QVERIFY(spinUntil([&] { return !add.controller->makeDefault(); }));

    // Chosen by the user before the answer: the choice stays.
    AddScreen chosen(f);
    chosen.controller->begin(QVariantMap{});
    chosen.controller->setMakeDefault(true);
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QVERIFY(chosen.controller->makeDefault());
}

QTEST_GUILESS_MAIN(TestAddProfile)
#include "tst_add_profile.moc"

namespace {
const QByteArray playlistText = "#EXTM3U\n#EXTINF:-1,News\nhttp://example.com/news.ts\n";

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    return path;
}
const QJsonObject uploaded{{"file_id", "f1"}, {"name", "list.m3u"}, {"entries", 1}};
} // namespace

void TestAddProfile::fileSentThenProfileMade() {
    ScreenFixture f;
    f.fake.on("POST", "/profiles/files", FakeResponse::ok(uploaded));
    f.fake.on("POST", "/profiles", FakeResponse::ok(createdProfile));
    AddScreen add(f);
    const QString path = writeFile(f.dir, "list.m3u", playlistText);
    add.controller->setName("From disk");
    add.controller->choosePlaylistFile(QUrl::fromLocalFile(path));
    QCOMPARE(add.controller->tab(), int(AddProfileController::M3uTab));
    QVERIFY(add.controller->usesFile());
    QCOMPARE(add.controller->type(), QStringLiteral("m3u_file"));
    QCOMPARE(add.controller->playlistFileName(), QStringLiteral("list.m3u"));
    add.run(false);

    // The file as it is on disk, then the profile with the id the service gave it; no
    // address validation.
    const QList<RecordedRequest> requests = f.fake.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, QStringLiteral("/profiles/files"));
    QCOMPARE(requests[0].body, playlistText);
    QCOMPARE(requests[0].queryValue("name"), std::optional<QString>("list.m3u"));
    QCOMPARE(requests[0].header("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(
        requests[1].body,
        QByteArray("{\"name\":\"From disk\",\"type\":\"m3u_file\",\"file_id\":\"f1\",\"is_default\":true}"));
    // This device remembers where the file came from, for "Refresh".
    const std::optional<LocalPlaylistFile> kept =
        await(rememberedPlaylistFile(f.container->databaseProvider(), "new-uuid"));
    QVERIFY(kept);
    QCOMPARE(kept->path, path);
    QCOMPARE(kept->bytes, qint64(playlistText.size()));
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles"));

    // Back to an address: the URL is required again.
    AddScreen again(f);
    again.controller->choosePlaylistFile(QUrl::fromLocalFile(path));
    again.controller->clearPlaylistFile();
    QCOMPARE(again.controller->type(), QStringLiteral("m3u_url"));
}

void TestAddProfile::fileRefusedUnderItsField_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("error");
    const QByteArray binary = R"({"success":false,"data":null,"error":{"code":"VALIDATION_ERROR",
        "message":"This file is not a playlist: it holds binary data.","details":{"fields":{"file":"binary"}}}})";
    QTest::newRow("gone from disk") << false << FakeResponse::ok(uploaded)
                                    << "The file list.m3u is not there.";
    QTest::newRow("refused by the service")
        << true << FakeResponse::json(422, binary) << "This file is not a playlist: it holds binary data.";
    QTest::newRow("over the service's limit")
        << true << FakeResponse::error(413, "PAYLOAD_TOO_LARGE", "The request body is too large.")
        << "The file is larger than the service accepts.";
}

void TestAddProfile::fileRefusedUnderItsField() {
    QFETCH(bool, present);
    QFETCH(FakeResponse, answer);
    QFETCH(QString, error);
    ScreenFixture f;
    f.fake.on("POST", "/profiles/files", answer);
    AddScreen add(f);
    const QString path = writeFile(f.dir, "list.m3u", playlistText);
    add.controller->setName("From disk");
    add.controller->choosePlaylistFile(QUrl::fromLocalFile(path));
    if (!present) {
        QFile::remove(path);
    }
    add.run(false);
    QCOMPARE(add.controller->fieldErrors(), (QVariantMap{{"m3uFile", error}}));
    QVERIFY(add.screen->messages.isEmpty());
    QVERIFY(!add.controller->saving());
    QCOMPARE(f.fake.count("POST", "/profiles"), 0);
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
}

void TestAddProfile::editedFileProfileTakesANewFile() {
    ScreenFixture f;
    const QJsonObject fileProfile{
        {"uuid", "e2"},
        {"name", "Disk"},
        {"type", "m3u_file"},
        {"file", QJsonObject{{"name", "old.m3u"}, {"bytes", 10}, {"sha256", "ab"}}}};
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{fileProfile}));
    f.fake.on("POST", "/profiles/files", FakeResponse::ok(uploaded));
    f.fake.on("PATCH", "/profiles/e2", FakeResponse::ok(fileProfile));
    AddScreen edit(f);
    edit.controller->begin(QVariantMap{{"edit", "e2"}});
    QVERIFY(spinUntil([&] { return edit.controller->loaded(); }));
    QVERIFY(edit.controller->usesFile());
    QCOMPARE(edit.controller->playlistFileName(), QStringLiteral("old.m3u"));
    // Nothing changed: nothing is sent, no file asked for.
    QCOMPARE(edit.controller->inputErrors(), QVariantMap());

    const QString path = writeFile(f.dir, "new.m3u", playlistText);
    edit.controller->choosePlaylistFile(QUrl::fromLocalFile(path));
    edit.run(false);
    QCOMPARE(f.fake.count("POST", "/profiles/files"), 1);
    const QList<RecordedRequest> patches = f.fake.requests("PATCH", "/profiles/e2");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().body, QByteArray("{\"file_id\":\"f1\"}"));
    QCOMPARE(edit.screen->messages, QStringList{"Profile saved — importing your playlist again."});
    QCOMPARE(await(rememberedPlaylistFile(f.container->databaseProvider(), "e2"))->path, path);
}

void TestAddProfile::guideAddressesSentAndChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("body"); // empty: refused at the field
    QTest::newRow("two, repeated one dropped")
        << "  http://g.example/a.xml\thttp://g.example/b.xml.gz http://g.example/a.xml "
        << QByteArray("{\"guide_urls\":[\"http://g.example/a.xml\",\"http://g.example/b.xml.gz\"]}");
    QTest::newRow("cleared") << "   " << QByteArray("{\"guide_urls\":[]}");
    QTest::newRow("not an address") << "http://g.example/a.xml ftp://g.example/b.xml" << QByteArray();
    QTest::newRow("no host") << "https://" << QByteArray();
}

void TestAddProfile::guideAddressesSentAndChecked() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, body);
    ScreenFixture f;
    QJsonObject withGuide = editedXtream;
    const QJsonObject source{{"origin", "user"},
                             {"url", "http://old.example/g.xml"},
                             {"state", "unreachable"},
                             {"reason", "The server old.example could not be found."}};
    withGuide.insert("guide", QJsonObject{{"urls", QJsonArray{"http://old.example/g.xml"}},
                                          {"sources", QJsonArray{source}}});
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{withGuide}));
    f.fake.on("PATCH", "/profiles/e1", FakeResponse::ok(withGuide));
    AddScreen edit(f);
    edit.controller->begin(QVariantMap{{"edit", "e1"}});
    QVERIFY(spinUntil([&] { return edit.controller->loaded(); }));
    QCOMPARE(edit.controller->property("guideUrls").toString(), QStringLiteral("http://old.example/g.xml"));
    // Why there is no guide, in plain words.
    QCOMPARE(edit.controller->guideSummary(), QStringLiteral("No guide: old.example could not be reached."));
    QCOMPARE(
        edit.controller->guideDetails(),
        QStringList{
            "http://old.example/g.xml: could not be reached (The server old.example could not be found.)"});
    edit.controller->setGuideUrls(typed);
    edit.run(false);
    const QList<RecordedRequest> patches = f.fake.requests("PATCH", "/profiles/e1");
    if (body.isEmpty()) {
        QCOMPARE(patches.size(), 0);
        QCOMPARE(edit.controller->fieldErrors(),
                 (QVariantMap{{"guideUrls", "Each guide address must start with http:// or https://."}}));
    } else {
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().body, body);
    }
}

void TestAddProfile::droppedPlaylist() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{}));
    const QString path = writeFile(f.dir, "Channels.M3U8.gz", playlistText);
    QVERIFY(!AddProfileController::openDroppedPlaylist(f.container.get(),
                                                       QUrl::fromLocalFile(f.dir.filePath("film.mp4"))));
    QVERIFY(
        !AddProfileController::openDroppedPlaylist(f.container.get(), QUrl("http://example.com/list.m3u")));

    // On the welcome screen: the first profile's form, on the M3U tab with the file.
    f.router()->go(QStringLiteral("/welcome"));
    QVERIFY(AddProfileController::openDroppedPlaylist(f.container.get(), QUrl::fromLocalFile(path)));
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
    const QVariantMap extra = f.router()->stack().last().extra.toMap();
    QCOMPARE(extra.value("file").toString(), path);
    QCOMPARE(extra.value("tab").toString(), QStringLiteral("m3u"));
    QVERIFY(extra.value("firstRun").toBool());

    // A form that is open takes the file itself.
    auto* form = new AddProfileController(f.container.get());
    form->begin(extra);
    QCOMPARE(form->playlistFilePath(), path);
    const QString other = writeFile(f.dir, "other.m3u", playlistText);
    QVERIFY(AddProfileController::openDroppedPlaylist(f.container.get(), QUrl::fromLocalFile(other)));
    QCOMPARE(form->playlistFilePath(), other);
    QCOMPARE(f.router()->depth(), 2);
    delete form;
}
