// Live TV's now and next and the guide screen in the real window against the scripted
// service, at a fixed time: the tiles, live TV across a change of language, the grid, a programme's sheet, a
// failed guide with its retry, a guide with nothing in it and no profile.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/ThemeController.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <ctime>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
const QDateTime fixedNow(QDate(2027, 1, 3), QTime(6, 10), Qt::UTC);

const QStringList channelNames{
    QStringLiteral("News 24"),
    QStringLiteral("Sport <b>Extra</b> & Friends"),
    QStringLiteral(
        "\u0627\u0644\u062C\u0632\u064A\u0631\u0629 \u0627\u0644\u0648\u062B\u0627\u0626\u0642\u064A\u0629"),
    QStringLiteral("Kids"),
    QStringLiteral("The Extraordinarily Long Name of a Cinema Channel"),
    QStringLiteral("Music"),
    QStringLiteral("Radio One")};

// Two pages for the full profile: the named channels, then as many plain ones; one for the others.
FakeResponse channels(const RecordedRequest& r) {
    const int lastPage = r.path.contains("/full/") ? 2 : 1;
    const int page = r.queryValue("page").value_or("1").toInt();
    QJsonArray items;
    for (int i = 0; i < channelNames.size(); ++i) {
        const int n = (page - 1) * int(channelNames.size()) + i;
        items.append(QJsonObject{{"external_id", QString("c%1").arg(n)},
                                 {"name", page == 1 ? channelNames.at(i) : QString("Channel %1").arg(n)},
                                 {"logo", ""}});
    }
    return FakeResponse::ok(items, QJsonObject{{"pagination", QJsonObject{{"last_page", lastPage}}}});
}

int secondPages(const FakeService& fake, const QByteArray& uuid) {
    int count = 0;
    for (const RecordedRequest& r : fake.requests("GET", "/profiles/" + uuid + "/channels")) {
        count += r.queryValue("page") == std::optional<QString>("2") ? 1 : 0;
    }
    return count;
}

// Programmes of varied lengths per channel; the last channel has no guide.
QJsonArray programmesOf(int channel, const QDateTime& from, const QDateTime& to) {
    static const QStringList titles{
        QStringLiteral("Morning Briefing"),
        QStringLiteral("<i>Markets</i> Live"),
        QStringLiteral("Documentary: The Deep Ocean and Everything Living In It"),
        QStringLiteral("\u0646\u0634\u0631\u0629 \u0627\u0644\u0623\u062E\u0628\u0627\u0631"),
        QStringLiteral("Weather"),
        QStringLiteral("Film: A Long Day")};
    QJsonArray out;
    if (channel == channelNames.size() - 1) {
        return out;
    }
    // One schedule per channel from a fixed start, whatever range is asked, as a real guide is.
    const int lengths[] = {30, 45, 60, 90, 20};
    QDateTime start =
        QDateTime(fixedNow.date().addDays(-1), QTime(0, 0), Qt::UTC).addSecs(15 * (channel % 3) * 60);
    for (int i = 0; start < to; ++i) {
        const QDateTime end = start.addSecs(lengths[(i + channel) % 5] * 60);
        if (end <= from) {
            start = end;
            continue;
        }
        out.append(QJsonObject{{"title", titles.at((i + channel) % titles.size())},
                               {"description", "A programme of channel " + QString::number(channel) +
                                                   ". <b>Markup stays text.</b> Presented live with guests, "
                                                   "reports and the news of the day."},
                               {"start", start.toString(Qt::ISODate)},
                               {"end", end.toString(Qt::ISODate)}});
        start = end;
    }
    return out;
}

QJsonObject programmeAt(int channel, const QDateTime& time, bool next) {
    const QJsonArray all = programmesOf(channel, time.addSecs(-4 * 3600), time.addSecs(4 * 3600));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QJsonObject p = all.at(i).toObject();
        const QDateTime start = QDateTime::fromString(p.value("start").toString(), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(p.value("end").toString(), Qt::ISODate);
        if (start <= time && time < end) {
            return next ? all.at(i + 1).toObject() : p;
        }
    }
    return {};
}

int channelIndex(const QString& ref) {
    return ref.mid(1).toInt();
}
} // namespace

class TestGuideUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fake.start(0, 3 * 60 * 1000));
        scriptStartUp(m_fake);
        m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{}));
        for (const char* uuid : {"full", "down", "bare"}) {
            const QByteArray base = QByteArray("/profiles/") + uuid;
            m_fake.on("GET", base + "/channels", &channels);
            m_fake.on("GET", base + "/categories", FakeResponse::ok(QJsonArray{}));
            m_fake.on("GET", base + "/favorites", FakeResponse::ok(QJsonArray{}));
            m_fake.on("GET", base + "/continue-watching", FakeResponse::ok(QJsonArray{}));
            m_fake.on("GET", base + "/recently-played", FakeResponse::ok(QJsonArray{}));
            m_fake.on("GET", base + "/movies", FakeResponse::ok(QJsonArray{}));
            m_fake.on("GET", base + "/series", FakeResponse::ok(QJsonArray{}));
        }
        m_fake.on("GET", "/profiles/full/epg/now-next", [](const RecordedRequest& r) {
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                const QJsonObject now = programmeAt(channelIndex(ref), fixedNow, false);
                const QJsonObject next = programmeAt(channelIndex(ref), fixedNow, true);
                data.append(QJsonObject{{"channel", ref},
                                        {"now", now.isEmpty() ? QJsonValue() : QJsonValue(now)},
                                        {"next", next.isEmpty() ? QJsonValue() : QJsonValue(next)}});
            }
            return FakeResponse::ok(data);
        });
        m_fake.on("GET", "/profiles/full/epg", [](const RecordedRequest& r) {
            const QDateTime from =
                QDateTime::fromString(r.queryValue("from").value_or(QString()), Qt::ISODate);
            const QDateTime to = QDateTime::fromString(r.queryValue("to").value_or(QString()), Qt::ISODate);
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(
                    QJsonObject{{"channel", ref}, {"programmes", programmesOf(channelIndex(ref), from, to)}});
            }
            return FakeResponse::ok(data);
        });
        for (const char* path : {"/profiles/down/epg", "/profiles/down/epg/now-next"}) {
            m_fake.on("GET", path, FakeResponse::error(503, "UNAVAILABLE", "The guide is being imported."));
        }
        m_fake.on("GET", "/profiles/bare/epg/now-next", [](const RecordedRequest& r) {
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(QJsonObject{{"channel", ref}, {"now", QJsonValue()}, {"next", QJsonValue()}});
            }
            return FakeResponse::ok(data);
        });
        m_fake.on("GET", "/profiles/bare/epg", [](const RecordedRequest& r) {
            QJsonArray data;
            for (const QString& ref : r.queryList("channels")) {
                data.append(QJsonObject{{"channel", ref}, {"programmes", QJsonArray{}}});
            }
            return FakeResponse::ok(data);
        });

        UiClient::Open how;
        how.tweak = [](ContainerOptions& options) { options.clock = [] { return fixedNow; }; };
        QVERIFY(m_client.open(m_dir, m_fake, how));
    }

    void cleanupTestCase() {
        m_client.close();
        m_fake.stop();
    }

    void liveTvTilesShowNowAndNext() {
        m_client.container()->activeProfileProvider()->setValue("full");
        QVERIFY(m_client.driver()->click("railTab1"));
        QVERIFY(m_client.driver()->waitFor("nowTitle"));
        QVERIFY(m_client.driver()->waitFor("nowProgressBar"));
        QVERIFY(m_client.driver()->waitFor("nextTitle"));
        // One request per page of channels (the short first page pulls the second), none per tile.
        QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/full/epg/now-next") == 2; }));
        for (const RecordedRequest& r : m_fake.requests("GET", "/profiles/full/epg/now-next")) {
            QCOMPARE(r.queryList("channels").size(), channelNames.size());
        }
        shoot("live-tv-now-next");
    }

    // The language changes while the tab stays (it lives on in the home shell): the tab mirrors
    // at once, the categories and the Guide button on the reading side, the first channel
    // leading the grid, and the tiles' texts follow.
    void liveTvFollowsALanguageChange() {
        const auto mirrored = [&] {
            const QList<qreal> tiles = tileLefts();
            return tiles.size() == 2 && tiles[0] > tiles[1] &&
                   leftOf("categoryList") > leftOf("channelArea") &&
                   leftOf("guideButton") < leftOf("categoryList");
        };
        const auto unmirrored = [&] {
            const QList<qreal> tiles = tileLefts();
            return tiles.size() == 2 && tiles[0] < tiles[1] &&
                   leftOf("categoryList") < leftOf("channelArea") &&
                   leftOf("guideButton") > leftOf("categoryList");
        };
        QVERIFY(spinUntil(unmirrored));

        const auto english = qScopeGuard([&] { m_client.container()->localeProvider()->setValue("en"); });
        m_client.container()->localeProvider()->setValue("ar");
        QVERIFY2(spinUntil(mirrored), "live TV did not mirror in Arabic");
        QVERIFY(m_client.driver()->textOf("nextTitle").startsWith(QStringLiteral("التالي: ")));

        m_client.container()->localeProvider()->setValue("en");
        QVERIFY2(spinUntil(unmirrored), "live TV did not mirror back in English");
        QVERIFY(m_client.driver()->textOf("nextTitle").startsWith(QStringLiteral("Next: ")));
    }

    void guideGridAndProgrammeSheet() {
        const int secondPagesBefore = secondPages(m_fake, "full");
        QVERIFY(m_client.driver()->click("guideButton"));
        QVERIFY(m_client.driver()->waitForStillStack());
        QCOMPARE(m_client.container()->routerProvider()->location(), QString("/guide"));
        QVERIFY(m_client.driver()->waitFor("programmeCell"));
        QVERIFY(m_client.driver()->waitFor("nowLine"));
        // The rows page through the channel list's own fetchMore: the short first page pulls the next.
        QVERIFY(spinUntil([&] { return secondPages(m_fake, "full") == secondPagesBefore + 1; }));
        QQuickItem* rows = m_client.driver()->find("guideRows");
        QVERIFY(rows);
        QVERIFY(spinUntil([&] { return rows->property("count").toInt() == 2 * int(channelNames.size()); }));
        shoot("guide");

        QVERIFY(m_client.driver()->click("programmeCell"));
        QVERIFY(m_client.driver()->waitFor("programmeSheet"));
        QVERIFY(m_client.driver()->waitFor("programmeDescription"));
        shoot("guide-programme");
        QVERIFY(m_client.driver()->click("closeButton"));
        QVERIFY(spinUntil([&] { return !m_client.driver()->find("programmeSheet"); }));

        const int before = m_fake.count("GET", "/profiles/full/epg");
        QVERIFY(m_client.driver()->click("laterButton"));
        QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/full/epg") == before + 1; }));
        QVERIFY(m_client.driver()->waitFor("programmeCell"));
        shoot("guide-later");

        // Sideways (or Shift with the wheel) moves the time window by half hours, a notch at a time.
        QVERIFY(m_client.driver()->click("nowButton"));
        QVERIFY(spinUntil([&] { return axisLabel() == "Today06:00"; }));
        wheel(QPoint(-120, 0));
        QVERIFY(spinUntil([&] { return axisLabel() == "Today06:30"; }));
        wheel(QPoint(0, 120), Qt::ShiftModifier);
        QVERIFY(spinUntil([&] { return axisLabel() == "Today06:00"; }));
        wheel(QPoint(0, -120)); // an upright wheel is the list's
        // A sideways notch after it lands on 06:30 only if the upright one left the window alone.
        wheel(QPoint(-120, 0));
        QVERIFY2(spinUntil([&] { return axisLabel() == "Today06:30"; }), qPrintable(axisLabel()));
        wheel(QPoint(0, 120), Qt::ShiftModifier); // back to the window the next test starts from
        QVERIFY(spinUntil([&] { return axisLabel() == "Today06:00"; }));
    }

    void guideFailureAndEmptiness() {
        m_client.container()->activeProfileProvider()->setValue("down");
        QVERIFY(m_client.driver()->waitFor("guideError"));
        QVERIFY(m_client.driver()->waitFor("retryButton"));
        shoot("guide-error");
        const int before = m_fake.count("GET", "/profiles/down/epg");
        QVERIFY(m_client.driver()->click("retryButton"));
        QVERIFY(spinUntil([&] { return m_fake.count("GET", "/profiles/down/epg") == before + 1; }));

        m_client.container()->activeProfileProvider()->setValue("bare");
        QVERIFY(m_client.driver()->waitFor("guideEmpty"));
        QVERIFY(!m_client.driver()->find("guideRows"));
        shoot("guide-empty");

        m_client.container()->activeProfileProvider()->clear();
        QVERIFY(m_client.driver()->waitFor("guideNoProfile"));
        shoot("guide-no-profile");
    }

