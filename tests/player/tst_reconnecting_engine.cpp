#include "FakePlayerBackend.h"
#include "TestHelpers.h"
#include "lib/player/ReconnectingPlayerEngine.h"
#include "lib/player/StreamAddress.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace std::chrono_literals;
using solvane::test::await;
using solvane::test::spinUntil;

namespace {
const QString streamUrl = QStringLiteral("http://127.0.0.1:9/movie/42.mp4");

// Real values scaled down 50 times; only their order and ratios matter to these tests.
Timings fastTimings() {
    Timings t;
    t.stallWatchdog = 300ms;
    t.reconnectBase = 10ms;
    t.reconnectMax = 160ms;
    return t;
}

struct Rig {
    FakePlayerBackend* backend = new FakePlayerBackend;
    ReconnectingPlayerEngine engine{std::unique_ptr<PlayerBackend>(backend), fastTimings()};
    QList<PlayerError> errors;
    QList<qint64> delays;
    int completed = 0;

    Rig() {
        QObject::connect(&engine, &MediaPlayerEngine::errorOccurred,
                         [this](const PlayerError& e) { errors.push_back(e); });
        QObject::connect(&engine, &ReconnectingPlayerEngine::recoveryScheduled,
                         [this](int, std::chrono::milliseconds d) { delays.push_back(d.count()); });
        QObject::connect(&engine, &MediaPlayerEngine::completed, [this] { ++completed; });
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& e : errors) {
            out << e.message;
        }
        return out;
    }
    bool finalErrorReported() const { return !errors.isEmpty() && !errors.last().recoverable; }
};
} // namespace

class ReconnectingEngineTest : public QObject {
    Q_OBJECT
private slots:
    void stallReconnectsWithBackoffThenGivesUp();
    void progressResetsTheAttempts();
    void reloadsThatOnlyReportTheirStartDoNotCountAsProgress();
    void vodEndingTwiceAtTheSamePlaceIsItsEnd();
    void pauseNeverReconnects();
    void endsOfMedia_data();
    void endsOfMedia();
    void trackSelection_data();
    void trackSelection();
    void newStreamStartsOnDefaultTracks();
    void recoveryPendingAtDisposeDoesNothing();
    void firstLoadFailureReachesTheCaller();
    void openAgainStartsAFreshCount();
    void backoffDelays();
    void addresses_data();
    void addresses();
    void redactsCredentials();
};

void ReconnectingEngineTest::stallReconnectsWithBackoffThenGivesUp() {
    Rig rig;
    await(rig.engine.open(streamUrl, 95.0));
    QCOMPARE(rig.backend->loads.size(), 1);
    QCOMPARE(rig.backend->loads[0].startAt, std::optional<double>(95.0));

    rig.backend->setDuration(3600);
    for (double p : {95.0, 96.0, 97.5}) {
        rig.backend->playTo(p);
    }
    rig.backend->setBuffering(true); // frozen position from here on
    rig.backend->failingLoads = 100;

    QVERIFY(spinUntil([&] { return rig.finalErrorReported(); }, 10000));
    QCOMPARE(rig.errors.first().message, QStringLiteral("Buffering is taking too long — reconnecting…"));
    QVERIFY(rig.errors.first().recoverable);
    // Every reopening resumes where playback stopped, not where it began.
    QCOMPARE(rig.backend->loads.size(), 6);
    for (int i = 1; i < rig.backend->loads.size(); ++i) {
        QCOMPARE(rig.backend->loads[i].address, streamUrl);
        QCOMPARE(rig.backend->loads[i].startAt, std::optional<double>(97.5));
    }
    QCOMPARE(rig.delays, (QList<qint64>{10, 20, 40, 80, 160}));
    QCOMPARE(rig.errors.size(), 1 + 5 + 1);
    for (int i = 1; i <= 5; ++i) {
        QCOMPARE(rig.errors[i].message, QStringLiteral("Reconnect failed: loading failed"));
        QVERIFY(rig.errors[i].recoverable);
    }
    QCOMPARE(rig.errors.last().message,
             QStringLiteral("Unable to play this stream. Please try another source."));
    QCOMPARE(rig.engine.resumePosition(), 97.5);

    // Given up: nothing more is tried, and nothing is left to try it.
    QVERIFY(spinUntil([&] { return !rig.engine.hasScheduledWork(); }));
    QCOMPARE(rig.backend->loads.size(), 6);
}

