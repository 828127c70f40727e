// Every screen reachable against the scripted service, in Arabic and English, wide and small,
// dark and light: no text is drawn over an icon or over another text, judged from the
// geometry of the window's items, and in Arabic no text of the program is left in English.
// The back arrow and a field's icon sit on the reading side. Choosing another language while
// a screen is shown changes every text of it, and of the screens under it, at once.
// With SOLVANE_SHOT_DIR set, each screen is also written as a PNG.

#include "FakeService.h"
#include "LayoutCheck.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "features/home/HomeShellController.h"
#include "features/local_media/RecentLocalMedia.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/ThemeController.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {
const QString longTitle =
    QStringLiteral("The Extraordinarily Long Title of a Documentary Series About Everything and More");

// `withIds`: every record but the first has a service id (a series without one is still
// syncing and opens a sheet instead of its detail).
QJsonArray records(const char* titleKey, int count, const QString& prefix, bool withIds = false) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        QJsonObject item{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                         {titleKey, i == 1 ? longTitle : QString("%1 %2").arg(prefix).arg(i)},
                         {"year", 2000 + i},
                         {"rating", 7.5},
                         {"category_name", "Documentaries"}};
        if (withIds && i > 0) {
            item.insert("id", 100 + i);
        }
        items.append(item);
    }
    return items;
}

// A series with two seasons, one of them with a long name, and episodes with and without
// titles.
QJsonObject seriesDetail() {
    const auto episode = [](int season, int number, const QString& title) {
        const QString id = QString::number(season * 100 + number);
        return QJsonObject{
            {"id", id}, {"external_id", id}, {"title", title}, {"season", season}, {"episode_num", number}};
    };
    return QJsonObject{
        {"id", 101},
        {"external_id", "Series-1"},
        {"title", longTitle},
        {"year", "2019"},
        {"seasons", QJsonArray{QJsonObject{{"season_number", 1}, {"name", "The Beginning"}},
                               QJsonObject{{"season_number", 2}}}},
        {"episodes", QJsonObject{{"1", QJsonArray{episode(1, 1, "Pilot"), episode(1, 2, longTitle)}},
                                 {"2", QJsonArray{episode(2, 1, "")}}}}};
}

// Words every language writes the same: names of formats and of the kind of service.
// A language's own name is written in that language in the language picker.
const QStringList keptTerms{"Xtream", "Codes", "M3U", "IPTV", "URL", "QR", "Windows", "English"};

// Version numbers stay in Latin digits, as does the name of a format.
const QStringList versionsAndTerms{"1.0.0 (1)", "2.4.0", "240", "M3U"};

// The display texts of a scripted answer: what the screens show as data.
void collectData(const QJsonValue& value, QStringList* out) {
    static const QStringList shown{"name", "title", "body", "description", "category_name", "release_notes"};
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            collectData(item, out);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->isString() && shown.contains(it.key()) && !it->toString().isEmpty()) {
                out->append(it->toString());
            } else {
                collectData(*it, out);
            }
        }
    }
}

const QJsonArray profiles{
    QJsonObject{{"uuid", "full"},
                {"name", "Home IPTV"},
                {"type", "xtream"},
                {"status", "active"},
                {"is_default", true},
                {"last_sync_at", "2025-03-04T17:07:00"},
                {"counts", QJsonObject{{"channels", 1284}, {"movies", 5210}, {"series", 734}}}},
    QJsonObject{{"uuid", "sports"},
                {"name", "Sports and news from the long-named provider of many channels"},
                {"type", "m3u_url"},
                {"status", "active"},
                {"is_default", false},
                {"counts", QJsonObject{{"channels", 96}}}},
    QJsonObject{{"uuid", "old"}, {"name", "Old list"}, {"type", "m3u_file"}, {"status", "disabled"}}};

// Pairs that are drawn over each other on purpose.
struct Allowed {
    const char* text;  // nearest objectName of the text
    const char* other; // nearest objectName of the icon or text under it ("" for any)
    const char* why;
};
const Allowed allowList[] = {
    {"railNotificationsBadge", "railNotifications", "the unread count is a badge on the bell"},
    {"barNotificationsBadge", "barNotifications", "the unread count is a badge on the bell"},
};

