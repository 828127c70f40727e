// The player's tracks in the real window, on real libmpv: a file with two audio and two
// subtitle tracks lists them by name with the one playing marked, a choice plays at once, a
// subtitle file loads and shows, the delay, size and place of the subtitles reach the player;
// played again from the recent files, the file offers to resume where it stopped and plays
// the audio track chosen before.

#include "FakeService.h"
#include "TestHelpers.h"
#include "UiClient.h"
#include "WindowDriver.h"
#include "WindowTestMain.h"

#include "features/local_media/RecentLocalMedia.h"
#include "features/player/PlayerController.h"
#include "lib/player/LibmpvPlayerEngine.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <mpv/client.h>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class TestPlayerTracks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tracksNamedAndMarked();
    void resumesFromRecents();

private:
    PlayerController* player() const {
        auto* stack = m_client.window()->findChild<QQuickItem*>("pageStack");
        auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return page ? page->findChild<PlayerController*>() : nullptr;
    }
    QString mpvProperty(const char* name) const {
        auto* engine = player() ? qobject_cast<LibmpvPlayerEngine*>(player()->engine()) : nullptr;
        if (!engine || !engine->mpvCore()) {
            return {};
        }
        char* value = mpv_get_property_string(engine->mpvCore()->handle(), name);
        const QString out = QString::fromUtf8(value);
        mpv_free(value);
        return out;
    }
    bool waitForPlayback() {
        return spinUntil([&] { return player() && player()->isStarted() && !player()->isBuffering(); },
                         30000) &&
               !player()->hasError();
    }
    // The rows of the open picker: each name, "*" before the one marked.
    QStringList rows() const {
        QStringList out;
        QQuickItem* sheet = m_client.driver()->find("trackPicker");
        if (!sheet) {
            return out;
        }
        // In the order they are drawn, top to bottom.
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("track_")) && item->isVisible()) {
                found << item;
            }
            for (QQuickItem* child : item->childItems()) {
                visit(child);
            }
        };
        visit(sheet);
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        for (QQuickItem* row : found) {
            out << (row->property("selected").toBool() ? QStringLiteral("*") : QString()) +
                       row->property("text").toString();
        }
        return out;
    }
    bool openFromRecents() {
        return m_client.driver()->waitFor("recentTile") && m_client.driver()->click("recentTile");
    }

    QTemporaryDir m_dir;
    QString m_film;
    QString m_subtitles;
    FakeService m_fake;
    UiClient m_client;
};

void TestPlayerTracks::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Three seconds, small: English AC-3 5.1 and Arabic AAC; Arabic SRT and untagged ASS.
    m_film = m_dir.filePath("film.mkv");
    QDir().mkpath(m_dir.filePath("sources"));
    const QString srt = m_dir.filePath("sources/ar.srt");
    QFile text(srt);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("1\n00:00:00,000 --> 00:00:03,000\nمرحبا\n");
    text.close();
    QVERIFY(QFile::copy(srt, m_dir.filePath("sources/plain.srt")));
    QProcess ffmpeg;
    // clang-format off
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y",
                            "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=3",
                            "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                            "-f", "lavfi", "-i", "sine=frequency=880:duration=3",
                            "-i", srt, "-i", m_dir.filePath("sources/plain.srt"),
                            "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map", "4:s",
                            "-c:v", "mpeg2video", "-c:a:0", "ac3", "-ac:a:0", "6", "-c:a:1", "aac", "-ac:a:1", "2",
                            "-c:s:0", "srt", "-c:s:1", "ass",
                            "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=ara",
                            "-metadata:s:s:0", "language=ara", "-metadata:s:s:1", "language=und",
                            m_film});
    // clang-format on
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    // A subtitle file of its own, away from the film (or mpv would load it by itself).
    m_subtitles = m_dir.filePath("sources/extra.srt");
    QVERIFY(QFile::copy(srt, m_subtitles));

    QVERIFY(m_fake.start(0, 5 * 60 * 1000));
    m_fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray()));
    m_fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    m_fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray()));
    UiClient::Open how;
    how.tweak = [](ContainerOptions& options) {
        options.timings.overlayHide = std::chrono::minutes(10); // the overlay stays to be read
        options.audioOutput = QStringLiteral("null"); // no sound card here: the audio track stays on
    };
    QVERIFY(m_client.open(m_dir, m_fake, how));
    QVERIFY(m_client.waitForPage("/home"));
}

void TestPlayerTracks::cleanupTestCase() {
    m_client.close();
    m_fake.stop();
}