void ReconnectingEngineTest::progressResetsTheAttempts() {
    Rig rig;
    await(rig.engine.open(streamUrl));
    rig.backend->setDuration(3600);
    rig.backend->playTo(1);
    rig.backend->playTo(2);
    rig.backend->setBuffering(true);

    // Two reconnections that reopen but do not get going.
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 2; }));
    rig.backend->playTo(2); // the reload reports its start, still buffering
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 3; }));
    QCOMPARE(rig.delays, (QList<qint64>{10, 20}));

    // Then it plays for a moment, and stalls again later.
    rig.backend->setBuffering(false);
    for (double p : {2.0, 3.0, 4.0}) {
        rig.backend->playTo(p);
    }
    QCOMPARE(rig.engine.attempts(), 0);
    rig.backend->setBuffering(true);
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 4; }));
    QCOMPARE(rig.delays, (QList<qint64>{10, 20, 10}));
    QCOMPARE(rig.backend->loads.last().startAt, std::optional<double>(4.0));
}

void ReconnectingEngineTest::reloadsThatOnlyReportTheirStartDoNotCountAsProgress() {
    // A live source that opens, shows where it starts and drops again must not be retried for ever.
    Rig rig;
    rig.engine.setLive(true);
    await(rig.engine.open(streamUrl));
    rig.backend->playTo(10);
    rig.backend->playTo(11);
    QObject::connect(&rig.engine, &ReconnectingPlayerEngine::reconnecting, [&] {
        QTimer::singleShot(0, rig.backend, [&rig] {
            rig.backend->playTo(0);
            rig.backend->end(PlayerBackend::EndReason::Eof);
        });
    });
    rig.backend->end(PlayerBackend::EndReason::Eof);
    QVERIFY(spinUntil([&] { return rig.finalErrorReported(); }, 10000));
    QCOMPARE(rig.backend->loads.size(), 6);
}

void ReconnectingEngineTest::vodEndingTwiceAtTheSamePlaceIsItsEnd() {
    // A wrong length in the media's header must not turn its real end into endless reloads.
    Rig rig;
    await(rig.engine.open(streamUrl));
    rig.backend->setDuration(600);
    rig.backend->playTo(299);
    rig.backend->playTo(300);
    rig.backend->end(PlayerBackend::EndReason::Eof);
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 2; }));
    QCOMPARE(rig.backend->loads[1].startAt, std::optional<double>(300));
    rig.backend->playTo(300);
    rig.backend->playTo(300.4);
    rig.backend->end(PlayerBackend::EndReason::Eof);
    QCOMPARE(rig.completed, 1);
    QCOMPARE(rig.delays.size(), 1);
}

void ReconnectingEngineTest::pauseNeverReconnects() {
    Rig rig;
    await(rig.engine.open(streamUrl));
    rig.backend->playTo(1);
    rig.backend->playTo(2);
    QSignalSpy playing(&rig.engine, &MediaPlayerEngine::playingChanged);
    rig.engine.playOrPause();
    QCOMPARE(playing.size(), 1);
    QCOMPARE(playing.first().first().toBool(), false);
    // The stall check armed by the last position runs out and finds nothing stalled.
    QVERIFY(spinUntil([&] { return !rig.engine.hasScheduledWork(); }));
    QCOMPARE(rig.backend->loads.size(), 1);
    QVERIFY(rig.errors.isEmpty());
}