bool inside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

bool allowedPair(const DrawnItem& text, const DrawnItem& other) {
    const QString a = nearestName(text.item);
    const QString b = nearestName(other.item);
    for (const Allowed& allowed : allowList) {
        if (a == QLatin1String(allowed.text) && (!*allowed.other || b == QLatin1String(allowed.other))) {
            return true;
        }
    }
    return false;
}
} // namespace

class TestRtlLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noTextOverIconsOrTexts_data();
    void noTextOverIconsOrTexts();
    void readingSideControls_data();
    void readingSideControls();
    void switchingLanguageChangesEveryText();

private:
    void apply(const QString& style, const QString& language, QSize size);
    bool waitForPage(const QString& location);
    QQuickItem* waitFor(const QString& name) { return m_client.driver()->waitFor(name); }
    bool click(const QString& name) { return m_client.driver()->click(name); }
    bool closePopup(const QString& name);
    // A sheet made by a tab's screen is not among the window's children: found through the
    // item it is drawn in, whose parent is the popup.
    QObject* popup(const QString& name) const;
    bool popupOpen(const QString& name) const;
    void closeSheet(const QString& name);
    // Checks what is on screen now under the screen's name, and writes its picture.
    void check(const QString& screen);
    void tab(int index, const QString& waitName);

    QTemporaryDir m_dir;
    FakeService m_fake;
    QJsonArray m_profiles;
    UiClient m_client;
    QStringList m_faults;
    bool m_notesFail = false;
    QString m_variant;
    QString m_language;
    // Every text the screens may show as data (Latin letters in it are not the program's).
    QStringList m_data;
};

