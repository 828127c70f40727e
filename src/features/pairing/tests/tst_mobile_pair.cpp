#include "features/pairing/tests/PairingFixture.h"

#include "features/pairing/MobilePairController.h"
#include "lib/core/localization/Translations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(solvane::test::FakeResponse)

using namespace solvane;
using namespace solvane::test;

namespace {
QJsonObject profile(const QString& uuid, const QString& name, bool isDefault = false) {
    return QJsonObject{{"uuid", uuid}, {"name", name}, {"type", "m3u_url"}, {"is_default", isDefault}};
}
FakeResponse approval(const QJsonValue& tv, const QJsonValue& profiles) {
    QJsonObject data{{"status", "pending"}};
    if (!tv.isUndefined()) {
        data.insert("tv_device", tv);
    }
    if (!profiles.isUndefined()) {
        data.insert("profiles", profiles);
    }
    return FakeResponse::ok(data);
}

struct PhoneScreen {
    explicit PhoneScreen(ScreenFixture& f, bool pageBelow = true) {
        if (pageBelow) {
            f.router()->go("/home");
            f.router()->push("/pair/tok-9");
        } else {
            f.router()->go("/pair/tok-9");
        }
        controller = new MobilePairController(f.container.get());
        controller->setToken("tok-9");
        checkModel(controller->profiles());
        screen = std::make_unique<ScreenRecorder>(controller);
    }
    ~PhoneScreen() { delete controller; }
    void open() { await(controller->load()); }
    QPointer<MobilePairController> controller;
    std::unique_ptr<ScreenRecorder> screen;
};
} // namespace

