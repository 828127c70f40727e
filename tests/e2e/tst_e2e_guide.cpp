// The programme guide against a real solvane-server: a playlist whose header names an XMLTV
// guide (times an hour east of UTC) is imported with its guide -> live TV shows now and next
// on the tiles -> "Guide" opens the grid with the programmes and the now line -> a programme
// on now opens its sheet -> "Watch" plays its channel, a frame is rendered, the overlay shows
// what is on -> Page Down plays the next channel with its own programme -> L opens the side
// list of the channels with theirs, Down and Enter play the third; the Channels button and a
// click on a row play the first again -> Escape back.

#include "E2eKit.h"
#include "features/player/PlayerController.h"
#include "lib/services/ContentRepository.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

namespace {

struct GuideChannel {
    QString guideId;
    QString name;
    QString before; // ended ten minutes ago
    QString now;    // started ten minutes ago
    QString next;   // starts in twenty minutes
};

const QList<GuideChannel> guideChannels = {
    {"news.loop", "Harbour News", "Early Edition", "Morning Bulletin", "Weather & Travel"},
    {"sport.loop", "Summit Sport", "Cycling Classics", "Cup Highlights", "Tennis Tonight"},
    {"kids.loop", "Meadow Kids", "Puppet Parade", "Story Harbour", "Little Chefs"},
};

// XMLTV's time, written an hour east of UTC as many guides are.
QString xmltvTime(const QDateTime& utc) {
    return utc.toOffsetFromUtc(3600).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0100");
}

// What the client shows of a time: the hour and minute where the test runs.
QString clock(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("HH:mm"));
}

void writeLogo(const QString& path, int hue, const QString& initial) {
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 160, 210));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, initial);
    painter.end();
    image.save(path);
}

