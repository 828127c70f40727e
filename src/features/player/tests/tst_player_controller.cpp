#include "TestHelpers.h"
#include "features/player/PlayerController.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace std::chrono_literals;
using solvane::test::spinUntil;

namespace {

// An engine whose state the test sets by hand.
class FakeEngine : public MediaPlayerEngine {
    Q_OBJECT
public:
    struct Open {
        QString address;
        std::optional<double> startAt;
    };
    QList<Open> opens;
    QList<double> seeks;
    QList<QPair<QString, QString>> selected; // ("audio"|"sub", id)
    QList<TrackOption> audio;
    QList<TrackOption> subs{{"auto", "auto"}, {"no", "no"}};
    int failingOpens = 0;
    bool disposed = false;
    bool live = false;

    QCoro::Task<> open(QString address, std::optional<double> startAt) override {
        opens.push_back({address, startAt});
        if (failingOpens > 0) {
            --failingOpens;
            throw PlaybackFailure(QStringLiteral("loading failed"));
        }
        co_return;
    }
    void setLive(bool l) override { live = l; }
    bool isLive() const override { return live; }
    void playOrPause() override { setPlaying(!m_playing); }
    void pause() override { setPlaying(false); }
    void seek(double s) override { seeks.push_back(s); }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return false; }
    QList<TrackOption> audioTracks() const override { return audio; }
    QList<TrackOption> subtitleTracks() const override { return subs; }
    void setAudioTrack(const TrackOption& o) override { selected.push_back({"audio", o.id}); }
    void setSubtitleTrack(const TrackOption& o) override { selected.push_back({"sub", o.id}); }
    void dispose() override { disposed = true; }

    void playAt(double position, double duration) {
        m_position = position;
        m_duration = duration;
        emit durationChanged(duration);
        emit positionChanged(position);
    }
    void setPlaying(bool playing) {
        m_playing = playing;
        emit playingChanged(playing);
    }
    void fail(const QString& message, bool recoverable) { emit errorOccurred({message, recoverable}); }

private:
    double m_position = 0;
    double m_duration = 0;
    bool m_playing = true;
};

class FakeServices : public PlaybackServices {
public:
    QList<WatchProgress> reports;
    QStringList resolved; // "type/ref"
    QString streamForItems = QStringLiteral("http://127.0.0.1:9/movie/42.mkv");
    std::optional<QString> resolveFailure;
    FakeEngine* engine = nullptr;
    int failingOpens = 0;
    Timings t;

    FakeServices() {
        t.progressReport = 400ms;
        t.overlayHide = 60ms;
    }

    QCoro::Task<QString> resolveStream(QString, QString itemType, QString itemRef) override {
        resolved << itemType + "/" + itemRef;
        if (resolveFailure) {
            throw std::runtime_error(resolveFailure->toStdString());
        }
        co_return QString(streamForItems); // a copy: co_return would move the member out
    }
    QCoro::Task<> updatePosition(WatchProgress p) override {
        reports.push_back(p);
        co_return;
    }
    std::unique_ptr<MediaPlayerEngine> createEngine() override {
        auto e = std::make_unique<FakeEngine>();
        e->failingOpens = failingOpens;
        engine = e.get();
        return e;
    }
    Timings timings() const override { return t; }

    QList<qint64> reportedPositions() const {
        QList<qint64> out;
        for (const auto& r : reports) {
            out << r.positionSeconds;
        }
        return out;
    }
};

QVariantMap movieArgs() {
    return {{"title", "Big Buck"}, {"profileUuid", "p-1"},          {"itemType", "movie"},
            {"itemRef", "42"},     {"poster", "http://img/42.jpg"}, {"startAt", 0}};
}

struct Screen {
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::unique_ptr<PlayerController> controller = std::make_unique<PlayerController>();

    explicit Screen(const QVariantMap& args) {
        controller->setServices(services);
        controller->setExtra(args);
        controller->start();
    }
    FakeEngine& engine() { return *services->engine; }
    bool started() {
        return spinUntil([&] { return controller->isStarted() || controller->hasError(); });
    }
};

} // namespace

