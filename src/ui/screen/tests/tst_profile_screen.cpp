// A screen that follows the active profile, on its own: it starts after the first frame,
// follows every change in order (the old state goes, then the change is told, then the new
// profile loads), and drops what arrives for a profile that is no longer its own.
#include "ScreenFixture.h"

#include "lib/core/models/PlayerArgs.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "ui/screen/ProfileScreenController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <map>
#include <memory>

using namespace solvane;
using namespace solvane::test;

namespace {

// Records each step of a change of profile, and asks for one value per profile whose answer
// arrives when the test releases it.
class Follower : public ProfileScreenController {
public:
    explicit Follower(ServiceContainer* container) : ProfileScreenController(container) {
        connect(this, &ProfileScreenController::profileChanged, this,
                [this] { steps << QStringLiteral("changed ") + profile(); });
    }

    QStringList steps;
    // The answer applied for the current profile, and how many answers arrived at all.
    QString shown;
    int arrived = 0;

    // Lets the answer asked for `uuid` arrive, carrying `value`.
    void answer(const QString& uuid, const QString& value) { gate(uuid)->setValue(value); }

protected:
    void resetForProfile() override {
        steps << QStringLiteral("reset ") + profile();
        shown.clear();
    }
    void loadForProfile() override {
        steps << QStringLiteral("load ") + profile();
        if (m_profile) {
            runDetached(this, ask(*m_profile), "Asking for a value");
        }
    }

private:
    ObservableString* gate(const QString& uuid) {
        std::unique_ptr<ObservableString>& gate = m_gates[uuid];
        if (!gate) {
            gate = std::make_unique<ObservableString>();
        }
        return gate.get();
    }

    QCoro::Task<> ask(QString uuid) {
        QPointer<Follower> self(this);
        const QString value = co_await qCoro(gate(uuid), &ObservableString::valueChanged);
        if (!self) {
            co_return;
        }
        ++arrived;
        if (isProfile(uuid)) {
            shown = uuid + QLatin1Char(':') + value;
        }
    }

    std::map<QString, std::unique_ptr<ObservableString>> m_gates;
};

} // namespace

class TestProfileScreen : public QObject {
    Q_OBJECT
private slots:
    // Any screen that opens a movie or an episode without a start point starts it where it was
    // left: this device's copy first (the newest), else the service's; a finished one, a
    // channel, a local file and a given start point are left as they are.
    void openPlayerResumesFromTheLatestKnownPosition() {
        struct Case {
            const char* name;
            ItemType type;
            QString ref;
            qint64 given;
            QString url;
            qint64 expected;
        };
        ScreenFixture s;
        s.fake.on(
            "GET", "/profiles/p1/continue-watching",
            FakeResponse::ok(QJsonArray{
                QJsonObject{{"item_type", "movie"}, {"item_ref", "m-both"}, {"position_seconds", 40}},
                QJsonObject{{"item_type", "movie"}, {"item_ref", "m-service"}, {"position_seconds", 75}},
                QJsonObject{{"item_type", "episode"}, {"item_ref", "e-service"}, {"position_seconds", 12}},
                QJsonObject{{"item_type", "movie"}, {"item_ref", "c1"}, {"position_seconds", 9}}}));
        SyncEngine* sync = s.container->syncEngineProvider();
        await(sync->updatePosition("p1", "movie", "m-both", 610, 6000));
        await(sync->updatePosition("p1", "movie", "m-done", 5950, 6000));
        await(sync->updatePosition("p1", "episode", "e-local", 300, 1200));
        Follower screen(s.container.get());
        Router* router = s.router();
        for (const Case& c : {Case{"local beats service", ItemType::Movie, "m-both", 0, "", 610},
                              Case{"service only", ItemType::Movie, "m-service", 0, "", 75},
                              Case{"finished starts over", ItemType::Movie, "m-done", 0, "", 0},
                              Case{"unknown", ItemType::Movie, "m-new", 0, "", 0},
                              Case{"episode, local", ItemType::Episode, "e-local", 0, "", 300},
                              Case{"episode, service", ItemType::Episode, "e-service", 0, "", 12},
                              Case{"given start kept", ItemType::Movie, "m-both", 5, "", 5},
                              Case{"channel", ItemType::Channel, "c1", 0, "", 0},
                              Case{"local file", ItemType::Movie, "m-both", 0, "file:///tmp/a.mkv", 0}}) {
            router->go("/home");
            PlayerArgs args;
            args.title = "T";
            args.profileUuid = "p1";
            args.itemType = c.type;
            args.itemRef = c.ref;
            args.startAt = std::chrono::seconds(c.given);
            if (!c.url.isEmpty()) {
                args.streamUrl = c.url;
            }
            screen.openPlayer(args);
            QVERIFY2(spinUntil([&] { return router->location() == "/player"; }), c.name);
            const PlayerArgs opened = PlayerArgs::fromVariantMap(router->stack().last().extra.toMap());
            QVERIFY2(opened.startAt.count() == c.expected,
                     qPrintable(QString("%1: %2").arg(c.name).arg(opened.startAt.count())));
        }
    }