void ReconnectingEngineTest::endsOfMedia_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("reached");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("reconnects");
    QTest::addColumn<bool>("resumes"); // whether the reload asks for the reached position

    const QString channel = QStringLiteral("http://127.0.0.1:9/live/7.ts");
    QTest::newRow("movie played to its end")
        << streamUrl << 5400.0 << 5399.9 << false << false << false << false;
    QTest::newRow("movie ends far short: dead source")
        << streamUrl << 5400.0 << 600.0 << false << false << true << true;
    QTest::newRow("channel of unknown length ends")
        << channel << 0.0 << 120.0 << true << false << true << false;
    // A network movie or episode whose length the source does not tell: its end is its end.
    QTest::newRow("movie of unknown length ends")
        << streamUrl << 0.0 << 3000.0 << false << false << false << false;
    // mpv estimates a length for endless streams; the end of a channel is never its end.
    QTest::newRow("channel ends at its estimated length")
        << channel << 120.0 << 120.0 << true << false << true << false;
    QTest::newRow("local file ends short")
        << QStringLiteral("/media/clip.mkv") << 5400.0 << 600.0 << false << false << false << false;
    QTest::newRow("player error while playing")
        << streamUrl << 5400.0 << 600.0 << false << true << true << true;
    // Not live, so it goes on where it was, length known or not.
    QTest::newRow("player error, movie of unknown length")
        << streamUrl << 0.0 << 600.0 << false << true << true << true;
    QTest::newRow("player error on a channel") << channel << 0.0 << 600.0 << true << true << true << false;
}

void ReconnectingEngineTest::endsOfMedia() {
    QFETCH(QString, address);
    QFETCH(double, duration);
    QFETCH(double, reached);
    QFETCH(bool, live);
    QFETCH(bool, error);
    QFETCH(bool, reconnects);
    QFETCH(bool, resumes);

    Rig rig;
    rig.engine.setLive(live);
    await(rig.engine.open(address));
    rig.backend->setDuration(duration);
    rig.backend->playTo(reached - 1);
    rig.backend->playTo(reached);
    rig.backend->end(error ? PlayerBackend::EndReason::Error : PlayerBackend::EndReason::Eof,
                     error ? QStringLiteral("audio device lost") : QString());
    if (!reconnects) {
        QCOMPARE(rig.completed, 1);
        QVERIFY(!rig.engine.hasScheduledWork());
        QCOMPARE(rig.backend->loads.size(), 1);
        QVERIFY(rig.errors.isEmpty());
        return;
    }
    QCOMPARE(rig.completed, 0);
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 2; }));
    QCOMPARE(rig.backend->loads[1].startAt, resumes ? std::optional<double>(reached) : std::nullopt);
    QCOMPARE(rig.errors.size(), 1);
    QVERIFY(rig.errors[0].recoverable);
    if (error) {
        QCOMPARE(rig.errors[0].message, QStringLiteral("audio device lost"));
    }
}

void ReconnectingEngineTest::trackSelection_data() {
    QTest::addColumn<bool>("subtitle");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("selected");

    QTest::newRow("audio track") << false << "2"
                                 << "2";
    QTest::newRow("audio id gone") << false << "7"
                                   << "auto";
    QTest::newRow("audio none") << false << "no"
                                << "no";
    QTest::newRow("subtitle track") << true << "1"
                                    << "1";
    QTest::newRow("subtitles off") << true << "off"
                                   << "no";
    QTest::newRow("subtitle id gone") << true << "5"
                                      << "auto";
    QTest::newRow("subtitle automatic") << true << "auto"
                                        << "auto";
}

void ReconnectingEngineTest::trackSelection() {
    QFETCH(bool, subtitle);
    QFETCH(QString, chosen);
    QFETCH(QString, selected);

    Rig rig;
    rig.backend->trackList = {
        {"1", "audio", "", "eng"}, {"2", "audio", "Commentary", "eng"}, {"1", "sub", "", "fre"}};
    if (subtitle) {
        rig.engine.setSubtitleTrack(chosen);
    } else {
        rig.engine.setAudioTrack(chosen);
    }
    QCOMPARE(rig.backend->selections.size(), 1);
    QCOMPARE(rig.backend->selections[0].first, subtitle ? QStringLiteral("sub") : QStringLiteral("audio"));
    QCOMPARE(rig.backend->selections[0].second, selected);
}

