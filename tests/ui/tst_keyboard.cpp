// Every main path of the real window by the keyboard alone, against the scripted service:
// Tab, the arrows, Enter and Escape, and the focus ring that follows them. Welcome to a new
// profile; home to live TV, a channel played and back to the same tile; a movie's sheet to
// the player; a search to a result; the guide to a programme's Watch; settings' style sheet
// opened and closed; the keys sheet and the search keys.

#include "FakeService.h"
#include "LayoutCheck.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "app/Launcher.h"
#include "ui/controls/KeyboardNavigation.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/ThemeController.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {

QJsonArray records(const char* titleKey, int count, const QString& prefix) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        items.append(QJsonObject{{"external_id", QString("%1-%2").arg(prefix).arg(i)},
                                 {"id", 100 + i},
                                 {titleKey, QString("%1 %2").arg(prefix).arg(i)},
                                 {"year", 2000 + i},
                                 {"category_name", "Documentaries"}});
    }
    return items;
}

const QJsonObject profile{{"uuid", "full"},
                          {"name", "Home IPTV"},
                          {"type", "m3u_url"},
                          {"m3u_url", "http://lists.example/home.m3u"},
                          {"status", "active"},
                          {"is_default", true},
                          {"import", QJsonObject{{"state", "done"}}},
                          {"counts", QJsonObject{{"channels", 14}, {"movies", 12}, {"series", 3}}}};

// The shown items of that name under `root`, in the item tree's order.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible()) {
            continue;
        }
        if (child->objectName() == name) {
            found.append(child);
        }
        found.append(itemsNamed(child, name));
    }
    return found;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void welcomeToSavedProfile();
    void homeToChannelAndBack();
    void rightToLeftArrows();
    void movieSheetToPlayer();
    void searchToResult();
    void guideProgrammeToWatch();
    void settingsStyleSheet();
    void keysSheetAndSearchKeys();

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(m_client.window(), Qt::Key(key), modifiers);
    }
    QQuickItem* focused() const { return m_client.window()->activeFocusItem(); }
    QString focusedName() const { return nearestName(focused()); }
    // Presses Tab (or Shift+Tab) until the focus is on an item of that name or inside one;
    // false when it never gets there.
    bool tabTo(const QString& name, bool back = false, int most = 40);
    bool focusIn(const QString& name) const;
    // The focus ring of what has the focus is drawn.
    bool ringShown() const;
    bool waitForPage(const QString& location) { return m_client.waitForPage(location); }
    // The popup (sheet or dialog) of that name while it is shown, and whether it has opened.
    QObject* sheet(const QString& name) const;
    bool sheetOpen(const QString& name) const {
        QObject* found = sheet(name);
        return found && found->property("opened").toBool();
    }
    // The guide's programme the keyboard is on (its ringed cell's start), empty for none.
    QString keyedProgramme() const;
    bool at(const QString& location) const { return m_client.router()->location() == location; }
    void goHome();
    void homeTab(int tab);
    void shoot(const QString& name) { m_client.shoot(name); }

    QTemporaryDir m_dir;
    FakeService m_fake;
    QJsonArray m_profiles;
    UiClient m_client;
};