class PlayerControllerTest : public QObject {
    Q_OBJECT
private slots:
    void closingEarlyReportsOnce();
    void reportsPeriodicallyAndOnClose();
    void nothingReported_data();
    void nothingReported();
    void startPosition_data();
    void startPosition();
    void startFailures_data();
    void startFailures();
    void engineErrorsAndRetry();
    void seeking_data();
    void seeking();
    void sliderAndTimes();
    void timeTexts_data();
    void timeTexts();
    void controlsHideOnlyWhilePlaying();
    void pickers();
    void closeReleasesTheEngine();
};

void PlayerControllerTest::closingEarlyReportsOnce() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QCOMPARE(s.services->resolved, QStringList{"movie/42"});
    QCOMPARE(s.engine().opens.first().address, s.services->streamForItems);
    s.engine().playAt(5.7, 5400);
    s.controller->close();
    QCOMPARE(s.services->reports.size(), 1);
    const WatchProgress& r = s.services->reports.first();
    QCOMPARE(r.positionSeconds, 5);
    QCOMPARE(r.durationSeconds, 5400);
    QCOMPARE(r.profileUuid, QStringLiteral("p-1"));
    QCOMPARE(r.itemType, QStringLiteral("movie"));
    QCOMPARE(r.itemRef, QStringLiteral("42"));
    QCOMPARE(r.title, std::optional<QString>("Big Buck"));
    QCOMPARE(r.poster, std::optional<QString>("http://img/42.jpg"));
    QVERIFY(s.engine().disposed);
    s.controller.reset(); // destroying the screen afterwards does not report again
    QCOMPARE(s.services->reports.size(), 1);
}

void PlayerControllerTest::reportsPeriodicallyAndOnClose() {
    QVariantMap args = movieArgs();
    args["itemType"] = "episode";
    args["seriesRef"] = "s-9";
    args["season"] = 2;
    args["episode"] = 5;
    Screen s(args);
    QVERIFY(s.started());
    // The position the engine has reached when each period ends.
    s.engine().playAt(20, 2700);
    QVERIFY(spinUntil([&] { return s.services->reports.size() == 1; }));
    s.engine().playAt(40, 2700);
    QVERIFY(spinUntil([&] { return s.services->reports.size() == 2; }));
    s.engine().playAt(45, 2700);
    s.controller.reset(); // leaving the screen in any way
    QCOMPARE(s.services->reportedPositions(), (QList<qint64>{20, 40, 45}));
    const WatchProgress& r = s.services->reports.last();
    QCOMPARE(r.seriesRef, std::optional<QString>("s-9"));
    QCOMPARE(r.season, std::optional<int>(2));
    QCOMPARE(r.episode, std::optional<int>(5));
}

void PlayerControllerTest::nothingReported_data() {
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("live");

    QVariantMap channel{{"title", "News"}, {"profileUuid", "p-1"}, {"itemType", "channel"}, {"itemRef", "7"}};
    QTest::newRow("channel") << channel << 0.0 << true;
    QVariantMap local{{"title", "clip.mkv"}, {"streamUrl", "/home/me/clip.mkv"}, {"itemType", "movie"}};
    QTest::newRow("local file") << local << 600.0 << false;
    QTest::newRow("movie of unknown length") << movieArgs() << 0.0 << false;
}

void PlayerControllerTest::nothingReported() {
    QFETCH(QVariantMap, args);
    QFETCH(double, duration);
    QFETCH(bool, live);
    Screen s(args);
    QVERIFY(s.started());
    QCOMPARE(s.controller->isLive(), live);
    QCOMPARE(s.engine().isLive(), live);
    s.engine().playAt(30, duration);
    QTest::qWait(1000); // two report periods
    s.controller->close();
    QVERIFY(s.services->reports.isEmpty());
    if (!args.contains("profileUuid")) {
        QVERIFY(s.services->resolved.isEmpty()); // played without asking the service
        QCOMPARE(s.engine().opens.first().address, QStringLiteral("/home/me/clip.mkv"));
    }
}

