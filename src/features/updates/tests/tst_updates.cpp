#include "ClientFixture.h"
#include "TestHelpers.h"

#include "features/updates/UpdateGate.h"
#include "lib/core/models/Json.h"
#include "lib/services/UpdatesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/ServiceContainer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// A screen for the gate to show its dialogs on; it records what it was asked to show.
struct Screen {
    Screen() : controller(new ScreenController(&container)) {
        QObject::connect(controller, &ScreenController::dialogRequested,
                         [this](DialogRequest* request) { dialogs.append(request); });
        QObject::connect(controller, &ScreenController::messageRequested,
                         [this](const QString& text) { messages.append(text); });
    }
    ~Screen() { delete controller; }
    ServiceContainer container;
    ScreenController* controller;
    QList<QPointer<DialogRequest>> dialogs;
    QStringList messages;
};

struct Gate {
    Gate() : repository(f.api.get()), gate(&repository) {
        gate.setUrlOpener([this](const QUrl& url) { opened.append(url); });
    }
    ClientFixture f;
    UpdatesRepository repository;
    UpdateGate gate;
    QList<QUrl> opened;
};
} // namespace

class TestUpdates : public QObject {
    Q_OBJECT
private slots:
    void versionInfo_data();
    void versionInfo();
    void versionQuerySendsPlatformAndBuild();
    void startupGate_data();
    void startupGate();
    void maintenanceWaitsForRetry();
    void userCheck_data();
    void userCheck();
    void updateNowAddress_data();
    void updateNowAddress();
};

void TestUpdates::versionInfo_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("versionLine");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<bool>("fails");

    QTest::newRow("no fields") << QByteArray("{}") << "Version 1.0.0 (build 1)" << false << false << false;
    QTest::newRow("full")
        << QByteArray(
               R"({"latest_version":"2.3.1","latest_build":57,"update_available":true,"mandatory":true})")
        << "Version 2.3.1 (build 57)" << true << true << false;
    QTest::newRow("version as a number") << QByteArray(R"({"latest_version":2,"latest_build":3})")
                                         << "Version 2 (build 3)" << false << false << false;
    QTest::newRow("flags must be exactly true") << QByteArray(R"({"update_available":1,"mandatory":"true"})")
                                                << "Version 1.0.0 (build 1)" << false << false << false;
    QTest::newRow("null build is missing")
        << QByteArray(R"({"latest_build":null})") << "Version 1.0.0 (build 1)" << false << false << false;
    QTest::newRow("build as text") << QByteArray(R"({"latest_build":"57"})") << "" << false << false << true;
    QTest::newRow("build with a fraction")
        << QByteArray(R"({"latest_build":5.5})") << "" << false << false << true;
}

void TestUpdates::versionInfo() {
    QFETCH(QByteArray, json);
    QFETCH(QString, versionLine);
    QFETCH(bool, available);
    QFETCH(bool, mandatory);
    QFETCH(bool, fails);
    const QJsonObject data = QJsonDocument::fromJson(json).object();
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(FormatError, AppVersionInfo::fromJson(data));
        return;
    }
    const AppVersionInfo info = AppVersionInfo::fromJson(data);
    QCOMPARE(info.versionLine(), versionLine);
    QCOMPARE(info.updateAvailable, available);
    QCOMPARE(info.mandatory, mandatory);
}

void TestUpdates::versionQuerySendsPlatformAndBuild() {
    ClientFixture f;
    f.fake.on("GET", "/app/version",
              FakeResponse::ok(object(R"({"latest_version":"9.0","update_available":true})")));
    await(f.api->init());
    UpdatesRepository repository(f.api.get());
    const AppVersionInfo info = await(repository.check());
    QCOMPARE(info.latestVersion, QStringLiteral("9.0"));
    const RecordedRequest r = f.fake.requests().last();
    QCOMPARE(r.queryValue("platform"), std::optional(f.api->platform()));
    QCOMPARE(r.queryValue("build"), std::optional(QString::number(f.api->build())));

    f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonArray()));
    QVERIFY_THROWS_EXCEPTION(FormatError, await(repository.check()));
}