void TestKeyboard::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    scriptStartUp(m_fake);
    m_fake.on("GET", "/profiles", [this](const RecordedRequest&) { return FakeResponse::ok(m_profiles); });
    m_fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    m_fake.on("POST", "/profiles", [this](const RecordedRequest& r) {
        QJsonObject created = profile;
        created.insert("name", r.json().toObject().value("name"));
        m_profiles = QJsonArray{created};
        return FakeResponse::ok(created);
    });
    const QByteArray full = "/profiles/full";
    m_fake.on("GET", full + "/channels", FakeResponse::ok(records("name", 14, "Channel")));
    m_fake.on("GET", full + "/movies", FakeResponse::ok(records("title", 12, "Movie")));
    m_fake.on("GET", full + "/series", FakeResponse::ok(records("title", 3, "Series")));
    m_fake.on("GET", full + "/categories",
              FakeResponse::ok(QJsonArray{QJsonObject{{"id", 1}, {"name", "Documentaries"}, {"count", 12}},
                                          QJsonObject{{"id", 2}, {"name", "News"}, {"count", 2}}}));
    auto programme = [](const QString& ref, qint64 start) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
        return QJsonObject{{"title", QStringLiteral("Programme on %1").arg(ref)},
                           {"description", "What it is about."},
                           {"start", at.toString(Qt::ISODate)},
                           {"end", at.addSecs(1800).toString(Qt::ISODate)}};
    };
    m_fake.on("GET", full + "/epg/now-next", [programme](const RecordedRequest& r) {
        const qint64 slot = QDateTime::currentSecsSinceEpoch() / 1800 * 1800;
        QJsonArray data;
        for (const QString& ref : r.queryList("channels")) {
            data.append(QJsonObject{
                {"channel", ref}, {"now", programme(ref, slot)}, {"next", programme(ref, slot + 1800)}});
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
                programmes.append(programme(ref, t));
            }
            data.append(QJsonObject{{"channel", ref}, {"programmes", programmes}});
        }
        return FakeResponse::ok(data);
    });
    m_fake.setFallback([](const RecordedRequest&) { return FakeResponse::ok(QJsonArray{}); });

    UiClient::Open how;
    how.location = QStringLiteral("/");
    QVERIFY(m_client.open(m_dir, m_fake, how));
    // Keys go to the window that has the keyboard.
    m_client.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_client.window()));
}

void TestKeyboard::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

bool TestKeyboard::focusIn(const QString& name) const {
    for (QQuickItem* item = focused(); item; item = item->parentItem()) {
        if (item->objectName() == name) {
            return true;
        }
    }
    return false;
}