void PlayerControllerTest::startPosition_data() {
    QTest::addColumn<int>("startAt");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("from the beginning") << 0 << std::optional<double>();
    QTest::newRow("negative") << -5 << std::optional<double>();
    QTest::newRow("resume at 1:35") << 95 << std::optional<double>(95);
}

void PlayerControllerTest::startPosition() {
    QFETCH(int, startAt);
    QFETCH(std::optional<double>, expected);
    QVariantMap args = movieArgs();
    args["startAt"] = startAt;
    Screen s(args);
    QVERIFY(s.started());
    QCOMPARE(s.engine().opens.first().startAt, expected);
}

void PlayerControllerTest::startFailures_data() {
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("resolvedUrl");
    QTest::addColumn<QString>("resolveFailure");
    QTest::addColumn<int>("failingOpens");
    QTest::addColumn<QString>("error");

    QVariantMap noRef = movieArgs();
    noRef.remove("itemRef");
    QTest::newRow("nothing to play") << noRef << ""
                                     << "" << 0 << "No playable source for this item.";
    QTest::newRow("service has no stream") << movieArgs() << ""
                                           << "" << 0 << "No playable source for this item.";
    QTest::newRow("resolve fails") << movieArgs() << ""
                                   << "ApiFailure(NETWORK, No connection)" << 0
                                   << "Failed to start playback: ApiFailure(NETWORK, No connection)";
    QTest::newRow("service hands out a local file")
        << movieArgs() << "/etc/passwd"
        << "" << 0 << "Failed to start playback: unsupported stream address";
    QTest::newRow("open fails") << movieArgs() << "http://127.0.0.1:9/a.ts"
                                << "" << 1 << "Failed to start playback: loading failed";
}

void PlayerControllerTest::startFailures() {
    QFETCH(QVariantMap, args);
    QFETCH(QString, resolvedUrl);
    QFETCH(QString, resolveFailure);
    QFETCH(int, failingOpens);
    QFETCH(QString, error);

    auto services = std::make_shared<FakeServices>();
    services->streamForItems = resolvedUrl;
    services->failingOpens = failingOpens;
    if (!resolveFailure.isEmpty()) {
        services->resolveFailure = resolveFailure;
    }
    PlayerController controller;
    controller.setServices(services);
    controller.setExtra(args);
    controller.start();
    QVERIFY(spinUntil([&] { return controller.hasError(); }));
    QCOMPARE(controller.errorText(), error);
    QVERIFY(!controller.isStarted());
}

void PlayerControllerTest::engineErrorsAndRetry() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.engine().fail("Buffering is taking too long — reconnecting…", true);
    QVERIFY(!s.controller->hasError());
    s.engine().fail("Unable to play this stream. Please try another source.", false);
    QCOMPARE(s.controller->errorText(),
             QStringLiteral("Unable to play this stream. Please try another source."));
    QVERIFY(!s.controller->keepAwake());

    s.engine().failingOpens = 1;
    s.controller->retry();
    QCOMPARE(s.controller->errorText(), QStringLiteral("Failed to start playback: loading failed"));
    s.controller->retry();
    QVERIFY(!s.controller->hasError());
    QCOMPARE(s.engine().opens.size(), 3); // the same engine, opened again
    // A recoverable report after a final one clears the error view.
    s.engine().fail("Unable to play this stream. Please try another source.", false);
    s.engine().fail("Reconnect failed: loading failed", true);
    QVERIFY(!s.controller->hasError());
}

void PlayerControllerTest::seeking_data() {
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("back");
    QTest::addColumn<double>("target");
    QTest::newRow("rewind at 3 s goes to the start") << 3.0 << true << 0.0;
    QTest::newRow("rewind at 95 s") << 95.0 << true << 85.0;
    QTest::newRow("forward at 3 s") << 3.0 << false << 33.0;
}