void TestRtlLayout::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_fake.start(0, 10 * 60 * 1000));
    scriptStartUp(m_fake);
    m_fake.on("GET", "/profiles", [this](const RecordedRequest&) { return FakeResponse::ok(m_profiles); });
    const QJsonArray notes{
        QJsonObject{{"id", 7},
                    {"type", "warning"},
                    {"title", "Maintenance tonight"},
                    {"body", "The service will be down from 02:00 to 03:00 UTC for an upgrade."},
                    {"created_at", QDateTime::currentDateTimeUtc().addSecs(-300).toString(Qt::ISODate)},
                    {"read", false}},
        QJsonObject{{"id", 3},
                    {"type", "promo"},
                    {"title", "A very long title that goes on and on to see that it is cut with an "
                              "ellipsis at the end of the line"},
                    {"body", "Old news."},
                    {"created_at", 1600000000},
                    {"read", true}}};
    m_fake.on("GET", "/notifications", [this, notes](const RecordedRequest&) {
        return m_notesFail
                   ? FakeResponse::error(503, "UNAVAILABLE", "The service is down for maintenance tonight.")
                   : FakeResponse::ok(notes);
    });
    m_fake.on("POST", "/notifications/7/read", FakeResponse::ok());
    m_fake.on("POST", "/pairing/approve",
              FakeResponse::ok(QJsonObject{{"tv_device", QJsonObject{{"name", "Living room TV"}}},
                                           {"profiles", profiles}}));
    for (const QJsonValue& answer :
         {QJsonValue(profiles), QJsonValue(notes), QJsonValue(records("name", 14, "Channel")),
          QJsonValue(records("title", 12, "Movie")), QJsonValue(records("title", 9, "Series")),
          QJsonValue(seriesDetail())}) {
        collectData(answer, &m_data);
    }
    for (int i = 0; i < 14; ++i) {
        m_data.append(QStringLiteral("A programme with a long name on Channel-%1").arg(i));
    }
    m_data << "Documentaries"
           << "News and current affairs"
           << "What it is about."
           << "Living room TV"
           << "Episode 4"
           << "News"
           << "Faster channel switching and a new guide."
           << "holiday.mp4"
           << "and a long file name as well.flac"
           << "/media/music/a very long folder name/"
           << "Family list"
           << "The service is down for maintenance tonight."
           // A profile's kind as the service names it, a pairing code, an address typed to
           // the window, the operator's pairing page, a file's folder.
           << "xtream"
           << "m3u_url"
           << "m3u_file"
           << "K7Q2XM"
           << "/nowhere" << m_fake.baseUrl().authority() + QStringLiteral("/pair") << m_dir.path();
    const QByteArray full = "/profiles/full";
    m_fake.on("GET", full + "/continue-watching",
              FakeResponse::ok(QJsonArray{QJsonObject{{"item_type", "movie"},
                                                      {"item_ref", "m1"},
                                                      {"title", longTitle},
                                                      {"position_seconds", 300},
                                                      {"duration_seconds", 1200}},
                                          QJsonObject{{"item_type", "episode"},
                                                      {"item_ref", "e1"},
                                                      {"title", "Episode 4"},
                                                      {"progress_percent", 80}}}));
    m_fake.on("GET", full + "/recently-played",
              FakeResponse::ok(
                  QJsonArray{QJsonObject{{"item_type", "channel"}, {"item_ref", "c1"}, {"title", "News"}}}));
    m_fake.on("GET", full + "/favorites", FakeResponse::ok(QJsonArray{}));
    m_fake.on("GET", full + "/channels", FakeResponse::ok(records("name", 14, "Channel")));
    m_fake.on("GET", full + "/movies", FakeResponse::ok(records("title", 12, "Movie")));
    m_fake.on("GET", full + "/series", FakeResponse::ok(records("title", 9, "Series", true)));
    m_fake.on("GET", "/series/101", FakeResponse::ok(seriesDetail()));
    m_fake.on("POST", "/pairing/complete", FakeResponse::ok());
    m_fake.on("GET", full + "/categories",
              FakeResponse::ok(QJsonArray{QJsonObject{{"id", 1}, {"name", "Documentaries"}, {"count", 12}},
                                          QJsonObject{{"id", 2}, {"name", "News and current affairs"}}}));
    // A guide of long titles around the present for every channel asked about: the tiles'
    // now and next lines and the guide grid's cells.
    auto programme = [](const QString& ref, qint64 start, qint64 minutes) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
        return QJsonObject{{"title", QStringLiteral("A programme with a long name on %1").arg(ref)},
                           {"description", "What it is about."},
                           {"start", at.toString(Qt::ISODate)},
                           {"end", at.addSecs(minutes * 60).toString(Qt::ISODate)}};
    };
    m_fake.on("GET", full + "/epg/now-next", [programme](const RecordedRequest& r) {
        const qint64 slot = QDateTime::currentSecsSinceEpoch() / 1800 * 1800;
        QJsonArray data;
        for (const QString& ref : r.queryList("channels")) {
            data.append(QJsonObject{{"channel", ref},
                                    {"now", programme(ref, slot, 30)},
                                    {"next", programme(ref, slot + 1800, 30)}});
        }
        return FakeResponse::ok(data);
    });
    m_fake.on("GET", full + "/epg", [programme](const RecordedRequest& r) {
        const qint64 from =
            QDateTime::fromString(r.queryValue("from").value_or(QString()), Qt::ISODate).toSecsSinceEpoch() /
            1800 * 1800;
        const qint64 to =
            QDateTime::fromString(r.queryValue("to").value_or(QString()), Qt::ISODate).toSecsSinceEpoch();
        QJsonArray data;
        for (const QString& ref : r.queryList("channels")) {
            QJsonArray programmes;
            for (qint64 t = from; t < to; t += 1800) {
                programmes.append(programme(ref, t, 30));
            }
            data.append(QJsonObject{{"channel", ref}, {"programmes", programmes}});
        }
        return FakeResponse::ok(data);
    });
    m_fake.on("POST", "/pairing/create",
              FakeResponse::ok(QJsonObject{
                  {"token", "rtl-pairing-token"},
                  {"code", "K7Q2XM"},
                  {"qr_url", "https://tv.example.org/pair/rtl-pairing-token"},
                  {"expires_at", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate)},
                  {"status", "pending"}}));
    m_fake.on("GET", "/pairing/status", FakeResponse::ok(QJsonObject{{"status", "pending"}}));
    m_fake.setFallback([](const RecordedRequest&) { return FakeResponse::ok(QJsonArray{}); });

    UiClient::Open how;
    how.location = QStringLiteral("/welcome");
    QVERIFY(m_client.open(m_dir, m_fake, how));
    m_client.window()->setMinimumSize(QSize(1, 1));
    // Escape closes sheets only in the window that has the keyboard.
    m_client.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_client.window()));
    QVERIFY(spinUntil([&] { return m_client.container()->themeControllerProvider()->isLoaded(); }));
}