class TestMobilePair : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    void showsWhatIsApproved_data() {
        QTest::addColumn<QJsonValue>("tv");
        QTest::addColumn<QJsonValue>("profiles");
        QTest::addColumn<QString>("tvName");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("names");
        const QJsonArray three{profile("a", "One"), profile("b", "Two", true), profile("c", "Three")};
        QTest::newRow("default preselected")
            << QJsonValue(QJsonObject{{"name", "Living Room"}}) << QJsonValue(three) << "Living Room"
            << "b" << QStringList{"One", "Two", "Three"};
        QTest::newRow("first when none is default")
            << QJsonValue(QJsonObject{{"name", "Den"}})
            << QJsonValue(QJsonArray{profile("a", "One"), QJsonObject{{"uuid", "c"}, {"is_default", "true"}}})
            << "Den"
            << "a" << QStringList{"One", "Profile"};
        QTest::newRow("no profiles") << QJsonValue(QJsonObject{{"name", "Den"}})
                                     << QJsonValue(QJsonValue::Null) << "Den"
                                     << "" << QStringList{};
        QTest::newRow("tv as text") << QJsonValue("Kitchen") << QJsonValue(QJsonArray{}) << "TV"
                                    << "" << QStringList{};
        QTest::newRow("tv without a name") << QJsonValue(QJsonObject{{"name", QJsonValue::Null}})
                                           << QJsonValue(QJsonValue::Undefined) << "TV"
                                           << "" << QStringList{};
        QTest::newRow("markup is a name")
            << QJsonValue(QJsonObject{{"name", "<b>Den</b>"}}) << QJsonValue(QJsonArray{}) << "<b>Den</b>"
            << "" << QStringList{};
    }
    void showsWhatIsApproved() {
        QFETCH(QJsonValue, tv);
        QFETCH(QJsonValue, profiles);
        QFETCH(QString, tvName);
        QFETCH(QString, selected);
        QFETCH(QStringList, names);
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve", approval(tv, profiles));
        PhoneScreen phone(f);
        QVERIFY(phone.controller->loading());
        phone.open();
        QVERIFY(!phone.controller->loading());
        QCOMPARE(phone.controller->error(), QString());
        QCOMPARE(phone.controller->tvName(), tvName);
        QCOMPARE(phone.controller->selectedUuid(), selected);
        QStringList shown;
        for (int i = 0; i < phone.controller->profiles()->rowCount(); ++i) {
            shown << phone.controller->profiles()->index(i).data(PairingProfileModel::NameRole).toString();
        }
        QCOMPARE(shown, names);
    }

    // The device approves with the token it already holds; no account sign-in is needed.
    void approvesWithTheDeviceToken() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve", approval(QJsonObject{{"name", "Den"}}, QJsonArray{}));
        PhoneScreen phone(f);
        phone.open();
        QCOMPARE(phone.controller->error(), QString());
        const RecordedRequest request = f.fake.requests("POST", "/pairing/approve").constFirst();
        QCOMPARE(request.header("authorization"), QByteArray("Bearer device-token"));
        QCOMPARE(request.body, QByteArray(R"({"token":"tok-9"})"));
    }

    // A device that has no token yet registers first, as it does at start-up.
    void unregisteredDeviceRegistersFirst() {
        PairingFixture f;
        await(f.container->secureStoreProvider()->setDeviceToken(std::nullopt));
        f.fake.on("POST", "/devices/register",
                  FakeResponse::ok(
                      QJsonObject{{"device_uuid", "d-1"}, {"device_token", "fresh"}, {"is_new", true}}));
        f.fake.on("POST", "/pairing/approve", approval(QJsonObject{{"name", "Den"}}, QJsonArray{}));
        PhoneScreen phone(f);
        phone.open();
        QCOMPARE(phone.controller->error(), QString());
        QCOMPARE(f.fake.requests("POST", "/pairing/approve").constFirst().header("authorization"),
                 QByteArray("Bearer fresh"));
    }

    // Names the service left out are ours, and follow a change of language.
    void unnamedFollowALanguageChange() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve",
                  approval(QJsonValue::Undefined, QJsonArray{QJsonObject{{"uuid", "a"}}}));
        PhoneScreen phone(f);
        phone.open();
        QAbstractItemModel* rows = phone.controller->profiles();
        QCOMPARE(phone.controller->tvName(), QString("TV"));
        QCOMPARE(rows->index(0, 0).data(PairingProfileModel::NameRole).toString(), QString("Profile"));
        QSignalSpy state(phone.controller.data(), &MobilePairController::stateChanged);
        QSignalSpy rowsChanged(rows, &QAbstractItemModel::dataChanged);

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(state.count(), 1);
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(phone.controller->tvName(), QString("التلفاز"));
        QCOMPARE(rows->index(0, 0).data(PairingProfileModel::NameRole).toString(), QString("ملف"));
    }

    void loadFailures_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("service refuses")
            << FakeResponse::error(410, "PAIRING_EXPIRED", "This pairing has expired.")
            << "This pairing has expired.";
        QTest::newRow("profiles not a list")
            << approval(QJsonObject{}, QJsonObject{{"a", 1}}) << MobilePairController::loadFailedText();
        QTest::newRow("profile not an object")
            << approval(QJsonObject{}, QJsonArray{"a"}) << MobilePairController::loadFailedText();
        QTest::newRow("data not an object")
            << FakeResponse::ok(QJsonArray{}) << MobilePairController::loadFailedText();
    }
    void loadFailures() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve", answer);
        PhoneScreen phone(f);
        phone.open();
        QVERIFY(!phone.controller->loading());
        QCOMPARE(phone.controller->error(), error);

        // Retry approves the same token again.
        f.fake.on("POST", "/pairing/approve",
                  approval(QJsonObject{{"name", "Den"}}, QJsonArray{profile("a", "One")}));
        phone.open();
        QCOMPARE(phone.controller->error(), QString());
        QCOMPARE(phone.controller->selectedUuid(), QString("a"));
        const QList<RecordedRequest> approvals = f.fake.requests("POST", "/pairing/approve");
        QCOMPARE(approvals.size(), 2);
        QCOMPARE(approvals[0].body, approvals[1].body);
    }

    void confirmSendsTheChosenProfile_data() {
        QTest::addColumn<QJsonArray>("profiles");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("chosen profile")
            << QJsonArray{profile("a", "One", true), profile("b", "Two")} << "b"
            << QByteArray(R"({"token":"tok-9","profile_uuid":"b","confirm":true})");
        QTest::newRow("no profiles") << QJsonArray{} << ""
                                     << QByteArray(R"({"token":"tok-9","confirm":true})");
    }
    void confirmSendsTheChosenProfile() {
        QFETCH(QJsonArray, profiles);
        QFETCH(QString, choose);
        QFETCH(QByteArray, body);
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve", approval(QJsonObject{{"name", "Den"}}, profiles));
        f.fake.on("POST", "/pairing/complete", FakeResponse::ok(QJsonObject{{"status", "completed"}}));
        PhoneScreen phone(f);
        phone.open();
        if (!choose.isEmpty()) {
            phone.controller->select(choose);
        }
        await(phone.controller->connectTv());
        QCOMPARE(f.fake.requests("POST", "/pairing/complete").constFirst().body, body);
        QVERIFY(!phone.controller->confirming());
        QCOMPARE(phone.screen->dialogs.size(), 1);
        DialogRequest* done = phone.screen->dialogs.constFirst();
        QCOMPARE(done->kind(), QString("tvConnected"));
        QCOMPARE(done->title(), QString("TV connected"));
        QCOMPARE(done->text(), QString("Den is now signed in to Solvane."));
        QCOMPARE(done->acceptText(), QString("Done"));
        QCOMPARE(f.router()->location(), QString("/pair/tok-9"));
        done->accept();
        QCOMPARE(f.router()->location(), QString("/home"));
        QCOMPARE(f.router()->depth(), 1);
    }

    void typedCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("as shown") << "ABC234"
                                  << "ABC234";
        QTest::newRow("small letters, spaces, dash") << " abc-234 "
                                                     << "ABC234";
        QTest::newRow("eight") << "ABCD2345"
                               << "ABCD2345";
        QTest::newRow("too short") << "ABC23"
                                   << "";
        QTest::newRow("too long") << "ABCDE23456"
                                  << "";
        QTest::newRow("a slash") << "ABC/234"
                                 << "";
        QTest::newRow("arabic digits") << "ABC٢٣٤"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void typedCodes() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(MobilePairController::normalizedCode(typed), code);
    }

    // Opened from settings: no pairing until a code is typed; a wrong one says so and asks
    // nothing; a right one is approved as the service knows it. A computer asking to join is
    // spoken of as a device.
    void typedCodeApprovesAComputer() {
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve",
                  approval(QJsonObject{{"name", "office-pc"}, {"platform", "linux"}},
                           QJsonArray{profile("a", "One", true)}));
        f.fake.on("POST", "/pairing/complete", FakeResponse::ok(QJsonObject{{"status", "completed"}}));
        f.router()->go("/home");
        f.router()->push("/pair");
        MobilePairController controller(f.container.get());
        ScreenRecorder screen(&controller);
        QVERIFY(controller.needsCode());
        controller.reload();
        QCOMPARE(controller.codeError(), QString());

        controller.submitCode("AB/12");
        QCOMPARE(controller.codeError(), MobilePairController::codeInvalidText());
        QVERIFY(controller.needsCode());
        controller.submitCode("abc 234");
        QCOMPARE(controller.codeError(), QString());
        QVERIFY(!controller.needsCode());
        QVERIFY(spinUntil([&] { return !controller.loading(); }));
        QVERIFY(spinUntil([&] { return f.settled(); }));
        QCOMPARE(f.fake.count("POST", "/pairing/approve"), 1);
        QCOMPARE(f.fake.requests("POST", "/pairing/approve").first().json().toObject().value("token"),
                 QJsonValue("ABC234"));
        QVERIFY(!controller.joiningTv());
        QCOMPARE(controller.tvName(), QString("office-pc"));

        await(controller.connectTv());
        QCOMPARE(screen.dialogs.size(), 1);
        QCOMPARE(screen.dialogs.first()->title(), QString("Device connected"));
        QCOMPARE(screen.dialogs.first()->text(),
                 QString("office-pc now uses this account, with its favourites and progress."));
    }

    void confirmFailureKeepsTheChoice() {
        PairingFixture f;
        f.fake.on(
            "POST", "/pairing/approve",
            approval(QJsonObject{{"name", "Den"}}, QJsonArray{profile("a", "One"), profile("b", "Two")}));
        f.fake.on("POST", "/pairing/complete",
                  FakeResponse::error(409, "PAIRING_USED", "This pairing has already been used."));
        PhoneScreen phone(f);
        phone.open();
        phone.controller->select("b");
        await(phone.controller->connectTv());
        QCOMPARE(phone.screen->messages, QStringList{"This pairing has already been used."});
        QVERIFY(phone.screen->dialogs.isEmpty());
        QVERIFY(!phone.controller->confirming());
        QCOMPARE(phone.controller->selectedUuid(), QString("b"));

        f.fake.stop(); // unreachable: the network failure's own sentence
        await(phone.controller->connectTv());
        QCOMPARE(phone.screen->messages.size(), 2);
        QVERIFY(!phone.screen->messages.last().isEmpty());
        QCOMPARE(phone.controller->selectedUuid(), QString("b"));
    }

    // While "Connecting…" shows, neither button reacts, nor does the choice.
    void busyWhileConfirming() {
        PairingFixture f;
        f.fake.on(
            "POST", "/pairing/approve",
            approval(QJsonObject{{"name", "Den"}}, QJsonArray{profile("a", "One"), profile("b", "Two")}));
        f.fake.on("POST", "/pairing/complete", FakeResponse::ok(QJsonObject{}).delayed(300));
        PhoneScreen phone(f);
        phone.open();
        phone.controller->confirm();
        QVERIFY(spinUntil([&] { return phone.controller->confirming(); }));
        phone.controller->confirm();
        phone.controller->cancel();
        phone.controller->select("b");
        QCOMPARE(phone.controller->selectedUuid(), QString("a"));
        QVERIFY(spinUntil([&] { return !phone.controller->confirming(); }));
        QCOMPARE(f.fake.count("POST", "/pairing/complete"), 1);
        QCOMPARE(f.router()->location(), QString("/pair/tok-9"));
    }

    void cancel_data() {
        QTest::addColumn<bool>("pageBelow");
        QTest::addColumn<QString>("location");
        QTest::newRow("back to the page below") << true << "/home";
        QTest::newRow("opened alone goes home") << false << "/home";
    }
    void cancel() {
        QFETCH(bool, pageBelow);
        QFETCH(QString, location);
        PairingFixture f;
        f.fake.on("POST", "/pairing/approve", approval(QJsonObject{{"name", "Den"}}, QJsonArray{}));
        PhoneScreen phone(f, pageBelow);
        phone.open();
        phone.controller->cancel();
        QCOMPARE(f.router()->location(), location);
        QCOMPARE(f.router()->depth(), 1);
    }
};

QTEST_MAIN(TestMobilePair)
#include "tst_mobile_pair.moc"
