#include "ScreenFixture.h"

#include "features/profiles/ProfileListModel.h"
#include "features/profiles/ProfilesController.h"
#include "lib/core/localization/Translations.h"
#include "lib/services/PlaylistFile.h"
#include "ui/screen/DialogRequest.h"

#include <QCryptographicHash>
#include <QFile>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace solvane;
using namespace solvane::test;

namespace {
QJsonObject profile(const QString& uuid, const QString& name, bool isDefault = false) {
    return QJsonObject{{"uuid", uuid}, {"name", name}, {"is_default", isDefault}};
}
QStringList names(const ProfileListModel* model) {
    QStringList out;
    for (const IptvProfileModel& p : model->items()) {
        out << p.name;
    }
    return out;
}

struct ProfilesScreen {
    explicit ProfilesScreen(ScreenFixture& f) {
        f.router()->go(QStringLiteral("/home"));
        f.router()->push(QStringLiteral("/profiles"));
        controller = new ProfilesController(f.container.get());
        checkModel(controller->profiles());
        screen = std::make_unique<ScreenRecorder>(controller);
    }
    ~ProfilesScreen() { delete controller; }
    // Opens the screen and waits for its first list.
    void open() {
        controller->start();
        QVERIFY(spinUntil([&] { return controller->state() != ProfilesController::Loading; }));
    }
    QPointer<ProfilesController> controller;
    std::unique_ptr<ScreenRecorder> screen;
};
} // namespace

class TestProfilesScreen : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }
    void typeLabels_data();
    void typeLabels();
    void lastSync_data();
    void lastSync();
    void cardValues();
    void cardTextsFollowTheLanguage();
    void emptyThenAddedProfileAppears();
    void previousContentStaysWhileReloading();
    void errorViewAndRetry();
    void deleteAskedFirst();
    void actionFailuresAreShown_data();
    void actionFailuresAreShown();
    void refreshAndSetDefault();
    void openMakesActiveAndGoesHome();
    void mergeKeepsRows();
    void importProgressFollowedUntilDone();
    void openProfileMarkedAndEdited();
    void fileProfileRefresh_data();
    void fileProfileRefresh();
    void guideTextOnTheCard_data();
    void guideTextOnTheCard();
};

void TestProfilesScreen::typeLabels_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::newRow("xtream") << "xtream"
                            << "Xtream Codes";
    QTest::newRow("m3u url") << "m3u_url"
                             << "M3U URL";
    QTest::newRow("m3u file") << "m3u_file"
                              << "M3U File";
    QTest::newRow("unknown shown as is") << "stalker_portal"
                                         << "stalker_portal";
}

void TestProfilesScreen::typeLabels() {
    QFETCH(QString, type);
    QFETCH(QString, label);
    QCOMPARE(ProfileListModel::typeLabel(type), label);
}

void TestProfilesScreen::lastSync_data() {
    QTest::addColumn<std::optional<QDateTime>>("at");
    QTest::addColumn<QString>("text");
    const QTimeZone local = QTimeZone::systemTimeZone();
    QTest::newRow("never") << std::optional<QDateTime>() << "Last sync: Never";
    QTest::newRow("afternoon") << std::optional(QDateTime(QDate(2025, 3, 4), QTime(17, 7), local))
                               << "Last sync: Mar 4, 2025 5:07 PM";
    QTest::newRow("just after midnight") << std::optional(QDateTime(QDate(2024, 12, 25), QTime(0, 30), local))
                                         << "Last sync: Dec 25, 2024 12:30 AM";
    // A UTC instant is shown in local time.
    const QDateTime utc(QDate(2025, 7, 1), QTime(9, 0), Qt::UTC);
    const QDateTime asLocal = utc.toLocalTime();
    QTest::newRow("utc instant") << std::optional(utc)
                                 << "Last sync: " +
                                        QLocale(QLocale::English, QLocale::UnitedStates)
                                            .toString(asLocal, QStringLiteral("MMM d, yyyy h:mm AP"));
}

