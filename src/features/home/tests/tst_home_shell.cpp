#include "ScreenFixture.h"

#include "features/home/HomeFeature.h"
#include "features/home/HomeShellController.h"
#include "features/home/HomeTabController.h"
#include "features/live_tv/LiveTvFeature.h"
#include "features/movies/MoviesFeature.h"
#include "features/series/SeriesFeature.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

namespace {
QJsonObject profile(const QString& uuid, bool isDefault) {
    return QJsonObject{{"uuid", uuid}, {"is_default", isDefault}};
}
} // namespace

class TestHomeShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutThreshold_data();
    void layoutThreshold();
    void defaultProfile_data();
    void defaultProfile();
    void activeProfileKeeps();
    void switcher();
    void choiceMadeMeanwhileWins();
    void tabsAndButtons();
    void dialogAnswers();
    void bellCountsUnread();
};

// The tabs are those the features register, whatever order they register in.
void TestHomeShell::initTestCase() {
    registerSeriesFeature();
    registerMoviesFeature();
    registerHomeFeature();
    registerLiveTvFeature();
}

void TestHomeShell::layoutThreshold_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("719") << 719.0 << false;
    QTest::newRow("719.5") << 719.5 << false;
    QTest::newRow("720") << 720.0 << true;
    QTest::newRow("1280") << 1280.0 << true;
}

void TestHomeShell::layoutThreshold() {
    QFETCH(qreal, width);
    QFETCH(bool, wide);
    QCOMPARE(HomeShellController::isWide(width), wide);
}

void TestHomeShell::defaultProfile_data() {
    QTest::addColumn<QJsonArray>("profiles"); // empty array with failing = true: the query fails
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("active");

    QTest::newRow("none marked: the first")
        << QJsonArray{profile("a", false), profile("b", false)} << false << "a";
    QTest::newRow("two marked: the first of them")
        << QJsonArray{profile("a", false), profile("b", true), profile("c", true)} << false << "b";
    QTest::newRow("only true counts")
        << QJsonArray{profile("a", false), QJsonObject{{"uuid", "b"}, {"is_default", 1}}} << false << "a";
    QTest::newRow("no profiles") << QJsonArray() << false << "";
    QTest::newRow("query fails") << QJsonArray() << true << "";
}

void TestHomeShell::defaultProfile() {
    QFETCH(QJsonArray, profiles);
    QFETCH(bool, failing);
    QFETCH(QString, active);
    ScreenFixture f;
    f.fake.on("GET", "/profiles", failing ? FakeResponse::drop() : FakeResponse::ok(profiles));
    HomeShellController shell(f.container.get());
    ScreenRecorder screen(&shell);
    await(shell.selectDefaultProfile());
    QCOMPARE(f.activeProfile()->value(), active);
    QVERIFY(screen.messages.isEmpty()); // a failure is silent
}

void TestHomeShell::activeProfileKeeps() {
    ScreenFixture f;
    QJsonObject chosen = profile("chosen", false);
    chosen.insert("name", "Family");
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", true), chosen}));
    f.activeProfile()->setValue("chosen");
    HomeShellController shell(f.container.get());
    shell.start();
    shell.start();
    // The open profile stays open, however the default is; the list only names it.
    QVERIFY(spinUntil([&] { return shell.profileName() == QLatin1String("Family"); }));
    QVERIFY(spinUntil([&] { return f.settled(); }));
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("chosen"));
    QCOMPARE(f.fake.count("GET", "/profiles"), 1);
}

// The switcher lists the profiles with the open one marked, and opens another in place.
void TestHomeShell::switcher() {
    ScreenFixture f;
    QJsonObject a = profile("a", true);
    a.insert("name", "Home list");
    QJsonObject b = profile("b", false);
    b.insert("name", "Sport");
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{a, b}));
    f.router()->go("/home");
    HomeShellController shell(f.container.get());
    QSignalSpy names(&shell, &HomeShellController::profilesChanged);
    await(shell.selectDefaultProfile());
    QCOMPARE(shell.profileName(), QStringLiteral("Home list"));
    QAbstractItemModel* model = shell.profiles();
    QCOMPARE(model->rowCount(), 2);
    auto isOpen = [&](int row) {
        return model->data(model->index(row, 0), ProfileSwitchModel::IsOpenRole).toBool();
    };
    QVERIFY(isOpen(0) && !isOpen(1));

    shell.switchProfile("b");
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("b"));
    QCOMPARE(shell.profileName(), QStringLiteral("Sport"));
    QVERIFY(!isOpen(0) && isOpen(1));
    QVERIFY(names.size() >= 2);
    QCOMPARE(f.router()->location(), QStringLiteral("/home")); // switched where the user is

    shell.manageProfiles();
    QCOMPARE(f.router()->location(), QStringLiteral("/profiles"));
}

void TestHomeShell::choiceMadeMeanwhileWins() {
    ScreenFixture f;
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("a", true)}).delayed(200));
    HomeShellController shell(f.container.get());
    shell.start();
    QVERIFY(spinUntil([&] { return f.fake.count("GET", "/profiles") == 1; }));
    f.activeProfile()->setValue("opened");           // on the profiles screen, while the list was on its way
    QVERIFY(spinUntil([&] { return f.settled(); })); // the list has come and been dealt with
    QCOMPARE(f.activeProfile()->value(), QStringLiteral("opened"));
}