void TestRtlLayout::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

void TestRtlLayout::apply(const QString& style, const QString& language, QSize size) {
    m_client.container()->themeControllerProvider()->chooseTheme(style);
    m_client.container()->localeProvider()->setValue(language);
    m_client.window()->resize(size);
    QVERIFY(spinUntil([&] { return m_client.window()->size() == size; }));
}

bool TestRtlLayout::waitForPage(const QString& location) {
    return m_client.waitForPage(location);
}

bool TestRtlLayout::closePopup(const QString& name) {
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    return spinUntil([&] { return !m_client.driver()->find(name); });
}

QObject* TestRtlLayout::popup(const QString& name) const {
    // Popups are drawn in the overlay, a child item of the window's root.
    const QList<QQuickItem*> layers = m_client.window()->contentItem()->childItems();
    for (const QQuickItem* layer : layers) {
        const QList<QQuickItem*> items = layer->childItems();
        for (const QQuickItem* item : items) {
            if (item->inherits("QQuickPopupItem") && item->parent() && item->parent()->objectName() == name &&
                item->parent()->property("visible").toBool()) {
                return item->parent();
            }
        }
    }
    return nullptr;
}

bool TestRtlLayout::popupOpen(const QString& name) const {
    QObject* found = popup(name);
    return found && found->property("opened").toBool();
}

void TestRtlLayout::closeSheet(const QString& name) {
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !popup(name); }));
}

void TestRtlLayout::check(const QString& screen) {
    // Let layouts, images and a popup's opening settle: geometry is read once it has stopped.
    QVERIFY2(m_client.driver()->waitForStill(), qPrintable(screen));
    const QList<Overlap> overlaps = findOverlaps(m_client.window(), allowedPair);
    for (const Overlap& overlap : overlaps) {
        m_faults.append(QStringLiteral("%1 (%2): %3").arg(screen, m_variant, overlap.describe()));
    }
    if (m_language == QLatin1String("ar")) {
        for (const QString& text : latinProgramTexts(m_client.window(), m_data, keptTerms)) {
            m_faults.append(QStringLiteral("%1 (%2): not in Arabic: %3").arg(screen, m_variant, text));
        }
        for (const QString& text : latinDigitTexts(m_client.window(), m_data + versionsAndTerms)) {
            m_faults.append(QStringLiteral("%1 (%2): Latin digits: %3").arg(screen, m_variant, text));
        }
    }
    const QString dir = qEnvironmentVariable("SOLVANE_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        m_client.window()->grabWindow().save(QStringLiteral("%1/rtl-%2-%3.png").arg(dir, screen, m_variant));
    }
}

void TestRtlLayout::tab(int index, const QString& waitName) {
    auto* shell = m_client.window()->findChild<HomeShellController*>();
    QVERIFY(shell);
    shell->setCurrentTab(index);
    QVERIFY2(waitFor(waitName), qPrintable(waitName));
}

void TestRtlLayout::noTextOverIconsOrTexts_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QSize>("size");
    for (const char* language : {"ar", "en"}) {
        for (const char* style : {"midnight", "crystal"}) {
            for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
                QTest::addRow("%s-%s-%dx%d", language, style, size.width(), size.height())
                    << QString::fromLatin1(language) << QString::fromLatin1(style) << size;
            }
        }
    }
}