// The player keeps a chosen track number from one stream to the next, where it may be another
// language; a new stream starts on its own defaults, a reconnection keeps the choice.
void ReconnectingEngineTest::newStreamStartsOnDefaultTracks() {
    Rig rig;
    rig.engine.setLive(true);
    rig.backend->trackList = {{"1", "audio", "", "eng"}, {"2", "audio", "", "ara"}};
    await(rig.engine.open(streamUrl));
    const QList<QPair<QString, QString>> defaults{{"audio", "auto"}, {"sub", "auto"}};
    QCOMPARE(rig.backend->selections, defaults);
    rig.engine.setAudioTrack(QStringLiteral("2"));
    rig.backend->end(PlayerBackend::EndReason::Eof); // a channel that ends has failed
    QVERIFY(spinUntil([&] { return rig.backend->loads.size() == 2; }));
    QCOMPARE(rig.backend->selections.size(), 3);
    QCOMPARE(rig.backend->selections.last(), (QPair<QString, QString>{"audio", "2"}));
    await(rig.engine.open(QStringLiteral("http://127.0.0.1:9/other.ts")));
    QCOMPARE(rig.backend->selections.mid(3), defaults);
}

void ReconnectingEngineTest::recoveryPendingAtDisposeDoesNothing() {
    Rig rig;
    rig.engine.setLive(true);
    await(rig.engine.open(streamUrl));
    rig.backend->setDuration(0);
    rig.backend->playTo(1);
    rig.backend->end(PlayerBackend::EndReason::Eof); // live stream dropped: recovery pending
    QCOMPARE(rig.delays.size(), 1);
    rig.engine.dispose();
    QVERIFY(rig.backend->released);
    // The pending reconnection comes due and does nothing.
    QVERIFY(spinUntil([&] { return !rig.engine.hasScheduledWork(); }));
    QCOMPARE(rig.backend->loads.size(), 1);
    // A late report from the player is ignored too.
    rig.backend->end(PlayerBackend::EndReason::Error, QStringLiteral("late"));
    QCOMPARE(rig.errors.size(), 1);
    QVERIFY_THROWS_EXCEPTION(PlaybackFailure, await(rig.engine.open(streamUrl)));
}

void ReconnectingEngineTest::firstLoadFailureReachesTheCaller() {
    Rig rig;
    rig.backend->failingLoads = 1;
    rig.backend->failureText = QStringLiteral("loading failed (HTTP error 404 Not Found)");
    try {
        await(rig.engine.open(streamUrl));
        QFAIL("open should have failed");
    } catch (const PlaybackFailure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("loading failed (HTTP error 404 Not Found)"));
    }
    QVERIFY(rig.errors.isEmpty());
    QVERIFY(!rig.engine.hasScheduledWork()); // the engine does not retry a first load by itself
    QCOMPARE(rig.backend->loads.size(), 1);

    // Refused addresses never reach the player.
    QVERIFY_THROWS_EXCEPTION(PlaybackFailure, await(rig.engine.open(QStringLiteral("av://lavfi:testsrc"))));
    QCOMPARE(rig.backend->loads.size(), 1);
}

void ReconnectingEngineTest::openAgainStartsAFreshCount() {
    Rig rig;
    await(rig.engine.open(streamUrl));
    rig.backend->failingLoads = 100;
    rig.backend->end(PlayerBackend::EndReason::Error, QStringLiteral("gone"));
    QVERIFY(spinUntil([&] { return rig.finalErrorReported(); }, 10000));

    rig.backend->failingLoads = 0;
    rig.delays.clear();
    await(rig.engine.open(streamUrl)); // the screen's retry
    rig.backend->end(PlayerBackend::EndReason::Error, QStringLiteral("gone"));
    QCOMPARE(rig.delays, (QList<qint64>{10}));
}

void ReconnectingEngineTest::backoffDelays() {
    const Timings real;
    QList<qint64> delays;
    for (int n = 0; n < 7; ++n) {
        delays << ReconnectingPlayerEngine::backoffDelay(n, real).count();
    }
    QCOMPARE(delays, (QList<qint64>{500, 1000, 2000, 4000, 8000, 8000, 8000}));
}