void TestHomeShell::tabsAndButtons() {
    ScreenFixture f;
    f.router()->go("/home");
    HomeShellController shell(f.container.get());
    const QVariantList tabs = shell.tabs();
    QCOMPARE(tabs.size(), 4);
    QStringList keys;
    for (const QVariant& tab : tabs) {
        keys << tab.toMap().value("key").toString();
        // Each tab's view is in the resources, so none shows the placeholder.
        QVERIFY2(!tab.toMap().value("source").toUrl().isEmpty(), qPrintable(keys.last()));
    }
    QCOMPARE(keys, (QStringList{"home", "live_tv", "movies", "series"}));
    QCOMPARE(shell.currentTab(), 0);

    QSignalSpy changed(&shell, &HomeShellController::currentTabChanged);
    shell.setCurrentTab(3);
    shell.setCurrentTab(4);
    shell.setCurrentTab(-1);
    QCOMPARE(shell.currentTab(), 3);
    QCOMPARE(changed.size(), 1);

    // "See all" of home's rows: each kind shows its tab; an unknown one changes nothing.
    HomeTabController home(f.container.get());
    connect(&home, &HomeTabController::tabRequested, &shell, &HomeShellController::showTab);
    for (const auto& [kind, tab] :
         QList<QPair<QString, int>>{{"live", 1}, {"movie", 2}, {"series", 3}, {"x", 3}}) {
        home.seeAll(kind);
        QCOMPARE(shell.currentTab(), tab);
        QCOMPARE(f.router()->location(), QString("/home"));
    }

    const QList<QPair<std::function<void()>, QString>> buttons{
        {[&] { shell.openSearch(); }, "/search"},
        {[&] { shell.openLocalMedia(); }, "/local"},
        {[&] { shell.openNotifications(); }, "/notifications"},
        {[&] { shell.openSettings(); }, "/settings"},
    };
    for (const auto& [press, location] : buttons) {
        press();
        QCOMPARE(f.router()->location(), location);
        QCOMPARE(f.router()->depth(), 2); // on top of the shell
        f.router()->back();
    }
}

// The shared dialog mechanism: answers arrive once, a closed screen never resumes.
void TestHomeShell::dialogAnswers() {
    ScreenFixture f;
    auto* screen = new ScreenController(f.container.get());
    QList<QPointer<DialogRequest>> shown;
    QObject::connect(screen, &ScreenController::dialogRequested, [&](DialogRequest* r) { shown << r; });

    std::optional<bool> answer;
    auto ask = [&](DialogRequest* request) -> QCoro::Task<> { answer = co_await screen->ask(request); };
    auto first = ask(DialogRequest::confirm("Title", "Text", "Yes"));
    QVERIFY(!answer);
    shown.last()->accept();
    shown.last()->reject(); // too late: already answered
    QVERIFY(spinUntil([&] { return answer.has_value(); }));
    QCOMPARE(*answer, true);
    shown.last()->release(); // the view is done with it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.last().isNull());

    answer.reset();
    auto second = ask(DialogRequest::message("Title", "Text"));
    QVERIFY(shown.last()->rejectText().isEmpty());
    delete screen;                        // the page closes with its dialog open
    QCoreApplication::sendPostedEvents(); // whatever the closing posted has run
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!answer);
}

// The bell: unread notifications counted when the shell starts and again when the user comes
// back to it; a failed count keeps the last one rather than claiming there is nothing new.
void TestHomeShell::bellCountsUnread() {
    ScreenFixture f;
    QJsonArray notes{QJsonObject{{"id", 1}, {"read", false}}, QJsonObject{{"id", 2}, {"read", true}},
                     QJsonObject{{"id", 3}, {"read", "0"}}};
    f.fake.on("GET", "/notifications", [&](const RecordedRequest&) { return FakeResponse::ok(notes); });
    f.fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    f.router()->go("/home");
    HomeShellController shell(f.container.get());
    shell.start();
    QVERIFY(spinUntil([&] { return shell.unreadCount() == 2; }));
    QCOMPARE(shell.unreadBadge(), QStringLiteral("2"));

    // Read elsewhere meanwhile: counted again on the way back from another page.
    notes = QJsonArray{QJsonObject{{"id", 1}, {"read", true}}};
    f.router()->push("/settings");
    QCOMPARE(f.fake.count("GET", "/notifications"), 1); // not while the shell is covered
    f.router()->back();
    QVERIFY(spinUntil([&] { return shell.unreadCount() == 0; }));

    notes = QJsonArray();
    for (int id = 0; id < 150; ++id) {
        notes.append(QJsonObject{{"id", id}, {"read", false}});
    }
    await(shell.refreshUnread());
    QCOMPARE(shell.unreadBadge(), QStringLiteral("99+"));

    f.fake.on("GET", "/notifications", FakeResponse::error(503, "UNAVAILABLE", "Resting"));
    await(shell.refreshUnread());
    QCOMPARE(shell.unreadCount(), 150);
}

QTEST_GUILESS_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