void TestProfilesScreen::lastSync() {
    QFETCH(std::optional<QDateTime>, at);
    QFETCH(QString, text);
    QCOMPARE(ProfileListModel::lastSyncText(at), text);
}

void TestProfilesScreen::cardValues() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles",
              FakeResponse::ok(QJsonArray{
                  QJsonObject{{"uuid", "a"},
                              {"name", "Main"},
                              {"type", "m3u_file"},
                              {"status", "active"},
                              {"is_default", true},
                              {"counts", QJsonObject{{"channels", 12345}, {"movies", 7}, {"series", 0}}}},
                  QJsonObject{{"uuid", "b"}, {"status", "suspended"}},
              }));
    ProfilesScreen s(f);
    s.open();
    const ProfileListModel* model = s.controller->profiles();
    QCOMPARE(model->rowCount(), 2);
    auto value = [&](int row, int role) { return model->data(model->index(row), role); };
    QCOMPARE(value(0, ProfileListModel::TypeLabelRole).toString(), QStringLiteral("M3U File"));
    QCOMPARE(value(0, ProfileListModel::StatusLabelRole).toString(), QStringLiteral("Active"));
    QCOMPARE(value(0, ProfileListModel::IsDefaultRole).toBool(), true);
    QCOMPARE(value(0, ProfileListModel::ChannelCountRole).toString(), QStringLiteral("12345")); // no grouping
    QCOMPARE(value(1, ProfileListModel::NameRole).toString(), QStringLiteral("Profile"));
    QCOMPARE(value(1, ProfileListModel::StatusLabelRole).toString(), QStringLiteral("Disabled"));
    QCOMPARE(value(1, ProfileListModel::ActiveRole).toBool(), false);
    QCOMPARE(value(1, ProfileListModel::IsDefaultRole).toBool(), false);
    QCOMPARE(value(1, ProfileListModel::LastSyncRole).toString(), QStringLiteral("Last sync: Never"));
}

void TestProfilesScreen::cardTextsFollowTheLanguage() {
    IptvProfileModel p;
    p.uuid = QStringLiteral("a");
    p.type = QStringLiteral("m3u_file");
    p.channelCount = 12345;
    p.lastSyncAt = QDateTime(QDate(2025, 3, 4), QTime(17, 7), QTimeZone::systemTimeZone());
    ProfileListModel model;
    model.assign({p});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto text = [&](int role) { return model.data(model.index(0), role).toString(); };

    Translations::instance()->use(QStringLiteral("ar"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(text(ProfileListModel::StatusLabelRole), QStringLiteral("نشط"));
    QCOMPARE(text(ProfileListModel::TypeLabelRole), QStringLiteral("ملف M3U"));
    QCOMPARE(text(ProfileListModel::ChannelCountRole), QStringLiteral("١٢٣٤٥")); // still no grouping
    QCOMPARE(text(ProfileListModel::LastSyncRole), QStringLiteral("آخر مزامنة: ٤ مارس ٢٠٢٥، ٥:٠٧ م"));

    Translations::instance()->use(QStringLiteral("en"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(text(ProfileListModel::ChannelCountRole), QStringLiteral("12345"));
    QCOMPARE(text(ProfileListModel::LastSyncRole), QStringLiteral("Last sync: Mar 4, 2025 5:07 PM"));
}

void TestProfilesScreen::emptyThenAddedProfileAppears() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    ProfilesScreen s(f);
    s.open();
    QCOMPARE(s.controller->state(), ProfilesController::Data);
    QVERIFY(s.controller->empty());

    s.controller->addProfile();
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/add"));
    QCOMPARE(f.fake.count("GET", "/profiles"), 1); // nothing while the add page is open
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("n", "New", true)}));
    f.router()->back(); // by any means, here without adding
    QVERIFY(spinUntil([&] { return !s.controller->empty(); }));
    QCOMPARE(f.fake.count("GET", "/profiles"), 2);
    QCOMPARE(names(s.controller->profiles()), QStringList{"New"});

    // Only the add page's closing counts, once.
    f.router()->push(QStringLiteral("/search"));
    f.router()->back();
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(f.fake.count("GET", "/profiles"), 2);
}