void ReconnectingEngineTest::addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<QString>("network"); // as mpv is given it; empty: not a network stream

    QTest::newRow("http") << "http://example.com/live/u/p/1.ts" << true << "http://example.com/live/u/p/1.ts";
    QTest::newRow("https") << "https://cdn.example.com/a.m3u8" << true << "https://cdn.example.com/a.m3u8";
    QTest::newRow("rtsp") << "rtsp://10.0.0.2:554/stream" << true << "rtsp://10.0.0.2:554/stream";
    QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << true << "udp://@239.0.0.1:1234";
    QTest::newRow("upper-case scheme") << "HTTP://example.com/a.ts" << true << "HTTP://example.com/a.ts";
    QTest::newRow("spaces") << "http://h/movie/The Matrix (1999).mp4" << true
                            << "http://h/movie/The%20Matrix%20(1999).mp4";
    QTest::newRow("already encoded, kept") << "http://h/The%20Matrix%20(1999).mp4?t=a%2Fb" << true
                                           << "http://h/The%20Matrix%20(1999).mp4?t=a%2Fb";
    QTest::newRow("half encoded") << "http://h/The%20Matrix (1999).mp4" << true
                                  << "http://h/The%20Matrix%20(1999).mp4";
    QTest::newRow("pipe and braces") << "http://h/a|b{c}[d].ts" << true << "http://h/a%7Cb%7Bc%7D%5Bd%5D.ts";
    QTest::newRow("stray percent") << "http://h/100%.ts?x=5%&y=%zz" << true
                                   << "http://h/100%25.ts?x=5%25&y=%25zz";
    QTest::newRow("letters beyond ascii")
        << "http://h/فيلم 😀.mp4" << true << "http://h/%D9%81%D9%8A%D9%84%D9%85%20%F0%9F%98%80.mp4";
    QTest::newRow("ipv6 host") << "http://[::1]:8080/a b" << true << "http://[::1]:8080/a%20b";
    QTest::newRow("line break") << "http://h/a.ts\r\nX-Evil: 1" << false << "";
    QTest::newRow("nul") << QStringLiteral("http://h/a") + QChar(0) + "b" << false << "";
    QTest::newRow("space in the host") << "http://ex ample.com/a" << false << "";
    QTest::newRow("64 KB") << "http://h/" + QString(64 * 1024, QLatin1Char('a')) << false << "";
    QTest::newRow("local path") << "/home/me/Videos/clip.mkv" << true << "";
    QTest::newRow("file url") << "file:///etc/passwd" << false << "";
    QTest::newRow("file url with a space") << "file:///etc/pass wd" << false << "";
    QTest::newRow("mpv lavfi") << "av://lavfi:testsrc" << false << "";
    QTest::newRow("mpv edl") << "edl://%10%/etc/passwd" << false << "";
    QTest::newRow("relative path") << "clip.mkv" << false << "";
    QTest::newRow("option-like") << "--script=/tmp/x.lua" << false << "";
    QTest::newRow("no host") << "http:///x" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void ReconnectingEngineTest::addresses() {
    QFETCH(QString, address);
    QFETCH(bool, playable);
    QFETCH(QString, network);
    QCOMPARE(stream_address::normalizedNetworkUrl(address).value_or(QString()), network);
    QCOMPARE(stream_address::isNetworkUrl(address), !network.isEmpty());
    QCOMPARE(stream_address::isPlayable(address), playable);
    if (!network.isEmpty()) {
        QCOMPARE(stream_address::normalizedNetworkUrl(network), std::optional<QString>(network)); // once only
    }
}

void ReconnectingEngineTest::redactsCredentials() {
    QCOMPARE(
        stream_address::redactUrls(QStringLiteral("Failed to open http://host:8080/live/user/secret/12.ts.")),
        QStringLiteral("Failed to open http://host:8080/…"));
    QCOMPARE(stream_address::redactUrls(QStringLiteral("x rtsp://admin:pw@cam/stream y")),
             QStringLiteral("x rtsp://cam/… y"));
}

QTEST_GUILESS_MAIN(ReconnectingEngineTest)
#include "tst_reconnecting_engine.moc"