void TestRtlLayout::noTextOverIconsOrTexts() {
    QFETCH(QString, language);
    QFETCH(QString, style);
    QFETCH(QSize, size);
    m_faults.clear();
    m_variant = QStringLiteral("%1-%2-%3x%4").arg(style, language).arg(size.width()).arg(size.height());
    m_language = language;
    apply(style, language, size);
    Router* router = m_client.container()->routerProvider();

    // Before any profile: the welcome screen, the empty profile list, the add profile form.
    m_profiles = QJsonArray();
    m_client.container()->activeProfileProvider()->clear();
    router->go("/welcome");
    QVERIFY(waitForPage("/welcome"));
    QVERIFY(waitFor("tileM3u"));
    check("welcome");
    router->go("/home");
    QVERIFY(waitForPage("/home"));
    QVERIFY(waitFor("homeNoProfile"));
    check("home-no-profile");
    router->go("/welcome");
    QVERIFY(waitForPage("/welcome"));

    router->push("/profiles/add");
    QVERIFY(waitForPage("/profiles/add"));
    QVERIFY(waitFor("serverField"));
    check("add-profile-xtream");
    QVERIFY(click("nameField"));
    m_client.driver()->type("Family list");
    QVERIFY(click("serverField"));
    m_client.driver()->type("http://lists.example:8080");
    check("add-profile-typed");
    QVERIFY(click("tab1"));
    QVERIFY(waitFor("m3uField"));
    check("add-profile-m3u");

    // With profiles: their list, a delete's question, the home shell and its tabs.
    m_profiles = profiles;
    router->go("/profiles");
    QVERIFY(waitForPage("/profiles"));
    QVERIFY(waitFor("profileName"));
    check("profiles");
    QVERIFY(click("deleteButton"));
    QVERIFY(waitFor("confirmDialog"));
    check("profile-delete-dialog");
    QVERIFY(closePopup("confirmDialog"));

    m_client.container()->activeProfileProvider()->setValue("full");
    router->go("/home");
    QVERIFY(waitForPage("/home"));
    QVERIFY(waitFor("continueCard"));
    check("home");
    tab(1, "channelArea");
    check("live-tv");
    router->push("/guide");
    QVERIFY(waitForPage("/guide"));
    QVERIFY(waitFor("programmeCell"));
    check("guide");
    router->back();
    QVERIFY(waitForPage("/home"));
    tab(2, "movieCard");
    check("movies");
    QVERIFY(click("movieCard"));
    QVERIFY(spinUntil([&] { return popupOpen("movieSheet"); }));
    check("movie-sheet");
    // A sheet's rows read in the reading direction too: the poster leads the title.
    QQuickItem* poster = waitFor("sheetPoster");
    QQuickItem* sheetTitle = waitFor("sheetTitle");
    QVERIFY(poster && sheetTitle);
    const qreal posterX = poster->mapToScene(QPointF(poster->width() / 2, 0)).x();
    const qreal titleX = sheetTitle->mapToScene(QPointF(sheetTitle->width() / 2, 0)).x();
    if ((language == QLatin1String("ar")) != (posterX > titleX)) {
        m_faults.append(
            QStringLiteral("movie-sheet (%1): the poster (centre x %2) is not on the reading side of "
                           "the title (centre x %3)")
                .arg(m_variant)
                .arg(posterX)
                .arg(titleX));
    }
    closeSheet("movieSheet");
    tab(3, "seriesCard");
    check("series");
    // The screen's controller is one of the QML objects of an item the cards sit in.
    QObject* seriesController = nullptr;
    for (QQuickItem* p = waitFor("seriesCard"); p && !seriesController; p = p->parentItem()) {
        for (QObject* child : p->children()) {
            if (child->inherits("solvane::SeriesController")) {
                seriesController = child;
            }
        }
    }
    QVERIFY(seriesController);
    QMetaObject::invokeMethod(seriesController, "openSeries", Q_ARG(int, 0));
    QVERIFY(spinUntil([&] { return popupOpen("seriesSyncPendingSheet"); }));
    check("series-sync-pending");
    closeSheet("seriesSyncPendingSheet");
    QMetaObject::invokeMethod(seriesController, "openSeries", Q_ARG(int, 1));
    QVERIFY(waitFor("seriesDetailScreen"));
    QVERIFY(waitFor("episodeTile"));
    check("series-detail");
    QVERIFY(click("seasonChip"));
    check("series-detail-season");
    router->back();
    QVERIFY(waitForPage("/home"));
    tab(0, "continueCard");

    router->push("/search");
    QVERIFY(waitForPage("/search"));
    QVERIFY(click("globalSearchField"));
    m_client.driver()->type("Movie");
    QVERIFY(waitFor("moviesSection"));
    check("search-results");
    router->back();

    router->push("/settings");
    QVERIFY(waitForPage("/settings"));
    QVERIFY(waitFor("rowStyle"));
    check("settings");
    QVERIFY(click("rowLanguage"));
    QVERIFY(waitFor("languageSheet"));
    check("language-sheet");
    QVERIFY(closePopup("languageSheet"));
    QVERIFY(click("rowStyle"));
    QVERIFY(waitFor("stylePicker"));
    check("style-picker");
    QVERIFY(closePopup("stylePicker"));
    router->back();

    router->push("/local");
    QVERIFY(waitForPage("/local"));
    QVERIFY(waitFor("pickFile"));
    check("local-media-empty");
    RecentLocalMedia::of(m_client.container())->add({m_dir.filePath("holiday.mp4"), "holiday.mp4"});
    RecentLocalMedia::of(m_client.container())
        ->add({QStringLiteral("/media/music/a very long folder name/and a long file name as well.flac"),
               QStringLiteral("and a long file name as well.flac")});
    QVERIFY(waitFor("recentTile"));
    check("local-media");
    RecentLocalMedia::of(m_client.container())->clear();
    router->back();

    router->push("/notifications");
    QVERIFY(waitForPage("/notifications"));
    QVERIFY(waitFor("notificationCard"));
    check("notifications");
    QVERIFY(click("notificationCard"));
    QVERIFY(waitFor("notificationSheet"));
    check("notification-sheet");
    QVERIFY(closePopup("notificationSheet"));
    router->back();
    m_notesFail = true;
    router->push("/notifications");
    QVERIFY(waitForPage("/notifications"));
    QVERIFY(waitFor("notificationsError"));
    check("notifications-error");
    m_notesFail = false;
    router->back();

    router->push("/pair/rtl-phone-token");
    QVERIFY(waitForPage("/pair/rtl-phone-token"));
    QVERIFY(waitFor("profileChoice0"));
    check("phone-approval");
    QVERIFY(click("connectButton"));
    QVERIFY(spinUntil([&] { return popupOpen("tvConnectedDialog"); }));
    check("tv-connected");
    QVERIFY(click("dialogAccept"));
    QVERIFY(spinUntil([&] { return !popup("tvConnectedDialog"); }));
    if (router->location() != QLatin1String("/home")) {
        router->back();
    }

    router->push("/pairing");
    QVERIFY(waitForPage("/pairing"));
    QVERIFY(waitFor("pairingCode"));
    check("tv-pairing");
    router->back();

    router->push("/nowhere");
    QVERIFY(waitForPage("/nowhere"));
    check("not-found");

    // Start-up stopped by maintenance; later, an optional update found from the settings.
    m_fake.on("GET", "/config",
              FakeResponse::ok(QJsonObject{{"maintenance", QJsonObject{{"enabled", true}}}}));
    router->go("/");
    QVERIFY(waitForPage("/"));
    QVERIFY(spinUntil([&] { return popupOpen("maintenanceDialog"); }));
    check("maintenance");
    m_fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    QVERIFY(click("dialogAccept"));
    QVERIFY(waitForPage("/home"));
    m_fake.on("GET", "/app/version",
              FakeResponse::ok(QJsonObject{{"latest_version", "2.4.0"},
                                           {"latest_build", 240},
                                           {"update_available", true},
                                           {"mandatory", false},
                                           {"release_notes", "Faster channel switching and a new guide."}}));
    router->push("/settings");
    QVERIFY(waitForPage("/settings"));
    QVERIFY(click("rowUpdates"));
    QVERIFY(spinUntil([&] { return popupOpen("updateSheet"); }));
    check("update-sheet");
    QVERIFY(click("laterButton"));
    QVERIFY(spinUntil([&] { return !popup("updateSheet"); }));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    router->go("/home");
    QVERIFY(waitForPage("/home"));

    // Qt Test cuts a long failure message: every fault goes to the log first.
    for (const QString& fault : std::as_const(m_faults)) {
        qWarning().noquote() << fault;
    }
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.value(0)));
}