void TestProfilesScreen::previousContentStaysWhileReloading() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A")}));
    ProfilesScreen s(f);
    s.open();
    f.fake.on("GET", "/profiles",
              FakeResponse::ok(QJsonArray{profile("a", "A"), profile("b", "B")}).delayed(300));
    QSignalSpy states(s.controller, &ProfilesController::stateChanged);
    s.controller->invalidate();
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == 2; }));
    QCOMPARE(s.controller->state(), ProfilesController::Data); // never back to loading
    QCOMPARE(names(s.controller->profiles()), QStringList{"A"});
    QVERIFY(spinUntil([&] { return s.controller->profiles()->rowCount() == 2; }));
    QCOMPARE(names(s.controller->profiles()), (QStringList{"A", "B"}));
}

void TestProfilesScreen::errorViewAndRetry() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::error(500, "SERVER_ERROR", "Try later."));
    ProfilesScreen s(f);
    s.open();
    QCOMPARE(s.controller->state(), ProfilesController::Error);
    QCOMPARE(s.controller->errorText(), QStringLiteral("Try later."));

    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A")}).delayed(200));
    s.controller->invalidate();
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == 2; }));
    QCOMPARE(s.controller->state(), ProfilesController::Error); // the error view stays meanwhile
    QVERIFY(spinUntil([&] { return s.controller->state() == ProfilesController::Data; }));
    QCOMPARE(s.controller->profiles()->rowCount(), 1);
}

void TestProfilesScreen::deleteAskedFirst() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles",
              FakeResponse::ok(QJsonArray{profile("a", "Living room"), profile("b", "B")}));
    f.fake.on("DELETE", "/profiles/a", FakeResponse::ok());
    f.activeProfile()->setValue("a");
    ProfilesScreen s(f);
    s.open();
    f.fake.clearRequests();

    // Cancel (or a tap outside) sends nothing.
    s.screen->answer = [](DialogRequest* r) { r->reject(); };
    await(s.controller->removeProfile("a"));
    QCOMPARE(s.screen->dialogs.size(), 1);
    QVERIFY(f.fake.requests().isEmpty());

    bool asked = false;
    s.screen->answer = [&](DialogRequest* r) {
        asked = true;
        QCOMPARE(r->title(), QStringLiteral("Delete profile?"));
        QCOMPARE(r->text(), QStringLiteral("This removes \"Living room\" and its cached content. "
                                           "Cloud favorites remain in your account."));
        QCOMPARE(r->acceptText(), QStringLiteral("Delete"));
        QCOMPARE(r->rejectText(), QStringLiteral("Cancel"));
        f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("b", "B")}));
        r->accept();
    };
    await(s.controller->removeProfile("a"));
    QVERIFY(asked);
    QCOMPARE(f.fake.count("DELETE", "/profiles/a"), 1);
    QVERIFY(spinUntil([&] { return s.controller->profiles()->rowCount() == 1; }));
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("a")); // left as it was
}

void TestProfilesScreen::actionFailuresAreShown_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("action");
    QTest::newRow("refresh") << QByteArray("POST") << QByteArray("/profiles/a/refresh") << "refresh";
    QTest::newRow("set default") << QByteArray("POST") << QByteArray("/profiles/a/set-default")
                                 << "setDefault";
    QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/profiles/a") << "remove";
}