void TestUpdates::startupGate_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("version"); // empty: the version query fails
    QTest::addColumn<QString>("dialog");     // what is shown, empty for nothing
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("versionQueries");

    const QByteArray none = "{}";
    QTest::newRow("maintenance, default text")
        << QByteArray(R"({"maintenance":{"enabled":true}})") << none << "maintenance"
        << "Under maintenance"
        << "Solvane is temporarily under maintenance." << 0;
    QTest::newRow("maintenance with a message")
        << QByteArray(R"({"maintenance":{"enabled":true,"message":"Back at noon."}})") << none
        << "maintenance"
        << "Under maintenance"
        << "Back at noon." << 0;
    QTest::newRow("maintenance flag not exactly true")
        << QByteArray(R"({"maintenance":{"enabled":"true"}})") << none << ""
        << ""
        << "" << 1;
    QTest::newRow("maintenance not an object") << QByteArray(R"({"maintenance":true})") << none << ""
                                               << ""
                                               << "" << 1;
    QTest::newRow("mandatory update")
        << none << QByteArray(R"({"update_available":true,"mandatory":true,"latest_version":"3.0"})")
        << "update"
        << "Update required"
        << "" << 1;
    QTest::newRow("optional update is not offered")
        << none << QByteArray(R"({"update_available":true,"mandatory":false})") << ""
        << ""
        << "" << 1;
    QTest::newRow("mandatory alone does not stop")
        << none << QByteArray(R"({"update_available":false,"mandatory":true})") << ""
        << ""
        << "" << 1;
    QTest::newRow("version query fails") << none << QByteArray() << ""
                                         << ""
                                         << "" << 1;
    QTest::newRow("version answer unreadable")
        << none << QByteArray(R"({"latest_build":"x","mandatory":true,"update_available":true})") << ""
        << ""
        << "" << 1;
}

void TestUpdates::startupGate() {
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, version);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, versionQueries);

    Gate g;
    Screen screen;
    if (version.isEmpty()) {
        g.f.fake.on("GET", "/app/version", FakeResponse::error(503, "UNAVAILABLE", "Down"));
    } else {
        g.f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonDocument::fromJson(version).object()));
    }
    std::optional<GateOutcome> outcome;
    auto run = [&]() -> QCoro::Task<> {
        outcome = co_await g.gate.check(screen.controller, QJsonDocument::fromJson(config).object());
    };
    auto task = run();
    QVERIFY(spinUntil([&] { return outcome || !screen.dialogs.isEmpty(); }));

    QCOMPARE(g.f.fake.count("GET", "/app/version"), versionQueries);
    if (dialog.isEmpty()) {
        QCOMPARE(outcome, std::optional(GateOutcome::Proceed));
        QVERIFY(screen.dialogs.isEmpty());
        return;
    }
    QCOMPARE(screen.dialogs.size(), 1);
    DialogRequest* shown = screen.dialogs.first();
    QCOMPARE(shown->kind(), dialog);
    QCOMPARE(shown->title(), title);
    QCOMPARE(shown->text(), text);
    QVERIFY(!shown->dismissible());
    QVERIFY(!outcome); // start-up waits behind it
    if (dialog == QLatin1String("update")) {
        QCOMPARE(shown->details().value("versionLine").toString(), QStringLiteral("Version 3.0 (build 1)"));
        QVERIFY(shown->rejectText().isEmpty()); // no "Later"
    }
}

void TestUpdates::maintenanceWaitsForRetry() {
    Gate g;
    Screen screen;
    std::optional<GateOutcome> outcome;
    auto run = [&]() -> QCoro::Task<> {
        outcome = co_await g.gate.check(screen.controller, object(R"({"maintenance":{"enabled":true}})"));
    };
    auto task = run();
    QVERIFY(spinUntil([&] { return !screen.dialogs.isEmpty(); }));
    QCOMPARE(screen.dialogs.first()->acceptText(), QStringLiteral("Retry"));
    QVERIFY(!outcome);
    screen.dialogs.first()->accept();
    QVERIFY(spinUntil([&] { return outcome.has_value(); }));
    QCOMPARE(*outcome, GateOutcome::Maintenance);
}

void TestUpdates::userCheck_data() {
    QTest::addColumn<QByteArray>("version"); // empty: no connection
    QTest::addColumn<QString>("title");      // of the dialog after the spinner; empty: none
    QTest::addColumn<QString>("rejectText");
    QTest::addColumn<QString>("message");

    QTest::newRow("no connection") << QByteArray() << ""
                                   << ""
                                   << "Could not check for updates. Please try again.";
    QTest::newRow("up to date") << QByteArray(R"({"update_available":false})") << "Up to date"
                                << ""
                                << "";
    QTest::newRow("mandatory alone is up to date")
        << QByteArray(R"({"update_available":false,"mandatory":true})") << "Up to date"
        << ""
        << "";
    QTest::newRow("optional update") << QByteArray(R"({"update_available":true,"mandatory":false})")
                                     << "Update available"
                                     << "Later"
                                     << "";
    QTest::newRow("mandatory update")
        << QByteArray(R"({"update_available":true,"mandatory":true})") << "Update required"
        << ""
        << "";
}