void TestRtlLayout::readingSideControls_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("ar") << QStringLiteral("ar") << true;
    QTest::newRow("en") << QStringLiteral("en") << false;
}

// The back button leads the title bar and its arrow points away from the page, towards
// where the reader came from; a field's icon leads its label and typed text.
void TestRtlLayout::readingSideControls() {
    QFETCH(QString, language);
    QFETCH(bool, rightToLeft);
    apply(QStringLiteral("midnight"), language, QSize(1280, 800));
    Router* router = m_client.container()->routerProvider();
    m_profiles = profiles;
    router->go("/profiles");
    QVERIFY(waitForPage("/profiles"));
    router->push("/profiles/add");
    QVERIFY(waitForPage("/profiles/add"));
    QQuickItem* back = waitFor("backButton");
    QVERIFY(back);
    QQuickItem* title = waitFor("titleBarTitle");
    QVERIFY(title);
    const QRectF backRect = back->mapRectToScene(QRectF(0, 0, back->width(), back->height()));
    QRectF titleRect;
    QRectF arrowRect;
    const QQuickItem* arrow = nullptr;
    for (const DrawnItem& drawn : drawnItems(m_client.window())) {
        if (drawn.item == title) {
            titleRect = drawn.rect;
        }
        if (!drawn.isText && inside(drawn.item, back)) {
            arrowRect = drawn.rect;
            arrow = drawn.item;
        }
    }
    QVERIFY(!titleRect.isEmpty());
    QVERIFY(!arrowRect.isEmpty());
    // The back arrow points against the reading direction: to the right in Arabic.
    QCOMPARE(arrow->property("name").toString(), QStringLiteral("go-previous-symbolic"));
    QCOMPARE(arrow->property("mirrored").toBool(), rightToLeft);
    if (rightToLeft) {
        QVERIFY2(backRect.left() >= titleRect.right(), "the back button is not on the right of the title");
        QVERIFY2(backRect.right() > m_client.window()->width() - 80,
                 "the back button is not at the right edge");
    } else {
        QVERIFY2(backRect.right() <= titleRect.left(), "the back button is not on the left of the title");
        QVERIFY2(backRect.left() < 80, "the back button is not at the left edge");
    }

    // The name field: icon first, then the label, then (once typed) the text, in reading order.
    QQuickItem* field = waitFor("nameField");
    QVERIFY(field);
    QRectF iconRect;
    QRectF labelRect;
    for (const DrawnItem& drawn : drawnItems(m_client.window())) {
        if (drawn.item->objectName() == QLatin1String("fieldIcon") && inside(drawn.item, field)) {
            iconRect = drawn.rect;
        }
        if (drawn.item->objectName() == QLatin1String("fieldLabel") && inside(drawn.item, field)) {
            labelRect = drawn.rect;
        }
    }
    QVERIFY(!iconRect.isEmpty());
    QVERIFY(!labelRect.isEmpty());
    if (rightToLeft) {
        QVERIFY2(iconRect.left() >= labelRect.right(), "the field's icon is not on the right of its label");
    } else {
        QVERIFY2(iconRect.right() <= labelRect.left(), "the field's icon is not on the left of its label");
    }

    router->go("/home");
    QVERIFY(waitForPage("/home"));
}