void TestProfilesScreen::actionFailuresAreShown() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, action);
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A")}));
    f.fake.on(method, path, FakeResponse::error(409, "IMPORT_RUNNING", "An import is already running."));
    ProfilesScreen s(f);
    s.open();
    s.screen->answer = [](DialogRequest* r) { r->accept(); };
    if (action == QLatin1String("refresh")) {
        await(s.controller->refreshProfile("a"));
    } else if (action == QLatin1String("setDefault")) {
        await(s.controller->makeDefault("a"));
    } else {
        await(s.controller->removeProfile("a"));
    }
    QCOMPARE(s.screen->messages, QStringList{QStringLiteral("An import is already running.")});
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(f.fake.count("GET", "/profiles"), 1); // not queried again
    QCOMPARE(s.controller->profiles()->rowCount(), 1);
}

void TestProfilesScreen::refreshAndSetDefault() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A")}));
    f.fake.on("POST", "/profiles/a/refresh", FakeResponse::ok());
    f.fake.on("POST", "/profiles/a/set-default", FakeResponse::ok());
    ProfilesScreen s(f);
    s.open();

    // The refreshed profile is queued for its import: the card reads it at once and follows it.
    QJsonObject queued = profile("a", "A");
    queued.insert("import", QJsonObject{{"state", "queued"}});
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{queued}));
    await(s.controller->refreshProfile("a"));
    QCOMPARE(s.screen->messages, QStringList{QStringLiteral("Refreshing playlist in the background…")});
    QVERIFY(spinUntil(
        [&] { return f.fake.count("GET", "/profiles") >= 2 && s.controller->profiles()->anyImporting(); }));
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A")}));
    QVERIFY(spinUntil([&] { return !s.controller->profiles()->anyImporting(); }));
    QVERIFY(spinUntil([&] { return f.settled(); }));

    const int before = f.fake.count("GET", "/profiles");
    await(s.controller->makeDefault("a"));
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == before + 1; }));
}

void TestProfilesScreen::openMakesActiveAndGoesHome() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A"), profile("b", "B")}));
    f.activeProfile()->setValue("a");
    ProfilesScreen s(f);
    s.open();
    s.controller->open("b");
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("b"));
    QCOMPARE(f.router()->location(), QStringLiteral("/home"));
    QCOMPARE(f.router()->depth(), 1);
}

void TestProfilesScreen::mergeKeepsRows() {
    auto make = [](const QStringList& uuids) {
        QList<IptvProfileModel> list;
        for (const QString& uuid : uuids) {
            IptvProfileModel p;
            p.uuid = uuid;
            p.name = uuid.toUpper();
            list << p;
        }
        return list;
    };
    ProfileListModel model;
    model.assign(make({"a", "b", "c"}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    model.assign(make({"a", "c", "d"}));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(names(&model), (QStringList{"A", "C", "D"}));

    model.assign(make({"x", "a", "d"}));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(names(&model), (QStringList{"X", "A", "D"}));

    model.assign(make({"d", "a"})); // reordered: replaced
    QCOMPARE(resets.size(), 1);
    QCOMPARE(names(&model), (QStringList{"D", "A"}));
}

void TestProfilesScreen::importProgressFollowedUntilDone() {
    ScreenFixture f;
    auto withImport = [](const QJsonObject& import, int channels) {
        QJsonObject p = profile("u1", "Big list");
        p.insert("import", import);
        p.insert("counts", QJsonObject{{"channels", channels}});
        return p;
    };
    const QList<QJsonObject> answers{
        withImport({{"state", "running"}, {"entries", 300}}, 0),
        withImport({{"state", "running"}, {"entries", 15076}}, 0),
        withImport({{"state", "done"}, {"message", "15076 channels"}}, 15076),
    };
    int asked = 0;
    f.fake.on("GET", "/profiles", [&](const RecordedRequest&) {
        return FakeResponse::ok(QJsonArray{answers.at(qMin(asked++, int(answers.size()) - 1))});
    });
    ProfilesScreen s(f);
    ProfileListModel* model = s.controller->profiles();
    QStringList seen;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] {
        seen << model->data(model->index(0), ProfileListModel::ImportTextRole).toString();
    });
    s.open();
    QCOMPARE(model->data(model->index(0), ProfileListModel::ImportTextRole).toString(),
             QStringLiteral("Importing… 300 entries so far"));
    // Asked again by itself while the import runs.
    QVERIFY(spinUntil([&] { return seen.size() == 2; }));
    QCOMPARE(seen, (QStringList{"Importing… 15076 entries so far", ""}));
    QCOMPARE(model->data(model->index(0), ProfileListModel::ChannelCountRole).toString(),
             QStringLiteral("15076"));
}