    // Built while QML still builds the page, the screen takes the profile only once the
    // event loop runs; what changed before that is not replayed, only the value then.
    void startsAfterTheFirstFrame() {
        ScreenFixture s;
        s.activeProfile()->setValue("p1");
        Follower screen(s.container.get());
        screen.componentComplete();
        QVERIFY(!screen.started());
        QVERIFY(!screen.hasProfile());
        s.activeProfile()->setValue("p2");
        QVERIFY(screen.steps.isEmpty());

        QTRY_VERIFY(screen.started());
        QCOMPARE(screen.profile(), QString("p2"));
        QCOMPARE(screen.steps, QStringList({"reset p2", "changed p2", "load p2"}));

        // An explicit start on top of the deferred one changes nothing.
        screen.start();
        QCOMPARE(screen.steps.size(), 3);
    }

    // Once started, every change of the active profile is followed, none twice; no profile
    // at start is a change too (the view shows its prompt).
    void followsEveryChange() {
        ScreenFixture s;
        Follower screen(s.container.get());
        QSignalSpy changed(&screen, &ProfileScreenController::profileChanged);
        screen.start();
        QCOMPARE(screen.steps, QStringList({"reset ", "changed ", "load "}));
        QVERIFY(!screen.hasProfile());

        screen.steps.clear();
        s.activeProfile()->setValue("p1");
        s.activeProfile()->setValue("p2");
        screen.applyProfile(QString("p2"));
        s.activeProfile()->clear();
        QCOMPARE(screen.steps, QStringList({"reset p1", "changed p1", "load p1", "reset p2", "changed p2",
                                            "load p2", "reset ", "changed ", "load "}));
        QCOMPARE(changed.count(), 4);
        QVERIFY(!screen.hasProfile());
    }

    // An answer asked for the old profile lands after the switch: it is dropped, and the
    // new profile's answer is shown. The predicate handed to models says the same, and
    // stays safe to call once the screen has gone.
    void dropsAnswersForTheOldProfile() {
        ScreenFixture s;
        s.activeProfile()->setValue("p1");
        auto screen = std::make_unique<Follower>(s.container.get());
        screen->start();
        const std::function<bool()> forP1 = screen->stillFor("p1");
        QVERIFY(forP1());

        s.activeProfile()->setValue("p2");
        QVERIFY(!forP1());
        QVERIFY(screen->stillFor("p2")());
        screen->answer("p2", "new");
        QTRY_COMPARE(screen->shown, QString("p2:new"));
        screen->answer("p1", "late");
        QTRY_COMPARE(screen->arrived, 2);
        QCOMPARE(screen->shown, QString("p2:new"));

        screen.reset();
        QVERIFY(!forP1());
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestProfileScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile_screen.moc"