const GuideChannel* channelNamed(const QString& name) {
    for (const GuideChannel& c : guideChannels) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

class EndToEndGuide : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!media::ffmpegAvailable()) {
            QSKIP("ffmpeg is not installed");
        }
        const QString root = m_dir.filePath("media");
        QVERIFY(QDir().mkpath(root));
        m_media = std::make_unique<TestMediaServer>(root, std::chrono::minutes(5));
        QVERIFY(m_media->start());

        // Whole minutes, so the times shown are exactly those written.
        const QDateTime minute = QDateTime::currentDateTimeUtc();
        const QDateTime base =
            QDateTime(minute.date(), QTime(minute.time().hour(), minute.time().minute()), Qt::UTC);
        m_nowStart = base.addSecs(-10 * 60);
        m_nowEnd = base.addSecs(20 * 60);

        QFile guide(root + "/guide.xml");
        QVERIFY(guide.open(QIODevice::WriteOnly));
        QXmlStreamWriter xml(&guide);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement("tv");
        for (const GuideChannel& c : guideChannels) {
            xml.writeStartElement("channel");
            xml.writeAttribute("id", c.guideId);
            xml.writeTextElement("display-name", c.name);
            xml.writeEndElement();
        }
        for (const GuideChannel& c : guideChannels) {
            const QList<std::tuple<QString, QDateTime, QDateTime>> programmes = {
                {c.before, m_nowStart.addSecs(-60 * 60), m_nowStart},
                {c.now, m_nowStart, m_nowEnd},
                {c.next, m_nowEnd, m_nowEnd.addSecs(60 * 60)},
                {c.name + " Late", m_nowEnd.addSecs(60 * 60), m_nowEnd.addSecs(3 * 60 * 60)},
            };
            for (const auto& [title, start, stop] : programmes) {
                xml.writeStartElement("programme");
                xml.writeAttribute("start", xmltvTime(start));
                xml.writeAttribute("stop", xmltvTime(stop));
                xml.writeAttribute("channel", c.guideId);
                xml.writeTextElement("title", title);
                xml.writeTextElement("desc", QStringLiteral("%1 on %2.").arg(title, c.name));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        guide.close();

        QFile playlist(root + "/guide.m3u");
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write(QStringLiteral("#EXTM3U x-tvg-url=\"%1\"\n").arg(m_media->url("guide.xml")).toUtf8());
        for (int i = 0; i < guideChannels.size(); ++i) {
            const GuideChannel& c = guideChannels[i];
            writeLogo(root + QStringLiteral("/logo%1.png").arg(i), 30 + i * 110, c.name.left(1));
            playlist.write(
                QStringLiteral("#EXTINF:-1 tvg-id=\"%1\" tvg-logo=\"%2\" group-title=\"Loopback\",%3\n%4\n")
                    .arg(c.guideId, m_media->url(QStringLiteral("logo%1.png").arg(i)), c.name,
                         m_media->url(QStringLiteral("live.ts?ch=%1").arg(i)))
                    .toUtf8());
        }
        playlist.close();

        // The playlist, its guide and streams are served by this test on loopback.
        QVERIFY2(m_server.start({m_dir.filePath("server"), true}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
        m_driver = m_client.driver();
        m_window = m_client.window();
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
        m_media.reset();
    }

    void tilesGuideAndPlayer() {
        // Through the service directly: the add-profile form has its own end-to-end test.
        const IptvProfileModel created = m_client.createM3uProfile("Guide", m_media->url("guide.m3u"));
        QVERIFY2(m_client.waitForImport(
                     [&](const IptvProfileModel& p) { return p.channelCount == int(guideChannels.size()); }),
                 "the playlist was not imported");
        // The guide comes in right after the channels: on once the service answers with it.
        QVERIFY2(waitForGuide(created.uuid), "the guide was not imported");

        QVERIFY(m_client.openHome(created.uuid));

        // Live TV: each tile shows its channel's programme now and what follows.
        QVERIFY(m_driver->click("railTab1"));
        QVERIFY2(spinUntil([&] { return tileShowing(0) != nullptr; }, 20000), "no tile shows a programme");
        {
            QQuickItem* first = tileShowing(0);
            const GuideChannel* channel = channelNamed(first->property("name").toString());
            QVERIFY2(channel, qPrintable(first->property("name").toString()));
            QCOMPARE(textIn(first, "nowTitle"), channel->now);
            QCOMPARE(textIn(first, "nextTitle"), "Next: " + channel->next);
        }
        QVERIFY(spinUntil([&] {
            return std::all_of(guideChannels.cbegin(), guideChannels.cend(),
                               [&](const GuideChannel& c) { return tileNowTitle(c.name) == c.now; });
        }));
        shoot("guide-live-tv");

        // The grid: a row of programmes per channel, and now across them.
        QVERIFY(m_driver->click("guideButton"));
        QVERIFY(m_client.at("/guide"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->waitFor("nowLine"));
        QVERIFY2(spinUntil([&] { return rowsWithNowCell() == int(guideChannels.size()); }, 20000),
                 "the grid does not show every channel's programme");
        shoot("guide-grid");

        // The programme on now of the first row: its sheet, with the times the guide gave.
        QString watched;
        // A cell the grid rebuilds while the click waits for it to be still is gone: click the
        // cell that took its place.
        bool clicked = false;
        for (int attempt = 0; attempt < 3 && !clicked; ++attempt) {
            QQuickItem* cell = nowCellOfRow(0);
            QVERIFY(cell);
            const GuideChannel* channel = channelNamed(rowOf(cell)->property("name").toString());
            QVERIFY(channel);
            watched = channel->name;
            QCOMPARE(cell->property("modelData").toMap().value("title").toString(), channel->now);
            clicked = m_driver->click(cell);
        }
        QVERIFY(clicked);
        QVERIFY(m_driver->waitFor("programmeSheet"));
        QCOMPARE(m_driver->textOf("programmeTitle"), channelNamed(watched)->now);
        QCOMPARE(m_driver->textOf("programmeTime"),
                 watched + " \u00B7 " + clock(m_nowStart) + " \u2013 " + clock(m_nowEnd));
        shoot("guide-programme-sheet");

        // Watch: the player on that channel, the first in the grid's list.
        QVERIFY(m_driver->click("watchButton"));
        QVERIFY(m_client.at("/player"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY2(spinUntil([&] { return framesPresented() > 0; }, 30000), "no frame was rendered");
        QCOMPARE(player()->heading(), "1 \u00B7 " + watched);
        const QString firstRef = player()->channelRef();
        QCOMPARE(firstRef, m_refs.value(watched));
        QVERIFY2(overlayShows("playerNowTitle", channelNamed(watched)->now), qPrintable(overlayText()));
        QCOMPARE(player()->nowTimeText(), clock(m_nowStart) + " \u2013 " + clock(m_nowEnd));
        QCOMPARE(player()->nextTitle(), channelNamed(watched)->next);
        shootPlayer("guide-player");

        // Page Down: the next channel of the grid's list, in place, with its own programme.
        const int requests = m_media->requests();
        QVERIFY(spinUntil(
            [&] { return !m_driver->find("programmeTitle") && !m_driver->find("programmeSheet"); }));
        QVERIFY(m_driver->waitForStillStack());
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QVERIFY(spinUntil([&] { return player() && player()->channelRef() != firstRef; }));
        const QString heading = player()->heading();
        QVERIFY2(heading.startsWith("2 \u00B7 "), qPrintable(heading));
        const GuideChannel* second = channelNamed(heading.section(" \u00B7 ", 1));
        QVERIFY2(second, qPrintable(heading));
        QCOMPARE(player()->channelRef(), m_refs.value(second->name));
        // A frame of the new stream: the old one stops as the new one is asked for.
        QVERIFY2(spinUntil([&] { return m_media->requests() > requests; }, 20000),
                 "the next stream was not asked for");
        QVERIFY(spinUntil([&] { return player()->isStarted() && !player()->isBuffering(); }, 30000));
        const int frames = framesPresented();
        QVERIFY2(spinUntil([&] { return framesPresented() > frames; }, 30000),
                 "no frame of the next channel");
        QVERIFY(!player()->hasError());
        QVERIFY2(overlayShows("playerNowTitle", second->now), qPrintable(overlayText()));
        QVERIFY(overlayShows("playerNextTitle", "Next: " + second->next));
        QCOMPARE(m_driver->textOf("playerHeading"), heading);
        shootPlayer("guide-player-next");

        // L: the side list of the grid's channels, each with its programme now and next, the
        // one playing marked; Down and Enter play the one after it without leaving the player.
        QTest::keyClick(m_window, Qt::Key_L);
        QVERIFY(player()->isChannelListOpen());
        QVERIFY(m_driver->waitFor("channelSideList"));
        QVERIFY2(spinUntil([&] { return listShowsEveryProgramme(); }, 20000), qPrintable(listText()));
        QCOMPARE(m_client.shown("channelListPlaying").size(), 1);
        QVERIFY(!m_driver->find("overlay")); // the controls make room for the list
        shootPlayer("guide-player-list");
        const int beforeList = m_media->requests();
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(spinUntil([&] { return player()->heading().startsWith("3 \u00B7 "); }));
        QVERIFY(!player()->isChannelListOpen());
        QVERIFY(spinUntil([&] { return !m_driver->find("channelSideList"); }));
        const GuideChannel* third = channelNamed(player()->heading().section(" \u00B7 ", 1));
        QVERIFY2(third, qPrintable(player()->heading()));
        QVERIFY2(spinUntil([&] { return m_media->requests() > beforeList; }, 20000),
                 "the channel chosen in the list was not asked for");
        QVERIFY2(overlayShows("playerNowTitle", third->now), qPrintable(overlayText()));
        QVERIFY(player()->nowProgress() > 0 && player()->nowProgress() < 1);

        // By mouse: the overlay's Channels button, then a click on the first row.
        QVERIFY(overlayShows("playerHeading", player()->heading()));
        QVERIFY(m_driver->click("channelListButton"));
        QVERIFY(m_driver->waitFor("channelSideList"));
        QQuickItem* first = nullptr;
        QVERIFY(spinUntil([&] {
            const QList<QQuickItem*> rows = m_client.shown("channelListRow");
            first = rows.isEmpty() ? nullptr : rows.first();
            return first && textIn(first, "channelListNumber") == "1";
        }));
        QVERIFY(m_driver->click(first));
        QVERIFY(spinUntil([&] { return player()->heading().startsWith("1 \u00B7 "); }));
        QVERIFY(spinUntil([&] { return !m_driver->find("channelSideList"); }));
        QCOMPARE(player()->channelRef(), firstRef);

        // A sheet still sliding away would take Escape for itself.
        QVERIFY(spinUntil(
            [&] { return !m_driver->find("programmeTitle") && !m_driver->find("programmeSheet"); }));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(!player()->isFullScreen());        // the player opens inside the window
        QTest::keyClick(m_window, Qt::Key_Escape); // so the first Escape leaves it
        QVERIFY(m_client.at("/guide"));
        QVERIFY(m_driver->waitForStillStack());
        QVERIFY(m_driver->waitFor("programmeCell"));
    }

private:
    // Polls the service until every channel has its programme now; records their references.
    bool waitForGuide(const QString& uuid) {
        ContentRepository* content = m_client.container()->contentRepositoryProvider();
        return spinUntil(
            [&] {
                try {
                    const QList<ChannelModel> channels = await(content->channels(uuid, 1)).items;
                    QStringList refs;
                    for (const ChannelModel& c : channels) {
                        m_refs.insert(c.name, c.externalId);
                        refs.append(c.externalId);
                    }
                    const QList<NowNextModel> answer = await(content->nowNext(uuid, refs));
                    return answer.size() == guideChannels.size() &&
                           std::all_of(answer.cbegin(), answer.cend(), [&](const NowNextModel& e) {
                               const GuideChannel* c = channelNamed(m_refs.key(e.channel));
                               return c && e.now && e.now->title == c->now && e.now->start == m_nowStart &&
                                      e.now->end == m_nowEnd && e.next && e.next->title == c->next;
                           });
                } catch (...) {
                    return false;
                }
            },
            30000);
    }

    // The visible text of the item named `name` inside `root`.
    static QString textIn(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> found;
        e2e::collectShown(root, name, found);
        return found.isEmpty() ? QStringLiteral("<%1 not shown>").arg(name)
                               : found.first()->property("text").toString();
    }

    // The tile of list row `index` once it shows a programme now.
    QQuickItem* tileShowing(int index) const {
        for (QQuickItem* tile : m_client.shown("channelTile")) {
            if (tile->property("index").toInt() == index && tile->property("hasNow").toBool()) {
                return tile;
            }
        }
        return nullptr;
    }

    QString tileNowTitle(const QString& channel) const {
        for (QQuickItem* tile : m_client.shown("channelTile")) {
            if (tile->property("name").toString() == channel) {
                return textIn(tile, "nowTitle");
            }
        }
        return {};
    }

    static QQuickItem* rowOf(QQuickItem* cell) {
        QQuickItem* item = cell;
        while (item && item->objectName() != QLatin1String("guideRow")) {
            item = item->parentItem();
        }
        return item;
    }

    QQuickItem* nowCellOfRow(int index) const {
        for (QQuickItem* cell : m_client.shown("programmeCell")) {
            QQuickItem* row = rowOf(cell);
            if (row && row->property("index").toInt() == index && cell->property("isNow").toBool()) {
                return cell;
            }
        }
        return nullptr;
    }

    int rowsWithNowCell() const {
        QSet<QString> rows;
        for (QQuickItem* cell : m_client.shown("programmeCell")) {
            QQuickItem* row = rowOf(cell);
            const GuideChannel* channel = row ? channelNamed(row->property("name").toString()) : nullptr;
            if (channel && cell->property("isNow").toBool() &&
                cell->property("modelData").toMap().value("title").toString() == channel->now) {
                rows.insert(channel->name);
            }
        }
        return int(rows.size());
    }

    // The player page's controller, looked up afresh each time.
    PlayerController* player() const {
        auto* stack = m_window->findChild<QQuickItem*>("pageStack");
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->findChild<PlayerController*>() : nullptr;
    }

    int framesPresented() const {
        QQuickItem* video = m_driver->find("video");
        return video ? video->property("framesPresented").toInt() : 0;
    }

    // Whether the overlay shows `text` in the item `name`; a move of the mouse brings the
    // controls back each time they have hidden, as it would for a person looking.
    bool overlayShows(const QString& name, const QString& text) {
        int step = 0;
        return spinUntil(
            [&] {
                if (!m_driver->find("overlay")) {
                    QTest::mouseMove(
                        m_window, QPoint(m_window->width() / 3 + (++step % 2) * 8, m_window->height() / 3));
                    return false;
                }
                QQuickItem* item = m_driver->find(name);
                return item && item->property("text").toString() == text;
            },
            20000);
    }

    // Whether the side list shows every channel with its programme now and next.
    bool listShowsEveryProgramme() const {
        const QList<QQuickItem*> rows = m_client.shown("channelListRow");
        if (rows.size() != guideChannels.size()) {
            return false;
        }
        return std::all_of(rows.cbegin(), rows.cend(), [](QQuickItem* row) {
            const GuideChannel* c = channelNamed(textIn(row, "channelListName"));
            return c && textIn(row, "channelListNow") == c->now &&
                   textIn(row, "channelListNext") == "Next: " + c->next;
        });
    }

    QString listText() const {
        QStringList rows;
        for (QQuickItem* row : m_client.shown("channelListRow")) {
            rows << textIn(row, "channelListNumber") + " " + textIn(row, "channelListName") + " / " +
                        textIn(row, "channelListNow") + " / " + textIn(row, "channelListNext");
        }
        return rows.join(" | ");
    }

    QString overlayText() const {
        PlayerController* p = player();
        return p ? QStringLiteral("shown: %1 | %2 (%3) | %4")
                       .arg(p->heading(), p->nowTitle(), p->nowTimeText(), p->nextTitle())
                 : QStringLiteral("no player");
    }

    void shoot(const QString& name) { m_client.shoot(name); }

    // The player's controls hide after a few seconds: they are brought back for each shot.
    void shootPlayer(const QString& name) {
        m_driver->shootVariants(name, [this](const QString& style, const QString& language) {
            m_client.container()->themeControllerProvider()->chooseTheme(style);
            m_client.container()->localeProvider()->setValue(language);
            if (PlayerController* p = player()) {
                p->showControls();
            }
        });
    }

    QTemporaryDir m_dir;
    QDateTime m_nowStart;
    QDateTime m_nowEnd;
    QHash<QString, QString> m_refs; // channel name -> external id
    std::unique_ptr<TestMediaServer> m_media;
    e2e::Server m_server;
    e2e::Client m_client;
    QQuickWindow* m_window = nullptr;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndGuide>(argc, argv);
}

#include "tst_e2e_guide.moc"