void TestProfilesScreen::openProfileMarkedAndEdited() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", "A", true), profile("b", "B")}));
    f.activeProfile()->setValue("b");
    ProfilesScreen s(f);
    s.open();
    ProfileListModel* model = s.controller->profiles();
    auto isOpen = [&](int row) {
        return model->data(model->index(row), ProfileListModel::IsOpenRole).toBool();
    };
    QVERIFY(!isOpen(0) && isOpen(1)); // the open one, not the default
    f.activeProfile()->setValue("a");
    QVERIFY(isOpen(0) && !isOpen(1));

    s.controller->edit("b");
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles/edit"));
    QCOMPARE(f.router()->stack().last().extra.toMap().value("edit").toString(), QStringLiteral("b"));
    // Closed (saved or not), the list is asked again.
    const int asked = f.fake.count("GET", "/profiles");
    f.router()->back();
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == asked + 1; }));
}

QTEST_GUILESS_MAIN(TestProfilesScreen)
#include "tst_profiles_screen.moc"

void TestProfilesScreen::fileProfileRefresh_data() {
    QTest::addColumn<QString>(
        "onDisk"); // "same", "touched" (same bytes, new time), "changed", "gone", "never"
    QTest::addColumn<bool>("chooseAgain");     // the answer to "where is the file?"
    QTest::addColumn<QStringList>("requests"); // after the list
    QTest::addColumn<QString>("location");
    QTest::newRow("unchanged") << "same" << false << QStringList{"POST /profiles/d/refresh"} << "/profiles";
    QTest::newRow("touched, same contents")
        << "touched" << false << QStringList{"POST /profiles/d/refresh"} << "/profiles";
    QTest::newRow("changed") << "changed" << false
                             << QStringList{"POST /profiles/files", "PATCH /profiles/d", "GET /profiles"}
                             << "/profiles";
    QTest::newRow("gone, use the service's copy")
        << "gone" << false << QStringList{"POST /profiles/d/refresh"} << "/profiles";
    QTest::newRow("gone, choose it again") << "gone" << true << QStringList{} << "/profiles/edit";
    QTest::newRow("sent from another device")
        << "never" << false << QStringList{"POST /profiles/d/refresh"} << "/profiles";
}