void TestPlayerTracks::tracksNamedAndMarked() {
    RecentLocalMedia* recents = RecentLocalMedia::of(m_client.container());
    await(recents->whenLoaded());
    recents->add({m_film, QStringLiteral("film.mkv")});
    m_client.router()->push("/local");
    QVERIFY(m_client.waitForPage("/local"));
    QVERIFY(openFromRecents());
    QVERIFY(m_client.waitForPage("/player")); // nothing to resume yet: straight in
    QVERIFY(waitForPlayback());
    player()->playOrPause();
    QVERIFY(spinUntil([&] { return !player()->isPlaying(); }));

    QVERIFY(m_client.driver()->click("audioButton"));
    QVERIFY(spinUntil([&] { return rows().size() == 2; }));
    QCOMPARE(rows(), (QStringList{"*English · AC-3 5.1", "Arabic · AAC stereo"}));
    m_client.shoot("player-audio-tracks");
    QVERIFY(m_client.driver()->click("track_2"));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("trackPicker"); }));
    QVERIFY(spinUntil([&] { return mpvProperty("aid") == QLatin1String("2"); }));

    QVERIFY(m_client.driver()->click("subtitleButton"));
    QVERIFY(spinUntil([&] { return rows().size() == 3; }));
    QStringList subtitleRows = rows();
    QCOMPARE(subtitleRows.size(), 3);
    QCOMPARE(subtitleRows.count("Off") + subtitleRows.count("*Off"), 1);
    QCOMPARE(subtitleRows.mid(1).replaceInStrings("*", ""), (QStringList{"Arabic · SRT", "Track 2 · ASS"}));
    QCOMPARE(subtitleRows.filter("*").size(), 1); // the one shown, or Off
    QVERIFY(m_client.driver()->click("track_2"));
    QVERIFY(spinUntil([&] { return mpvProperty("sid") == QLatin1String("2"); }));
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("trackPicker"); }));

    // A file from the dialog (given here as the dialog would) joins the list and shows.
    QVERIFY(m_client.driver()->click("subtitleButton"));
    QVERIFY(m_client.driver()->waitFor("loadSubtitleFile"));
    QVERIFY(spinUntil([&] { return rows().size() == 3; }));
    QCOMPARE(rows().last(), QStringLiteral("*Track 2 · ASS"));
    player()->loadSubtitleFile(QUrl::fromLocalFile(m_subtitles));
    QVERIFY2(spinUntil([&] { return rows().size() == 4 && rows().last().startsWith("*"); }, 15000),
             qPrintable(rows().join(" | ")));
    QCOMPARE(rows().last(), QStringLiteral("*extra.srt · SRT"));
    QCOMPARE(mpvProperty("sid"), QStringLiteral("3"));
    QVERIFY(m_client.driver()->click("subtitleLater"));
    QVERIFY(m_client.driver()->click("subtitleLater"));
    QCOMPARE(m_client.driver()->textOf("subtitleDelayText"), QStringLiteral("+0.2 s"));
    QVERIFY(spinUntil([&] { return mpvProperty("sub-delay").toDouble() == 0.2; }));
    QVERIFY(m_client.driver()->click("subtitleLarger"));
    QCOMPARE(m_client.driver()->textOf("subtitleSizeText"), QStringLiteral("110%"));
    QVERIFY(spinUntil([&] { return qAbs(mpvProperty("sub-scale").toDouble() - 1.1) < 0.001; }));
    m_client.shoot("player-subtitle-sheet");
    QTest::keyClick(m_client.window(), Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !m_client.driver()->find("trackPicker"); }));

    // The subtitles sit above the controls while these show, at the bottom once they go.
    QVERIFY(player()->controlsVisible());
    QVERIFY(spinUntil([&] { return mpvProperty("sub-pos").toInt() < 95; }));
    const int raised = mpvProperty("sub-pos").toInt();
    QVERIFY2(raised > 60, qPrintable(QString::number(raised)));
    m_client.shoot("player-subtitles-above-controls");
    player()->toggleControls();
    QVERIFY(spinUntil([&] { return mpvProperty("sub-pos") == QLatin1String("100"); }));
    player()->toggleControls();

    // Left two seconds in: this device keeps where it stopped.
    player()->seekTo(2);
    QVERIFY(spinUntil([&] { return player()->position() == 2; }));
    QVERIFY(m_client.driver()->click("playerBack"));
    QVERIFY(m_client.waitForPage("/local"));
}

void TestPlayerTracks::resumesFromRecents() {
    QVERIFY(openFromRecents());
    QVERIFY(m_client.driver()->waitFor("confirmDialog"));
    QCOMPARE(m_client.driver()->textOf("dialogAccept"), QStringLiteral("Resume from 00:02"));
    QCOMPARE(m_client.driver()->textOf("dialogReject"), QStringLiteral("Start over"));
    m_client.shoot("local-resume-offer");
    QVERIFY(m_client.driver()->click("dialogAccept"));
    QVERIFY(m_client.waitForPage("/player"));
    QVERIFY(spinUntil([&] { return player() && player()->isStarted(); }, 30000));
    QVERIFY(player()->position() >= 2);
    // The audio chosen in this file plays again; the subtitle file added by hand is gone, so
    // mpv's own choice of subtitles stays.
    QVERIFY(spinUntil([&] { return mpvProperty("aid") == QLatin1String("2"); }));
    QVERIFY(m_client.driver()->click("playerBack"));
    QVERIFY(m_client.waitForPage("/local"));

    // Started over: from the beginning, and the offer comes again next time.
    QVERIFY(openFromRecents());
    QVERIFY(m_client.driver()->waitFor("confirmDialog"));
    QVERIFY(m_client.driver()->click("dialogReject"));
    QVERIFY(m_client.waitForPage("/player"));
    QVERIFY(spinUntil([&] { return player() && player()->isStarted(); }, 30000));
    QCOMPARE(player()->args().startAt.count(), 0);
}

int main(int argc, char* argv[]) {
    return runWindowTest<TestPlayerTracks>(argc, argv);
}

#include "tst_player_tracks.moc"
