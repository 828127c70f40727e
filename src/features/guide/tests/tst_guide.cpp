#include "features/guide/GuideController.h"
#include "features/live_tv/ChannelPlayback.h"
#include "lib/core/network/ApiClient.h"

#include "lib/core/localization/Translations.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include "FakeService.h"
#include "ScreenFixture.h"
#include "TestHelpers.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace solvane;
using namespace solvane::test;

namespace {

QDateTime at(int hour, int minute, int day = 3) {
    return QDateTime(QDate(2027, 1, day), QTime(hour, minute), Qt::UTC);
}

QJsonArray channelsNamed(const QString& prefix, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {"name", QString("%1 %2").arg(prefix).arg(i)},
                                 {"logo", "https://img.example/logo.png"}});
    }
    return items;
}

// Hour-long programmes starting at half past, titled "<channel> HH:MM", over the range asked;
// channels whose reference ends in "-1" have none.
FakeResponse hourlyGuide(const RecordedRequest& r) {
    const QDateTime from = QDateTime::fromString(r.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDateTime to = QDateTime::fromString(r.queryValue("to").value_or(QString()), Qt::ISODate);
    QJsonArray data;
    for (const QString& ref : r.queryList("channels")) {
        QJsonArray programmes;
        if (!ref.endsWith("-1")) {
            for (QDateTime start = from.addSecs(-30 * 60); start < to; start = start.addSecs(3600)) {
                programmes.append(QJsonObject{{"title", ref + start.toUTC().toString(" HH:mm")},
                                              {"description", "All about " + ref},
                                              {"start", start.toUTC().toString(Qt::ISODate)},
                                              {"end", start.addSecs(3600).toUTC().toString(Qt::ISODate)}});
            }
        }
        data.append(QJsonObject{{"channel", ref}, {"programmes", programmes}});
    }
    return FakeResponse::ok(data);
}

} // namespace

class GuideTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_runs = 0;
    QDateTime m_now = at(6, 10);
    std::unique_ptr<FakeService> m_fake;
    std::unique_ptr<ServiceContainer> m_container;

    void scriptProfile(const QByteArray& uuid, int lastPage = 1) {
        m_fake->on("GET", "/profiles/" + uuid + "/channels", [uuid, lastPage](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeResponse::ok(channelsNamed(QString::fromUtf8(uuid) + "-p" + QString::number(page), 20),
                                    QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}});
        });
        m_fake->on("GET", "/profiles/" + uuid + "/categories",
                   FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "sport"}, {"name", "Sport"}}}));
        m_fake->on("GET", "/profiles/" + uuid + "/epg", &hourlyGuide);
    }

    std::unique_ptr<GuideController> startedOn(const QString& profile, const QVariantMap& extra = {}) {
        m_container->activeProfileProvider()->setValue(profile);
        auto controller = std::make_unique<GuideController>(m_container.get());
        controller->setExtra(extra);
        controller->start();
        GuideController* c = controller.get();
        if (!spinUntil([c] { return c->channels()->count() > 0 && !c->guideLoading(); })) {
            qWarning("the first page and its guide never came");
        }
        return controller;
    }

    QList<RecordedRequest> guideRequests(const QByteArray& uuid = "p1") {
        return m_fake->requests("GET", "/profiles/" + uuid + "/epg");
    }

    static QVariantList cellsOf(GuideController* c, int row) {
        return c->channels()->data(c->channels()->index(row, 0), GuideController::ProgrammesRole).toList();
    }
    static QStringList titlesOf(GuideController* c, int row) {
        QStringList titles;
        for (const QVariant& cell : cellsOf(c, row)) {
            titles.append(cell.toMap().value("title").toString());
        }
        return titles;
    }