void PlayerControllerTest::seeking() {
    QFETCH(double, at);
    QFETCH(bool, back);
    QFETCH(double, target);
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.engine().playAt(at, 5400);
    back ? s.controller->rewind() : s.controller->forward();
    QCOMPARE(s.engine().seeks, QList<double>{target});
}

void PlayerControllerTest::sliderAndTimes() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QCOMPARE(s.controller->sliderMaximum(), 1); // no length known yet
    QCOMPARE(s.controller->sliderValue(), 0);
    s.engine().playAt(12.9, 0.4);
    QCOMPARE(s.controller->sliderMaximum(), 1);
    QCOMPARE(s.controller->sliderValue(), 0);
    s.engine().playAt(247.6, 3847.2);
    QCOMPARE(s.controller->sliderMaximum(), 3847);
    QCOMPARE(s.controller->sliderValue(), 247);
    QCOMPARE(s.controller->positionText(), QStringLiteral("04:07"));
    QCOMPARE(s.controller->durationText(), QStringLiteral("1:04:07"));
    s.controller->seekTo(1200);
    QCOMPARE(s.engine().seeks, QList<double>{1200});
}

void PlayerControllerTest::timeTexts_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00";
    QTest::newRow("4:07") << qint64(247) << "04:07";
    QTest::newRow("just under an hour") << qint64(3599) << "59:59";
    QTest::newRow("1:04:07") << qint64(3847) << "1:04:07";
    QTest::newRow("ten hours") << qint64(36000) << "10:00:00";
}

void PlayerControllerTest::timeTexts() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlayerController::formatTime(seconds), text);
}

void PlayerControllerTest::controlsHideOnlyWhilePlaying() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QVERIFY(s.controller->controlsVisible());
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    QVERIFY(s.controller->keepAwake());

    s.controller->toggleControls();
    QVERIFY(s.controller->controlsVisible());
    s.controller->playOrPause(); // pause
    QVERIFY(!s.controller->isPlaying());
    QVERIFY(!s.controller->keepAwake());
    QTest::qWait(5 * 60); // several hide periods
    QVERIFY(s.controller->controlsVisible());

    s.controller->playOrPause(); // resume: hides again
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    s.controller->toggleControls();
    QVERIFY(s.controller->controlsVisible());
}

void PlayerControllerTest::pickers() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QVERIFY(s.controller->audioOptions().isEmpty()); // no picker without tracks
    s.engine().audio = {{"auto", "auto"}, {"no", "no"}, {"1", "eng"}, {"2", "Commentary"}};
    s.engine().subs = {{"auto", "auto"}, {"no", "no"}, {"1", "fre"}};
    QCOMPARE(s.controller->audioOptions().size(), 4);
    const QVariantList subs = s.controller->subtitleOptions();
    QStringList labels;
    for (const auto& row : subs) {
        labels << row.toMap().value("label").toString();
    }
    QCOMPARE(labels, (QStringList{"Off", "auto", "no", "fre"}));
    QCOMPARE(subs.first().toMap().value("id").toString(), QStringLiteral("off"));
    s.controller->chooseSubtitle("off", "Off");
    s.controller->chooseAudio("2", "Commentary");
    QCOMPARE(s.engine().selected, (QList<QPair<QString, QString>>{{"sub", "off"}, {"audio", "2"}}));
}

void PlayerControllerTest::closeReleasesTheEngine() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.engine().playAt(30, 5400);
    s.controller->close();
    QVERIFY(s.engine().disposed);
    // Late reports from the engine change nothing and controls do nothing.
    s.engine().playAt(31, 5400);
    QCOMPARE(s.controller->position(), 30);
    s.controller->forward();
    QVERIFY(s.engine().seeks.isEmpty());
}

QTEST_MAIN(PlayerControllerTest)
#include "tst_player_controller.moc"