bool TestKeyboard::tabTo(const QString& name, bool back, int most) {
    for (int i = 0; i < most; ++i) {
        if (focusIn(name)) {
            return true;
        }
        QTest::keyClick(m_client.window(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return focusIn(name);
}

bool TestKeyboard::ringShown() const {
    QQuickItem* item = focused();
    qDebug() << "ring?" << item << KeyboardNavigation::instance()->navigating();
    if (item)
        for (QQuickItem* r : item->findChildren<QQuickItem*>())
            if (r->objectName() == "focusRing")
                qDebug() << "  ring" << r << r->isVisible() << r->parentItem();
    if (!item || !KeyboardNavigation::instance()->navigating()) {
        return false;
    }
    // The ring is drawn by the focused control itself, in its background or over its content.
    const std::function<bool(QQuickItem*)> shownIn = [&](QQuickItem* under) {
        const QList<QQuickItem*> children = under->childItems();
        for (QQuickItem* child : children) {
            if (child->objectName() == QLatin1String("focusRing") && child->isVisible() &&
                child->width() > 0) {
                return true;
            }
            if (shownIn(child)) {
                return true;
            }
        }
        return false;
    };
    return shownIn(item);
}

QObject* TestKeyboard::sheet(const QString& name) const {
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

QString TestKeyboard::keyedProgramme() const {
    QQuickItem* row = focused();
    const QList<QQuickItem*> cells = row ? itemsNamed(row, "programmeCell") : QList<QQuickItem*>();
    for (QQuickItem* cell : cells) {
        for (QQuickItem* child : cell->childItems()) {
            if (child->objectName() == QLatin1String("focusRing") && child->isVisible()) {
                return cell->property("modelData").toMap().value("start").toString();
            }
        }
    }
    return {};
}

void TestKeyboard::goHome() {
    if (!at("/home")) {
        m_client.router()->go("/home");
    }
    QVERIFY(waitForPage("/home"));
}

void TestKeyboard::welcomeToSavedProfile() {
    QVERIFY(waitForPage("/welcome"));
    QVERIFY(m_client.driver()->waitFor("tileM3u"));
    QVERIFY(m_client.driver()->waitForStill());
    // The page lands on its first tile, with no ring before a key moved the focus; Tab goes on
    // to the M3U one, which shows it.
    QVERIFY2(spinUntil([&] { return focusedName().startsWith("tile"); }), qPrintable(focusedName()));
    QVERIFY(!ringShown());
    press(Qt::Key_Tab);
    QVERIFY2(tabTo("tileM3u"), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    shoot("keyboard-welcome");
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/profiles/add"));
    QVERIFY(m_client.driver()->waitFor("m3uField"));
    QVERIFY2(tabTo("nameField"), qPrintable(focusedName()));
    m_client.driver()->type("Family list");
    QVERIFY2(tabTo("m3uField"), qPrintable(focusedName()));
    m_client.driver()->type("http://lists.example/family.m3u");
    QVERIFY2(tabTo("saveButton"), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/home"));
    QCOMPARE(m_fake.count("POST", "/profiles"), 1);
}

void TestKeyboard::homeToChannelAndBack() {
    goHome();
    QVERIFY(m_client.driver()->waitFor("channelCard"));
    // Opening home puts the focus in the tab, not on the rail.
    QVERIFY(spinUntil([&] { return focusIn("tab_home"); }));
    // Up the rail to live TV, by Tab and the arrows.
    QVERIFY2(tabTo("railTab0", true), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    press(Qt::Key_Down);
    QTRY_VERIFY(focusIn("railTab1"));
    QTRY_VERIFY(ringShown());
    press(Qt::Key_Space);
    QVERIFY(m_client.driver()->waitFor("tab_live_tv"));
    QVERIFY(m_client.driver()->waitFor("channelTile"));
    // Into the grid: a tile has the focus and its ring; the arrows go from tile to tile.
    QVERIFY2(tabTo("channelArea"), qPrintable(focusedName()));
    // The grid hands the focus on to its current tile.
    QTRY_VERIFY(focusIn("channelTile"));
    QTRY_VERIFY(ringShown());
    QTRY_COMPARE(focused()->property("name").toString(), QStringLiteral("Channel 0"));
    press(Qt::Key_Right);
    QTRY_COMPARE(focused()->property("name").toString(), QStringLiteral("Channel 1"));
    // The heart takes no focus of its own (Tab leaves the grid); F is its key.
    QVERIFY(!focused()->property("favorite").toBool());
    press(Qt::Key_F);
    QVERIFY(spinUntil([&] { return focused()->property("favorite").toBool(); }));
    shoot("keyboard-live-tv");
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/player"));
    // F1 lists the player's own keys first, from its key map; Escape closes the list only.
    press(Qt::Key_F1);
    QVERIFY(spinUntil([&] { return sheetOpen("keysSheet"); }));
    QVERIFY(m_client.driver()->waitForStill());
    const QList<QQuickItem*> keys = itemsNamed(m_client.window()->contentItem(), "keyRowKeys");
    QVERIFY(!keys.isEmpty());
    QCOMPARE(keys.first()->property("text").toString(), QStringLiteral("Space"));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !sheet("keysSheet"); }));
    QVERIFY(at("/player"));
    // Escape leaves the player, back on the same tile.
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/home"); }));
    QVERIFY(waitForPage("/home"));
    QVERIFY(spinUntil([&] { return focused() && focused()->property("name").toString() == "Channel 1"; }));

    // (Its picture, once the way back has been checked: pictures change languages and sizes.)
    if (qEnvironmentVariableIsSet("SOLVANE_SHOT_DIR")) {
        press(Qt::Key_Return);
        QVERIFY(waitForPage("/player"));
        press(Qt::Key_F1);
        QVERIFY(spinUntil([&] { return sheetOpen("keysSheet"); }));
        shoot("keyboard-player-keys");
        press(Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return !sheet("keysSheet"); }));
        press(Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return at("/home"); }));
    }
}

// Leaves the player and whatever page it was opened from, back to home's tab `tab`.
void TestKeyboard::homeTab(int tab) {
    goHome();
    auto* rail = m_client.driver()->waitFor(QStringLiteral("railTab%1").arg(tab));
    QVERIFY(rail);
    QVERIFY(m_client.driver()->click(rail));
    QVERIFY(m_client.driver()->waitForStill());
}