private slots:
    void init() {
        m_fake = std::make_unique<FakeService>();
        QVERIFY(m_fake->start());
        ContainerOptions options;
        options.databasePath = m_dir.filePath(QString("run%1/solvane.sqlite").arg(++m_runs));
        options.apiBaseUrl = m_fake->baseUrl();
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.timings.guideTick = std::chrono::milliseconds(20);
        m_now = at(6, 10);
        options.clock = [this] { return m_now; };
        m_container = std::make_unique<ServiceContainer>(options);
        scriptProfile("p1");
    }

    void cleanup() {
        Translations::instance()->use(QStringLiteral("en"));
        // What the test's controllers still asked is answered while the fake still answers: a
        // request caught by the fake's stop would only end at the client's transfer time-out.
        QVERIFY(spinUntil([&] { return requestsSettled(m_container->apiClientProvider()); }, 60000));
        m_fake->stop();
        m_container.reset();
        m_fake.reset();
    }

    void slotStartsAreHalfHours_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("slot");
        QTest::newRow("inside") << at(6, 10) << at(6, 0);
        QTest::newRow("on the half hour") << at(6, 30) << at(6, 30);
        QTest::newRow("just before the hour")
            << QDateTime(QDate(2027, 1, 3), QTime(6, 59, 59, 999), Qt::UTC) << at(6, 30);
        QTest::newRow("past midnight") << at(0, 5, 4) << at(0, 0, 4);
    }
    void slotStartsAreHalfHours() {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, slot);
        QCOMPARE(GuideController::slotStartOf(time), slot);
    }

    // The window opens on the half hour now is in; the rows carry its programmes, clipped to
    // it; moving it asks only for the three-hour blocks not seen yet.
    void windowMovesAndAsksOnlyForNewBlocks() {
        auto c = startedOn("p1");
        QCOMPARE(c->windowStart(), at(6, 0));
        QCOMPARE(c->windowEnd(), at(9, 0));
        QCOMPARE(c->slotLabels(), (QStringList{"06:00", "06:30", "07:00", "07:30", "08:00", "08:30"}));
        QCOMPARE(c->dayLabel(), QString("Today"));
        QCOMPARE(c->nowPosition(), 10.0 / 180.0);
        QCOMPARE(guideRequests().size(), 1);
        QCOMPARE(guideRequests().first().queryValue("from"), std::optional<QString>("2027-01-03T06:00:00Z"));
        QCOMPARE(guideRequests().first().queryValue("to"), std::optional<QString>("2027-01-03T09:00:00Z"));
        QCOMPARE(guideRequests().first().queryList("channels").size(), 20);

        const QVariantList cells = cellsOf(c.get(), 0);
        QCOMPARE(cells.size(), 4);
        const QVariantMap first = cells.first().toMap();
        QCOMPARE(first.value("title").toString(), QString("p1-p1-0 05:30"));
        QCOMPARE(first.value("from").toDouble(), 0.0); // started before the window
        QCOMPARE(first.value("to").toDouble(), 1.0 / 6.0);
        QCOMPARE(first.value("isNow").toBool(), true);
        QCOMPARE(cells.last().toMap().value("to").toDouble(), 1.0); // ends after it
        QCOMPARE(cells.at(1).toMap().value("isNow").toBool(), false);
        QCOMPARE(c->channels()->data(c->channels()->index(1, 0), GuideController::HasProgrammesRole).toBool(),
                 false);
        QVERIFY(!c->guideEmpty());

        c->shiftWindow(2); // 07:00 - 10:00: the 09:00 block is new
        QCOMPARE(c->windowStart(), at(7, 0));
        QCOMPARE(c->nowPosition(), -1.0);
        QVERIFY(spinUntil([&] { return guideRequests().size() == 2 && !c->guideLoading(); }));
        QCOMPARE(guideRequests().last().queryValue("from"), std::optional<QString>("2027-01-03T09:00:00Z"));
        // The programme both blocks hold shows once.
        QCOMPARE(titlesOf(c.get(), 0),
                 (QStringList{"p1-p1-0 06:30", "p1-p1-0 07:30", "p1-p1-0 08:30", "p1-p1-0 09:30"}));

        c->shiftWindow(-3); // 05:30 - 08:30: the 03:00 block is new
        QVERIFY(spinUntil([&] { return guideRequests().size() == 3 && !c->guideLoading(); }));
        QCOMPARE(guideRequests().last().queryValue("from"), std::optional<QString>("2027-01-03T03:00:00Z"));
        c->shiftWindow(1); // 06:00 - 09:00: all seen
        QVERIFY(spinUntil(
            [&] { return !c->guideLoading() && requestsSettled(m_container->apiClientProvider()); }));
        QCOMPARE(guideRequests().size(), 3);

        // Time passes: the line of now moves without a request; "Now" follows it.
        m_now = at(7, 40);
        QVERIFY(spinUntil([&] { return c->nowPosition() > 0.5; }));
        QCOMPARE(cellsOf(c.get(), 0).at(2).toMap().value("isNow").toBool(), true);
        m_now = at(23, 50);
        c->goToNow();
        QCOMPARE(c->windowStart(), at(23, 30));
        QCOMPARE(c->windowEnd(), at(2, 30, 4));
        QVERIFY(spinUntil([&] { return guideRequests().size() == 5 && !c->guideLoading(); }));
        QCOMPARE(c->dayLabel(), QString("Today"));
        QCOMPARE(titlesOf(c.get(), 2).first(), QString("p1-p1-2 23:30"));
    }

    // The day over the time axis is named in the language shown, and follows a change of it.
    void dayFollowsTheLanguage() {
        auto c = startedOn("p1");
        QSignalSpy window(c.get(), &GuideController::windowChanged);
        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(window.size(), 1);
        QCOMPARE(c->dayLabel(), QStringLiteral("اليوم"));
        c->shiftWindow(48);
        QCOMPARE(c->dayLabel(), QStringLiteral("غداً"));
        c->shiftWindow(-96);
        QCOMPARE(c->dayLabel(), QStringLiteral("أمس"));
        c->shiftWindow(144);
        QCOMPARE(c->dayLabel(), QStringLiteral("الثلاثاء ٥ يناير"));
        Translations::instance()->use(QStringLiteral("en"));
        QCOMPARE(window.size(), 5);
        QCOMPARE(c->dayLabel(), QStringLiteral("Tue 5 Jan"));
    }

    // The guide may change between two blocks' answers: what the newer one says wins.
    void newerAnswerWinsOverlaps() {
        m_fake->on("GET", "/profiles/p1/epg", [](const RecordedRequest& r) {
            const auto programme = [](const char* title, const QDateTime& start, const QDateTime& end) {
                return QJsonObject{{"title", title},
                                   {"start", start.toString(Qt::ISODate)},
                                   {"end", end.toString(Qt::ISODate)}};
            };
            const bool first = r.queryValue("from") == std::optional<QString>("2027-01-03T06:00:00Z");
            const QJsonArray programmes =
                first ? QJsonArray{programme("A", at(6, 0), at(8, 0)), programme("Old", at(8, 0), at(10, 0))}
                      : QJsonArray{programme("New", at(8, 30), at(9, 30)),
                                   programme("Later", at(9, 30), at(12, 0))};
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(QJsonObject{{"channel", ref}, {"programmes", programmes}});
            }
            return FakeResponse::ok(data);
        });
        auto c = startedOn("p1");
        QCOMPARE(titlesOf(c.get(), 0), (QStringList{"A", "Old"}));
        c->shiftWindow(2);
        QVERIFY(spinUntil([&] { return guideRequests().size() == 2 && !c->guideLoading(); }));
        QCOMPARE(titlesOf(c.get(), 0), (QStringList{"A", "New", "Later"}));
    }

    // Vertical paging is the channel list's own: a next page asks its guide for the window.
    void nextPageAsksItsOwnGuide() {
        scriptProfile("p1", 2);
        auto c = startedOn("p1", {{"category", "sport"}});
        QCOMPARE(m_fake->requests("GET", "/profiles/p1/channels").first().queryValue("category"),
                 std::optional<QString>("sport"));
        c->shiftWindow(6); // 09:00 - 12:00
        QVERIFY(spinUntil([&] { return guideRequests().size() == 2 && !c->guideLoading(); }));
        c->channels()->fetchMore();
        QVERIFY(spinUntil([&] { return c->channels()->count() == 40 && guideRequests().size() == 3; }));
        const RecordedRequest last = guideRequests().last();
        QCOMPARE(last.queryList("channels").first(), QString("p1-p2-0"));
        QCOMPARE(last.queryList("channels").size(), 20);
        QCOMPARE(last.queryValue("from"), std::optional<QString>("2027-01-03T09:00:00Z"));
        QVERIFY(spinUntil([&] { return !titlesOf(c.get(), 20).isEmpty(); }));
    }

    void failureEmptinessAndRetry() {
        m_fake->on("GET", "/profiles/p1/epg", FakeResponse::error(503, "UNAVAILABLE", "Guide sleeps"));
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return c->guideFailed(); }));
        QCOMPARE(c->guideErrorText(), QString("Guide sleeps"));
        QCOMPARE(c->channels()->count(), 20);
        QVERIFY(!c->guideEmpty());

        // Nothing is known for these channels: Retry asks again.
        m_fake->on("GET", "/profiles/p1/epg", [](const RecordedRequest& r) {
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(QJsonObject{{"channel", ref}, {"programmes", QJsonArray{}}});
            }
            return FakeResponse::ok(data);
        });
        c->retry();
        QVERIFY(spinUntil([&] { return guideRequests().size() == 2 && !c->guideLoading(); }));
        QVERIFY(!c->guideFailed());
        QVERIFY(c->guideEmpty());

        m_fake->on("GET", "/profiles/p1/epg", &hourlyGuide);
        c->shiftWindow(6); // 09:00 - 12:00
        QVERIFY(spinUntil([&] { return guideRequests().size() == 3 && !c->guideLoading(); }));
        QVERIFY(!c->guideEmpty());
        QVERIFY(c->hasProgrammes());

        // A block that fails beside programmes already shown is told in the message bar; the
        // grid stays, and the block is asked again when the window comes back to it.
        ScreenRecorder recorder(c.get());
        m_fake->on("GET", "/profiles/p1/epg", FakeResponse::error(503, "UNAVAILABLE", "Guide sleeps"));
        c->shiftWindow(2); // 10:00 - 13:00: the 12:00 block fails
        QVERIFY(spinUntil([&] { return c->guideFailed(); }));
        QVERIFY(c->hasProgrammes());
        QCOMPARE(recorder.messages, QStringList{"Guide sleeps"});
        m_fake->on("GET", "/profiles/p1/epg", &hourlyGuide);
        c->shiftWindow(-2);
        c->shiftWindow(2);
        QVERIFY(spinUntil([&] { return guideRequests().size() == 5 && !c->guideLoading(); }));
        QVERIFY(!c->guideFailed());
        QCOMPARE(titlesOf(c.get(), 0).last(), QString("p1-p1-0 12:30"));
    }

    // An empty guide says why, from what the profile's guide sources gave, and leads to the
    // profile's form to give another address.
    void emptyGuideSaysWhy() {
        const QJsonObject unreachable{{"origin", "playlist"},
                                      {"url", "http://epg.example/guide.xml"},
                                      {"state", "unreachable"},
                                      {"reason", "The server epg.example could not be found."}};
        m_fake->on("GET", "/profiles",
                   FakeResponse::ok(QJsonArray{
                       QJsonObject{{"uuid", "p1"},
                                   {"type", "m3u_url"},
                                   {"guide", QJsonObject{{"sources", QJsonArray{unreachable}}}}}}));
        auto c = startedOn("p1");
        QVERIFY(spinUntil([&] { return !c->guideReason().isEmpty(); }));
        QCOMPARE(c->guideReason(), QString("No guide: epg.example could not be reached."));
        QCOMPARE(
            c->guideSourceDetails(),
            QStringList{"http://epg.example/guide.xml: could not be reached (The server epg.example could "
                        "not be found.)"});
        m_container->routerProvider()->go("/guide");
        c->setGuideAddress();
        QCOMPARE(m_container->routerProvider()->location(), QString("/profiles/edit"));
        QCOMPARE(m_container->routerProvider()->stack().last().extra.toMap().value("edit").toString(),
                 QString("p1"));
    }

    // "Watch" is offered for the programme on now only, and opens the player as live TV does.
    void programmeSheetWatchesTheChannelNow() {
        auto c = startedOn("p1");
        ScreenRecorder recorder(c.get());
        recorder.answer = [](DialogRequest* request) { request->accept(); };
        m_container->routerProvider()->go("/home");

        const QVariantList cells = cellsOf(c.get(), 3);
        await(c->openProgrammeAt(3, cells.at(1).toMap().value("start").toLongLong()));
        QCOMPARE(recorder.dialogs.size(), 1);
        DialogRequest* later = recorder.dialogs.last();
        QCOMPARE(later->kind(), QString("programme"));
        QCOMPARE(later->title(), QString("p1-p1-3 06:30"));
        QCOMPARE(later->text(), QString("All about p1-p1-3"));
        QCOMPARE(later->details().value("timeRange").toString(), QString("06:30 \u2013 07:30"));
        QCOMPARE(later->details().value("canWatch").toBool(), false);
        QCOMPARE(m_container->routerProvider()->location(), QString("/home"));

        await(c->openProgrammeAt(3, cells.at(0).toMap().value("start").toLongLong()));
        QCOMPARE(recorder.dialogs.size(), 2);
        QCOMPARE(recorder.dialogs.last()->acceptText(), QString("Watch"));
        Router* router = m_container->routerProvider();
        QCOMPARE(router->location(), QString("/player"));
        // The same arguments as live TV's tiles give: this channel, and the rows to switch through.
        const PlayerArgs args = PlayerArgs::fromVariantMap(router->stack().last().extra.toMap());
        QVERIFY(args == channel_playback::playerArgs("p1", c->channels()->items(), 3));
        QCOMPARE(args.itemRef, std::optional<QString>("p1-p1-3"));
        QCOMPARE(args.title, QString("p1-p1 3"));
        QCOMPARE(args.channelIndex, 3);
        QCOMPARE(args.channels.size(), c->channels()->rowCount());
    }

    void lateGuideForAnotherProfileIsDropped() {
        m_fake->on("GET", "/profiles/p1/epg",
                   [](const RecordedRequest& r) { return hourlyGuide(r).delayed(400); });
        scriptProfile("p2");
        m_container->activeProfileProvider()->setValue("p1");
        auto c = std::make_unique<GuideController>(m_container.get());
        c->start();
        QVERIFY(spinUntil([&] { return guideRequests("p1").size() == 1; }));
        m_container->activeProfileProvider()->setValue("p2");
        QVERIFY(spinUntil([&] { return c->channels()->count() == 20 && !titlesOf(c.get(), 0).isEmpty(); }));
        QVERIFY(spinUntil(
            [&] { return requestsSettled(m_container->apiClientProvider()); })); // p1's answer came and went
        QCOMPARE(titlesOf(c.get(), 0).first(), QString("p2-p1-0 05:30"));
        QVERIFY(c->programmesOf("p1-p1-0").isEmpty());
        QVERIFY(!c->guideLoading());
    }
};

int main(int argc, char** argv) {
    // Labels and half hours are read in local time: make it UTC, as the fixtures are.
    qputenv("TZ", "UTC");
    tzset();
    QGuiApplication app(argc, argv);
    GuideTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_guide.moc"