// The language is chosen on the settings screen while the home shell, with its live TV tab,
// stays under it: every text of both follows at once, and the channel grid mirrors.
void TestRtlLayout::switchingLanguageChangesEveryText() {
    apply(QStringLiteral("midnight"), QStringLiteral("en"), QSize(1280, 800));
    m_language.clear();
    Router* router = m_client.container()->routerProvider();
    m_profiles = profiles;
    m_client.container()->activeProfileProvider()->setValue("full");
    if (router->location() != QLatin1String("/home")) {
        router->go("/home");
        QVERIFY(waitForPage("/home"));
    }
    // Every tab has been shown once, so the shell has made them.
    tab(0, "continueCard");
    tab(2, "movieCard");
    tab(3, "seriesCard");
    tab(1, "channelArea");
    QVERIFY(waitFor("channelTile"));
    router->push("/settings");
    QVERIFY(waitForPage("/settings"));
    QVERIFY(waitFor("rowStyle"));
    QVERIFY(m_client.driver()->waitForStill());
    const auto before = programTexts(m_client.window(), m_data);
    QVERIFY(!before.isEmpty());

    QVERIFY(click("rowLanguage"));
    QVERIFY(waitFor("language_ar"));
    QVERIFY(click("language_ar"));
    QVERIFY(spinUntil([&] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
    QVERIFY(spinUntil([&] { return !popup("languageSheet"); }));
    QVERIFY(m_client.driver()->waitForStill());

    QStringList faults;
    const auto after = programTexts(m_client.window(), m_data);
    for (const auto& [item, text] : before) {
        for (const auto& [same, now] : after) {
            if (same == item && now == text && text.contains(QRegularExpression("[A-Za-z]{2,}"))) {
                faults.append(QStringLiteral("settings: unchanged: %1").arg(describeItem(item)));
            }
        }
    }
    for (const QString& text : latinProgramTexts(m_client.window(), m_data, keptTerms)) {
        faults.append(QStringLiteral("settings: not in Arabic: %1").arg(text));
    }

    // The screen under it, as it was left.
    router->back();
    QVERIFY(waitForPage("/home"));
    QVERIFY(waitFor("channelTile"));
    QVERIFY(m_client.driver()->waitForStill());
    for (const QString& text : latinProgramTexts(m_client.window(), m_data, keptTerms)) {
        faults.append(QStringLiteral("live TV: not in Arabic: %1").arg(text));
    }
    // The first channel leads its row: on the right in Arabic.
    QList<QQuickItem*> tiles;
    const std::function<void(QQuickItem*)> findTiles = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("channelTile") && item->isVisible()) {
            tiles.append(item);
        }
        for (QQuickItem* child : item->childItems()) {
            findTiles(child);
        }
    };
    findTiles(m_client.window()->contentItem());
    QQuickItem* first = nullptr;
    QQuickItem* second = nullptr;
    for (QQuickItem* tile : std::as_const(tiles)) {
        const int index = tile->property("index").toInt();
        first = index == 0 ? tile : first;
        second = index == 1 ? tile : second;
    }
    QVERIFY(first && second);
    const qreal firstX = first->mapToScene(QPointF(0, 0)).x();
    const qreal secondX = second->mapToScene(QPointF(0, 0)).x();
    if (first->mapToScene(QPointF(0, 0)).y() == second->mapToScene(QPointF(0, 0)).y() && firstX < secondX) {
        faults.append(QStringLiteral("live TV: the first channel (x %1) is left of the second (x %2)")
                          .arg(firstX)
                          .arg(secondX));
    }

    // The other tabs, numbers included: a year or a rating in Arabic's digits.
    for (const auto& [index, name] :
         {std::pair{0, "continueCard"}, std::pair{2, "movieCard"}, std::pair{3, "seriesCard"}}) {
        tab(index, QString::fromLatin1(name));
        QVERIFY(m_client.driver()->waitForStill());
        for (const QString& text : latinProgramTexts(m_client.window(), m_data, keptTerms)) {
            faults.append(QStringLiteral("tab %1: not in Arabic: %2").arg(index).arg(text));
        }
        for (const QString& text : latinDigitTexts(m_client.window(), m_data + versionsAndTerms)) {
            faults.append(QStringLiteral("tab %1: Latin digits: %2").arg(index).arg(text));
        }
    }
    tab(1, "channelTile");

    // And back to English, from code this time.
    m_client.container()->localeProvider()->setValue("en");
    QVERIFY(spinUntil([&] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }));
    QVERIFY(m_client.driver()->waitForStill());
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (const auto& [item, text] : programTexts(m_client.window(), m_data)) {
        if (text.contains(arabic)) {
            faults.append(QStringLiteral("live TV: still Arabic in English: %1").arg(describeItem(item)));
        }
    }
    for (const QString& fault : std::as_const(faults)) {
        qWarning().noquote() << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.value(0)));
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestRtlLayout>(argc, argv);
}

#include "tst_rtl_layout.moc"