void TestKeyboard::rightToLeftArrows() {
    homeTab(1);
    QVERIFY(m_client.driver()->waitFor("channelTile"));
    m_client.container()->localeProvider()->setValue(QStringLiteral("ar"));
    QVERIFY(spinUntil([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
    QVERIFY(m_client.driver()->waitForStill());
    QVERIFY2(tabTo("channelArea"), qPrintable(focusedName()));
    // The grid hands the focus on to its current tile.
    QTRY_VERIFY(focusIn("channelTile"));
    // The right arrow goes back in reading order, to the first channel.
    for (int i = focused()->property("index").toInt(); i > 0; --i) {
        press(Qt::Key_Right);
        QTRY_COMPARE(focused()->property("index").toInt(), i - 1);
    }
    // The next channel lies to the left, and is what the left arrow reaches.
    const qreal firstX = focused()->mapToScene(QPointF()).x();
    press(Qt::Key_Left);
    QTRY_COMPARE(focused()->property("index").toInt(), 1);
    QVERIFY(focused()->mapToScene(QPointF()).x() < firstX);
    // Pictures end in English: Arabic again after them.
    shoot("keyboard-live-tv-rtl");
    m_client.container()->localeProvider()->setValue(QStringLiteral("ar"));
    QVERIFY(spinUntil([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));

    // In a row of controls too: the bottom bar of a narrow window goes right to left.
    m_client.window()->setMinimumSize(QSize(1, 1));
    m_client.window()->resize(700, 600);
    QVERIFY(m_client.driver()->waitFor("bottomBar"));
    QVERIFY2(tabTo("barTab1"), qPrintable(focusedName()));
    const qreal liveX = focused()->mapToScene(QPointF()).x();
    press(Qt::Key_Left);
    QTRY_VERIFY2(focusIn("barTab2"), qPrintable(focusedName()));
    QVERIFY(focused()->mapToScene(QPointF()).x() < liveX);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QTRY_VERIFY2(focusIn("barTab0"), qPrintable(focusedName()));
    m_client.window()->resize(1280, 800);
    QVERIFY(m_client.driver()->waitFor("navigationRail"));
    m_client.container()->localeProvider()->setValue(QStringLiteral("en"));
    QVERIFY(spinUntil([] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }));
}

void TestKeyboard::movieSheetToPlayer() {
    homeTab(2);
    QVERIFY(m_client.driver()->waitFor("movieCard"));
    QVERIFY2(tabTo("movieGrid"), qPrintable(focusedName()));
    QTRY_VERIFY(focusIn("movieCard"));
    QTRY_VERIFY(ringShown());
    const QString first = focused()->property("title").toString();
    press(Qt::Key_Down);
    QTRY_VERIFY(focused()->property("title").toString() != first);
    const QString title = focused()->property("title").toString();
    press(Qt::Key_Return);
    QVERIFY(spinUntil([&] { return sheetOpen("movieSheet"); }));
    // The sheet takes the focus; Escape closes it and gives the focus back to the card.
    QVERIFY(spinUntil([&] { return focusIn("movieSheet") || focusIn("sheetBody"); }));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !sheet("movieSheet"); }));
    QVERIFY(spinUntil([&] { return focused() && focused()->property("title").toString() == title; }));
    QVERIFY(at("/home"));
    press(Qt::Key_Space);
    QVERIFY(spinUntil([&] { return sheetOpen("movieSheet"); }));
    QVERIFY2(tabTo("sheetPlayButton"), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    shoot("keyboard-movie-sheet");
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/player"));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/home"); }));
}

void TestKeyboard::searchToResult() {
    homeTab(0);
    QVERIFY2(tabTo("railSearch", true), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/search"));
    // The page opens on its field.
    QVERIFY(spinUntil([&] { return focusIn("globalSearchField"); }));
    m_client.driver()->type("Movie");
    QVERIFY(m_client.driver()->waitFor("movieResult"));
    QVERIFY(m_client.driver()->waitForStill());
    QVERIFY2(tabTo("movieResult"), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    shoot("keyboard-search");
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/player"));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/search"); }));
    QVERIFY(spinUntil([&] { return focusIn("movieResult"); }));
    // Alt+Left goes back too.
    press(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(spinUntil([&] { return at("/home"); }));
}