private:
    // A wheel turned over the grid's wheel area.
    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QQuickItem* area = m_client.driver()->find("guideWheel");
        QVERIFY(area);
        const QPointF at(area->width() / 2, area->height() / 2);
        QWheelEvent event(at, area->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &event);
    }
    // The day and the first half hour of the time axis, as shown.
    QString axisLabel() const {
        QQuickItem* day = m_client.driver()->find("guideDay");
        QQuickItem* first = m_client.driver()->find("slotLabel0");
        return (day ? day->property("text").toString() : QString()) +
               (first ? first->property("text").toString() : QString());
    }

    // Where live TV's tiles of the first two channels begin across the window; fewer while
    // they are not both shown.
    QList<qreal> tileLefts() const {
        QMap<int, qreal> lefts;
        QList<QQuickItem*> pending{m_client.window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeLast();
            if (item->objectName() == QLatin1String("channelTile") && item->isVisible()) {
                const int index = item->property("index").toInt();
                if (index < 2) {
                    lefts.insert(index, item->mapToScene(QPointF(0, 0)).x());
                }
            }
            pending.append(item->childItems());
        }
        return lefts.values();
    }

    // Where the named item begins across the window.
    qreal leftOf(const QString& name) const {
        QQuickItem* item = m_client.driver()->find(name);
        return item ? item->mapToScene(QPointF(0, 0)).x() : -1;
    }

    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    FakeService m_fake;
    UiClient m_client;
};

int main(int argc, char* argv[]) {
    // The guide's labels are read in local time: UTC, as the scripted times are.
    qputenv("TZ", "UTC");
    tzset();
    return runWindowTest<TestGuideUi>(argc, argv);
}

#include "tst_guide_ui.moc"