void TestProfilesScreen::fileProfileRefresh() {
    QFETCH(QString, onDisk);
    QFETCH(bool, chooseAgain);
    QFETCH(QStringList, requests);
    QFETCH(QString, location);
    ScreenFixture f;
    const QByteArray first = "#EXTM3U\n#EXTINF:-1,A\nhttp://example.com/a.ts\n";
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex());
    const QJsonObject fileProfile{
        {"uuid", "d"},
        {"name", "Disk"},
        {"type", "m3u_file"},
        {"file", QJsonObject{{"name", "list.m3u"}, {"bytes", first.size()}, {"sha256", sha}}}};
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{fileProfile}));
    f.fake.on("POST", "/profiles/d/refresh", FakeResponse::ok());
    f.fake.on("POST", "/profiles/files",
              FakeResponse::ok(QJsonObject{{"file_id", "f2"}, {"name", "list.m3u"}}));
    f.fake.on("PATCH", "/profiles/d", FakeResponse::ok(fileProfile));

    const QString path = f.dir.filePath("list.m3u");
    auto write = [&](const QByteArray& body) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
    };
    write(first);
    AppDatabase* db = f.container->databaseProvider();
    if (onDisk != "never") {
        await(rememberPlaylistFile(db, "d", await(inspectPlaylistFile(path, false))));
    }
    QFile touch(path);
    if (onDisk == "touched" || onDisk == "changed") {
        // Another time on the file, whatever the file system's clock resolution.
        write(onDisk == "changed" ? first + "#EXTINF:-1,B\nhttp://example.com/b.ts\n" : first);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(
            touch.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touch.close();
    } else if (onDisk == "gone") {
        QVERIFY(QFile::remove(path));
    }

    ProfilesScreen s(f);
    s.screen->answer = [&](DialogRequest* r) { chooseAgain ? r->accept() : r->reject(); };
    s.open();
    const int before = int(f.fake.requests().size());
    await(s.controller->refreshProfile("d"));
    // The list is asked again on its own turn after a file was sent.
    QVERIFY(spinUntil([&] { return f.settled() && f.fake.requests().size() - before >= requests.size(); }));
    QStringList sent;
    const QList<RecordedRequest> all = f.fake.requests();
    for (qsizetype i = before; i < all.size(); ++i) {
        sent << QString::fromLatin1(all[i].method) + u' ' + all[i].path;
    }
    QCOMPARE(sent, requests);
    QCOMPARE(s.screen->dialogs.size(), onDisk == "gone" ? 1 : 0);
    QCOMPARE(f.router()->location(), location);
    if (onDisk == "changed") {
        QCOMPARE(f.fake.requests("PATCH", "/profiles/d").first().body, QByteArray("{\"file_id\":\"f2\"}"));
        QCOMPARE(f.fake.requests("POST", "/profiles/files").first().body,
                 first + "#EXTINF:-1,B\nhttp://example.com/b.ts\n");
    }
    if (chooseAgain) {
        QCOMPARE(f.router()->stack().last().extra.toMap().value("lostFile").toString(), path);
    }
}

void TestProfilesScreen::guideTextOnTheCard_data() {
    QTest::addColumn<QJsonArray>("sources");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("missing");
    auto source = [](const char* origin, const char* state, int channels, const char* reason = "") {
        return QJsonObject{{"origin", origin},
                           {"url", "http://epg.example/guide.xml?user=u"},
                           {"state", state},
                           {"channels", channels},
                           {"reason", reason}};
    };
    QTest::newRow("none named") << QJsonArray{} << "The playlist names no programme guide." << true;
    QTest::newRow("read") << QJsonArray{source("playlist", "read", 12),
                                        source("playlist", "unreachable", 0, "x")}
                          << "Guide: 12 channels matched" << false;
    QTest::newRow("read, nothing matched") << QJsonArray{source("user", "read", 0)}
                                           << "No guide: its channels match none of this profile's." << true;
    QTest::newRow("unreachable") << QJsonArray{source("playlist", "not_guide", 0),
                                               source("playlist", "unreachable", 0, "refused")}
                                 << "No guide: epg.example could not be reached." << true;
    QTest::newRow("not a guide") << QJsonArray{source("playlist", "not_guide", 0)}
                                 << "No guide: epg.example is not a programme guide." << true;
}

void TestProfilesScreen::guideTextOnTheCard() {
    QFETCH(QJsonArray, sources);
    QFETCH(QString, text);
    QFETCH(bool, missing);
    ProfileListModel model;
    model.assign({IptvProfileModel::fromJson(QJsonObject{{"uuid", "a"},
                                                         {"type", "m3u_url"},
                                                         {"last_sync_at", "2025-01-01T10:00:00Z"},
                                                         {"import", QJsonObject{{"state", "done"}}},
                                                         {"guide", QJsonObject{{"sources", sources}}}})});
    QCOMPARE(model.data(model.index(0), ProfileListModel::GuideTextRole).toString(), text);
    QCOMPARE(model.data(model.index(0), ProfileListModel::GuideMissingRole).toBool(), missing);
}