void TestKeyboard::guideProgrammeToWatch() {
    homeTab(1);
    QVERIFY2(tabTo("guideButton"), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/guide"));
    QVERIFY(m_client.driver()->waitFor("programmeCell"));
    // The guide opens on its rows, the first channel's programme on now.
    QVERIFY(spinUntil([&] { return focusIn("guideRow"); }));
    press(Qt::Key_Down);
    QTRY_COMPARE(focused()->property("index").toInt(), 1);
    // Right goes on to the next programme; only the one on now can be watched, so back to it.
    const QString now = keyedProgramme();
    press(Qt::Key_Right);
    QTRY_VERIFY(keyedProgramme() != now);
    shoot("keyboard-guide");
    press(Qt::Key_Left);
    QTRY_COMPARE(keyedProgramme(), now);
    press(Qt::Key_Return);
    QVERIFY(spinUntil([&] { return sheetOpen("programmeSheet"); }));
    QVERIFY(m_client.driver()->textOf("programmeTitle").contains(QLatin1String("Channel-1")));
    QVERIFY2(tabTo("watchButton"), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/player"));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/guide"); }));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/home"); }));
}

void TestKeyboard::settingsStyleSheet() {
    homeTab(0);
    QVERIFY2(tabTo("railSettings"), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QVERIFY(waitForPage("/settings"));
    // The page lands on its first row, not on the header's back button.
    QVERIFY2(spinUntil([&] { return focusIn("rowProfiles"); }), qPrintable(focusedName()));
    QVERIFY2(tabTo("rowStyle"), qPrintable(focusedName()));
    QTRY_VERIFY(ringShown());
    press(Qt::Key_Return);
    QVERIFY(spinUntil([&] { return sheetOpen("stylePicker"); }));
    QVERIFY(spinUntil([&] { return focusIn("stylePicker") || focusIn("sheetBody"); }));
    const QString before = focusedName();
    press(Qt::Key_Down);
    QTRY_VERIFY(focusedName() != before);
    QTRY_VERIFY(ringShown());
    shoot("keyboard-style-sheet");
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !sheet("stylePicker"); }));
    QVERIFY(spinUntil([&] { return focusIn("rowStyle"); }));
    QVERIFY(at("/settings"));
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return at("/home"); }));
}

void TestKeyboard::keysSheetAndSearchKeys() {
    homeTab(1);
    QVERIFY(m_client.driver()->waitFor("channelTile"));
    QVERIFY2(tabTo("channelArea"), qPrintable(focusedName()));
    // The grid hands the focus on to its current tile.
    QTRY_VERIFY(focusIn("channelTile"));
    press(Qt::Key_F1);
    QVERIFY(spinUntil([&] { return sheetOpen("keysSheet"); }));
    // The screen's own keys first, then those of every screen, search among them here.
    QVERIFY(m_client.driver()->waitForStill());
    QStringList actions;
    for (QQuickItem* text : itemsNamed(m_client.window()->contentItem(), "keyRowAction")) {
        actions.append(text->property("text").toString());
    }
    QVERIFY2(actions.size() > 8, qPrintable(actions.join(" | ")));
    QCOMPARE(actions.first(), QStringLiteral("Move through the categories and the channels"));
    QVERIFY(actions.contains(QStringLiteral("Search")));
    QVERIFY(actions.contains(QStringLiteral("Quit")));
    shoot("keyboard-keys-sheet");
    press(Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !sheet("keysSheet"); }));
    QVERIFY(spinUntil([&] { return focusIn("channelArea"); }));
    // "?" opens it too; Enter closes it.
    QTest::keyClick(m_client.window(), '?');
    QVERIFY(spinUntil([&] { return sheetOpen("keysSheet"); }));
    press(Qt::Key_Return);
    QVERIFY(spinUntil([&] { return !sheet("keysSheet"); }));

    // Ctrl+F and "/" go to the tab's search field; "/" typed there is text.
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(spinUntil([&] { return focusIn("searchField"); }));
    QTest::keyClick(m_client.window(), '/');
    QTRY_COMPARE(focused()->property("text").toString(), QStringLiteral("/"));
    press(Qt::Key_Backspace);
    QVERIFY2(tabTo("channelArea"), qPrintable(focusedName()));
    // The grid hands the focus on to its current tile.
    QTRY_VERIFY(focusIn("channelTile"));
    QTest::keyClick(m_client.window(), '/');
    QVERIFY(spinUntil([&] { return focusIn("searchField"); }));
    QTRY_COMPARE(focused()->property("text").toString(), QString());
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestKeyboard>(argc, argv);
}

#include "tst_keyboard.moc"