void TestUpdates::userCheck() {
    QFETCH(QByteArray, version);
    QFETCH(QString, title);
    QFETCH(QString, rejectText);
    QFETCH(QString, message);

    Gate g;
    Screen screen;
    if (version.isEmpty()) {
        g.f.fake.on("GET", "/app/version", FakeResponse::drop());
    } else {
        g.f.fake.on("GET", "/app/version", FakeResponse::ok(QJsonDocument::fromJson(version).object()));
    }
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await g.gate.checkForUpdate(screen.controller);
        done = true;
    };
    auto task = run();
    QCOMPARE(screen.dialogs.size(), 1);
    QPointer<DialogRequest> spinner = screen.dialogs.first();
    QCOMPARE(spinner->kind(), QStringLiteral("progress"));
    QVERIFY(!spinner->dismissible());

    QVERIFY(spinUntil([&] { return done || screen.dialogs.size() == 2; }));
    QVERIFY(!spinner || !spinner->isOpen()); // the spinner closed first
    if (title.isEmpty()) {
        QVERIFY(done);
        QCOMPARE(screen.messages, QStringList{message});
        return;
    }
    QVERIFY(screen.messages.isEmpty());
    DialogRequest* shown = screen.dialogs.last();
    QCOMPARE(shown->title(), title);
    QCOMPARE(shown->rejectText(), rejectText);
    QCOMPARE(shown->dismissible(), !rejectText.isEmpty() || title == QLatin1String("Up to date"));
    if (title == QLatin1String("Up to date")) {
        QCOMPARE(shown->text(), QStringLiteral("You are running the latest version of Solvane."));
        QCOMPARE(shown->acceptText(), QStringLiteral("OK"));
    }
    shown->accept();
    QVERIFY(spinUntil([&] { return done; }));
}

void TestUpdates::updateNowAddress_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("opened"); // empty: nothing opens

    QTest::newRow("store page first")
        << QByteArray(R"({"store_url":"https://store.example/s","download_url":"https://dl.example/d"})")
        << "https://store.example/s";
    QTest::newRow("empty store url opens the download")
        << QByteArray(R"({"store_url":"","download_url":"https://dl.example/d"})") << "https://dl.example/d";
    QTest::newRow("neither") << QByteArray(R"({"store_url":""})") << "";
    // Only web addresses open: the service's text could name a local program or file.
    QTest::newRow("local file store url skipped")
        << QByteArray(R"({"store_url":"file:///usr/bin/xterm","download_url":"https://dl.example/d"})")
        << "https://dl.example/d";
    QTest::newRow("script address opens nothing")
        << QByteArray(R"j({"store_url":"javascript:alert(1)"})j") << "";
    QTest::newRow("custom scheme opens nothing")
        << QByteArray(R"({"download_url":"smb://share/setup.exe"})") << "";
    QTest::newRow("software centre link opens nothing")
        << QByteArray(R"({"store_url":"appstream://org.solvane.Solvane"})") << "";
}

void TestUpdates::updateNowAddress() {
    QFETCH(QByteArray, version);
    QFETCH(QString, opened);

    QJsonObject answer = QJsonDocument::fromJson(version).object();
    answer.insert("update_available", true);
    answer.insert("latest_version", "2.4.0");
    Gate g;
    Screen screen;
    g.f.fake.on("GET", "/app/version", FakeResponse::ok(answer));
    auto task = g.gate.checkForUpdate(screen.controller);
    QVERIFY(spinUntil([&] { return screen.dialogs.size() == 2; }));
    DialogRequest* sheet = screen.dialogs.last();
    QVERIFY(sheet->details().value("installHint").toString().isEmpty());
    sheet->trigger("update");
    QCOMPARE(g.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    QVERIFY(sheet->isOpen()); // "Update now" leaves the sheet open
    // With nothing to open, the button says where the update comes from, naming the version.
    QCOMPARE(sheet->details().value("installHint").toString(),
             opened.isEmpty() ? UpdateGate::installHintText("2.4.0") : QString());
    if (opened.isEmpty()) {
        QVERIFY(sheet->details().value("installHint").toString().contains("2.4.0"));
    }
}

QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
