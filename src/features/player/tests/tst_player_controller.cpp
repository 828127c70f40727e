#include "TestHelpers.h"
#include "features/player/ExternalPlayer.h"
#include "features/player/PlayerController.h"
#include "features/player/TrackNames.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/network/ApiFailure.h"

#include "ui/screen/DialogRequest.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane;
using namespace std::chrono_literals;
using solvane::test::await;
using solvane::test::outlastPeriods;
using solvane::test::spinUntil;

Q_DECLARE_METATYPE(PlayerArgs)

namespace {

// An engine whose state the test sets by hand.
class FakeEngine : public MediaPlayerEngine {
    Q_OBJECT
public:
    struct Open {
        QString address;
        std::optional<double> startAt;
        QList<StreamHeader> headers;
    };
    QList<StreamHeader> headers;
    QList<Open> opens;
    QList<double> seeks;
    QList<QPair<QString, QString>> selected; // ("audio"|"sub", id)
    QList<MediaTrack> trackList;
    QStringList subtitleFiles;
    QList<double> subtitleDelays;
    QList<double> subtitleScales;
    QList<int> subtitlePositions;
    int failingOpens = 0;
    bool disposed = false;
    bool live = false;
    int volume = -1; // never set
    bool muted = false;

    QCoro::Task<> open(QString address, std::optional<double> startAt) override {
        opens.push_back({address, startAt, headers});
        if (failingOpens > 0) {
            --failingOpens;
            throw PlaybackFailure(QStringLiteral("loading failed"));
        }
        co_return;
    }
    void setLive(bool l) override { live = l; }
    void setHeaders(const QList<StreamHeader>& h) override { headers = h; }
    void setHardwareDecoding(bool on) override { hardware = on; }
    bool hardware = true;
    bool isLive() const override { return live; }
    void playOrPause() override { setPlaying(!m_playing); }
    void pause() override { setPlaying(false); }
    void seek(double s) override { seeks.push_back(s); }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return false; }
    QList<MediaTrack> tracks() const override { return trackList; }
    // As mpv does: the list says which track plays.
    void setAudioTrack(const QString& id) override { select("audio", id); }
    void setSubtitleTrack(const QString& id) override { select("sub", id); }
    QCoro::Task<> addSubtitleFile(QString path) override {
        subtitleFiles << path;
        if (path.contains(QLatin1String("broken"))) {
            throw PlaybackFailure(QStringLiteral("the file cannot be read"));
        }
        MediaTrack t{QString::number(trackList.size() + 1), "sub", "", "", "subrip"};
        t.external = true;
        t.externalFile = path;
        trackList << t;
        select("sub", t.id);
        co_return;
    }
    void setSubtitleDelay(double seconds) override { subtitleDelays << seconds; }
    void setSubtitleScale(double scale) override { subtitleScales << scale; }
    void setSubtitlePosition(int percent) override { subtitlePositions << percent; }
    void select(const QString& type, const QString& id) {
        selected.push_back({type, id});
        for (MediaTrack& t : trackList) {
            if (t.type == type) {
                t.selected = t.id == id;
            }
        }
        emit tracksChanged();
    }
    void listTracks(QList<MediaTrack> tracks) {
        trackList = std::move(tracks);
        emit tracksChanged();
    }
    void setVolume(int percent) override { volume = percent; }
    void setMuted(bool m) override { muted = m; }
    void setSpeed(double factor) override { speed = factor; }
    void setPictureShape(PictureShape s) override { shape = s; }
    void dispose() override { disposed = true; }
    double speed = 1;
    PictureShape shape = PictureShape::Fit;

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
    // Played to its end: the real engine stops on the last picture, a frame short of the length.
    void finish() {
        playAt(m_duration - 0.04, m_duration);
        setPlaying(false);
        emit completed();
    }

private:
    double m_position = 0;
    double m_duration = 0;
    bool m_playing = true;
};

// Holds back the answers for some references until the test lets them go.
class ResolveGate : public QObject {
    Q_OBJECT
public:
    QSet<QString> held;
    QSet<QString> failing;
    QSet<QString> heldProgrammes; // now and next of these channels waits too
    void release() { emit released(); }
signals:
    void released();
};

class FakeServices : public PlaybackServices {
public:
    QList<WatchProgress> reports;
    QHash<QString, QList<StreamHeader>> headersFor; // by item reference
    // The stored preferences, shared as the database is by the screens of one program.
    std::shared_ptr<QHash<QString, QString>> settings = std::make_shared<QHash<QString, QString>>();
    QCoro::Task<std::optional<QString>> setting(QString key) override {
        auto store = settings;
        co_return store->contains(key) ? std::optional<QString>(store->value(key)) : std::nullopt;
    }
    void saveSetting(QString key, QString value) override { settings->insert(key, value); }
    QStringList resolved; // "type/ref"
    QString streamForItems = QStringLiteral("http://127.0.0.1:9/movie/42.mkv");
    std::optional<QString> resolveFailure;
    FakeEngine* engine = nullptr;
    int enginesCreated = 0;
    int failingOpens = 0;
    Timings t;
    Clock clockFn;
    std::shared_ptr<ResolveGate> gate = std::make_shared<ResolveGate>();
    // Calls to resolveStream() and nowNext() that have ended; shared, as a call held back
    // may end after the services are gone.
    std::shared_ptr<qsizetype> ended = std::make_shared<qsizetype>(0);
    struct Ended {
        std::shared_ptr<qsizetype> count;
        ~Ended() { ++*count; }
    };
    // Per channel, the answers to its first, second... request for now and next (the last
    // one again after that); none is a channel the guide does not know.
    QHash<QString, QList<NowNextModel>> programmes;
    QStringList programmeAsks;
    bool programmesFail = false;

    static QString channelStream(const QString& ref) { return "http://127.0.0.1:9/live/" + ref + ".ts"; }

    // Whether every stream and programme asked for has been answered (or failed), and the
    // answer taken: the asker resumes at once when the call ends.
    bool settled() const { return *ended == resolved.size() + programmeAsks.size(); }

    FakeServices() {
        t.progressReport = 400ms;
        t.overlayHide = 60ms;
    }

    QCoro::Task<StreamSource> resolveStream(QString, ItemType itemType, QString itemRef) override {
        resolved << itemTypeName(itemType) + "/" + itemRef;
        const Ended end{ended};
        if (gate->held.contains(itemRef)) {
            auto g = gate; // the services may be gone by the time it opens
            co_await qCoro(g.get(), &ResolveGate::released);
            if (g->failing.contains(itemRef)) {
                throw std::runtime_error("the service timed out");
            }
        }
        if (resolveFailure) {
            throw ApiFailure(QString::fromLatin1(ApiFailure::networkCode), *resolveFailure);
        }
        if (itemType == ItemType::Channel) {
            co_return StreamSource{channelStream(itemRef), headersFor.value(itemRef)};
        }
        co_return StreamSource{streamForItems, headersFor.value(itemRef)};
    }
    QCoro::Task<NowNextModel> nowNext(QString profileUuid, QString channelRef) override {
        const int earlier = int(programmeAsks.count(channelRef));
        programmeAsks << channelRef;
        const Ended end{ended};
        const QList<NowNextModel> answers = programmes.value(channelRef);
        const bool fails = programmesFail;
        if (gate->heldProgrammes.contains(channelRef)) {
            auto g = gate;
            co_await qCoro(g.get(), &ResolveGate::released);
        }
        if (fails || profileUuid != QLatin1String("p-1")) {
            throw std::runtime_error("the guide is not available");
        }
        NowNextModel entry;
        entry.channel = channelRef;
        if (!answers.isEmpty()) {
            entry = answers.at(std::min(earlier, int(answers.size()) - 1));
        }
        co_return entry;
    }
    // The channels of each request for several at once, as the side list makes them.
    QList<QStringList> programmeBatches;
    QCoro::Task<QList<NowNextModel>> nowNextOf(QString profileUuid, QStringList channelRefs) override {
        programmeBatches << channelRefs;
        co_return co_await PlaybackServices::nowNextOf(profileUuid, channelRefs);
    }
    QCoro::Task<> updatePosition(WatchProgress p) override {
        reports.push_back(p);
        co_return;
    }
    std::unique_ptr<MediaPlayerEngine> createEngine() override {
        auto e = std::make_unique<FakeEngine>();
        e->failingOpens = failingOpens;
        engine = e.get();
        ++enginesCreated;
        return e;
    }
    Timings timings() const override { return t; }
    Clock clock() const override { return clockFn; }

    QList<qint64> reportedPositions() const {
        QList<qint64> out;
        for (const auto& r : reports) {
            out << r.positionSeconds;
        }
        return out;
    }
};

PlayerArgs movieArgs() {
    PlayerArgs a;
    a.title = QStringLiteral("Big Buck");
    a.profileUuid = QStringLiteral("p-1");
    a.itemType = ItemType::Movie;
    a.itemRef = QStringLiteral("42");
    a.poster = QStringLiteral("http://img/42.jpg");
    return a;
}

// A channel opened from a list of three, at `index`.
PlayerArgs channelArgs(int index) {
    const QStringList refs{"c0", "c1", "c2"};
    const QStringList names{"One", "Two", "Three"};
    PlayerArgs a;
    for (int i = 0; i < refs.size(); ++i) {
        a.channels.push_back({refs[i], names[i], "http://img/" + refs[i] + ".png"});
    }
    a.title = names[index];
    a.profileUuid = QStringLiteral("p-1");
    a.itemType = ItemType::Channel;
    a.itemRef = refs[index];
    a.channelIndex = index;
    return a;
}

// Programme times are written in local time, as the overlay shows them.
QDateTime localAt(int hour, int minute) {
    return QDateTime(QDate(2027, 1, 3), QTime(hour, minute));
}

ProgrammeModel programme(const QString& title, const QDateTime& start, const QDateTime& end) {
    return ProgrammeModel{title, QString(), start.toUTC(), end.toUTC()};
}

NowNextModel nowNextOf(const QString& ref, std::optional<ProgrammeModel> now,
                       std::optional<ProgrammeModel> next) {
    return NowNextModel{ref, std::move(now), std::move(next)};
}

QStringList labelsOf(const TracksModel& model) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row) {
        labels << model.data(model.index(row), TracksModel::LabelRole).toString();
    }
    return labels;
}

// The label of the row marked as playing; empty when none is.
QString selectedOf(const TracksModel& model) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), TracksModel::SelectedRole).toBool()) {
            return model.data(model.index(row), TracksModel::LabelRole).toString();
        }
    }
    return {};
}

// What the overlay shows of the guide, in one line.
QString programmesOf(const PlayerController& c) {
    return QStringLiteral("now=%1 (%2) next=%3").arg(c.nowTitle(), c.nowTimeText(), c.nextTitle());
}

struct Screen {
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::unique_ptr<PlayerController> controller = std::make_unique<PlayerController>();

    explicit Screen(const PlayerArgs& args, const std::function<void(FakeServices&)>& prepare = {}) {
        if (prepare) {
            prepare(*services);
        }
        controller->setServices(services);
        controller->setArgs(args);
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
    void theEndIsReportedAsWatched();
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
    void trackNames_data();
    void trackNames();
    void tracksModel();
    void rememberedChoices_data();
    void rememberedChoices();
    void choicesAreKept();
    void choicesFollowEveryNewStream();
    void subtitleControls();
    void subtitleFiles_data();
    void subtitleFiles();
    void closeReleasesTheEngine();
    void keys_data();
    void keys();
    void anyKeyShowsTheControls();
    void volumeIndicator();
    void channelSwitching_data();
    void channelSwitching();
    void headersGoWithTheirStream();
    void fullScreenAndVolumeAreKept();
    void retryShowsItIsTrying();
    void lateAnswerForAnEarlierChannel_data();
    void lateAnswerForAnEarlierChannel();
    void noChannelSwitching_data();
    void noChannelSwitching();
    void channelRing_data();
    void channelRing();
    void nowAndNext_data();
    void nowAndNext();
    void nowAndNextFollowTheChannel();
    void nowAndNextWhenTheProgrammeEnds();
    void textsFollowTheLanguage();
    void volumeSlider();
    void speedAndPicture_data();
    void speedAndPicture();
    void timeUnderThePointer_data();
    void timeUnderThePointer();
    void menusHoldTheControls();
    void atTheEnd_data();
    void atTheEnd();
    void externalPlayerArguments_data();
    void externalPlayerArguments();
    void openInExternalPlayer();
    void channelList_data();
    void channelList();
    void channelListProgrammes();
    void noChannelListWithoutAList();
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }
};

namespace {
// What the keys act on, in one line so a failing row shows all of it.
QString stateOf(Screen& s) {
    QStringList seeks;
    for (double t : s.engine().seeks) {
        seeks << QString::number(t);
    }
    const PlayerController& c = *s.controller;
    return QStringLiteral("seeks=[%1] playing=%2 volume=%3/%4 muted=%5/%6 fullScreen=%7 closed=%8")
        .arg(seeks.join(','))
        .arg(c.isPlaying())
        .arg(c.volume())
        .arg(s.engine().volume)
        .arg(c.isMuted())
        .arg(s.engine().muted)
        .arg(c.isFullScreen())
        .arg(s.engine().disposed);
}

using Keys = QList<int>;
} // namespace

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
    QCOMPARE(r.itemType, ItemType::Movie);
    QCOMPARE(r.itemRef, QStringLiteral("42"));
    QCOMPARE(r.title, std::optional<QString>("Big Buck"));
    QCOMPARE(r.poster, std::optional<QString>("http://img/42.jpg"));
    QVERIFY(s.engine().disposed);
    s.controller.reset(); // destroying the screen afterwards does not report again
    QCOMPARE(s.services->reports.size(), 1);
}

void PlayerControllerTest::reportsPeriodicallyAndOnClose() {
    PlayerArgs args = movieArgs();
    args.itemType = ItemType::Episode;
    args.seriesRef = QStringLiteral("s-9");
    args.season = 2;
    args.episode = 5;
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

void PlayerControllerTest::theEndIsReportedAsWatched() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.engine().playAt(2690, 2700);
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    s.engine().finish();
    QCOMPARE(s.services->reportedPositions(), (QList<qint64>{2700}));
    QVERIFY(s.controller->controlsVisible()); // on the last picture, to play again or leave
    QVERIFY(!s.controller->hasError());
    QCOMPARE(s.engine().opens.size(), 1);
}

void PlayerControllerTest::nothingReported_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("live");

    PlayerArgs channel;
    channel.title = QStringLiteral("News");
    channel.profileUuid = QStringLiteral("p-1");
    channel.itemType = ItemType::Channel;
    channel.itemRef = QStringLiteral("7");
    QTest::newRow("channel") << channel << 0.0 << true;
    PlayerArgs local;
    local.title = QStringLiteral("clip.mkv");
    local.streamUrl = QStringLiteral("/home/me/clip.mkv");
    local.itemType = ItemType::Movie;
    QTest::newRow("local file") << local << 600.0 << false;
    QTest::newRow("movie of unknown length") << movieArgs() << 0.0 << false;
}

void PlayerControllerTest::nothingReported() {
    QFETCH(PlayerArgs, args);
    QFETCH(double, duration);
    QFETCH(bool, live);
    Screen s(args);
    QVERIFY(s.started());
    QCOMPARE(s.controller->isLive(), live);
    QCOMPARE(s.engine().isLive(), live);
    s.engine().playAt(30, duration);
    QVERIFY(outlastPeriods(s.services->t.progressReport, 2));
    s.controller->close();
    QVERIFY(s.services->reports.isEmpty());
    if (!args.profileUuid) {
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
    PlayerArgs args = movieArgs();
    args.startAt = std::chrono::seconds(startAt);
    Screen s(args);
    QVERIFY(s.started());
    QCOMPARE(s.engine().opens.first().startAt, expected);
}

void PlayerControllerTest::startFailures_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<QString>("resolvedUrl");
    QTest::addColumn<QString>("resolveFailure");
    QTest::addColumn<int>("failingOpens");
    QTest::addColumn<QString>("error");

    PlayerArgs noRef = movieArgs();
    noRef.itemRef.reset();
    QTest::newRow("nothing to play") << noRef << ""
                                     << "" << 0 << "No playable source for this item.";
    QTest::newRow("service has no stream") << movieArgs() << ""
                                           << "" << 0 << "No playable source for this item.";
    QTest::newRow("resolve fails") << movieArgs() << ""
                                   << "No connection" << 0 << "Failed to start playback: No connection";
    QTest::newRow("service hands out a local file")
        << movieArgs() << "/etc/passwd"
        << "" << 0 << "Failed to start playback: unsupported stream address";
    QTest::newRow("open fails") << movieArgs() << "http://127.0.0.1:9/a.ts"
                                << "" << 1 << "Failed to start playback: loading failed";
}

void PlayerControllerTest::startFailures() {
    QFETCH(PlayerArgs, args);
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
    controller.setArgs(args);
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
    QTest::newRow("forward at 3 s") << 3.0 << false << 13.0;
    QTest::newRow("forward near the end stops at it") << 5395.0 << false << 5400.0;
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
    QVERIFY(outlastPeriods(s.services->t.overlayHide, 3));
    QVERIFY(s.controller->controlsVisible());

    s.controller->playOrPause(); // resume: hides again
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    s.controller->toggleControls();
    QVERIFY(s.controller->controlsVisible());
}

// A picker is a sheet of the engine's tracks, named and with the one playing marked:
// "Off" once, a row chosen applies at once and closes it, a dismissed sheet changes
// nothing, and no audio sheet opens while there are no audio tracks.
void PlayerControllerTest::pickers() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QList<DialogRequest*> sheets;
    connect(s.controller.get(), &ScreenController::dialogRequested, this,
            [&](DialogRequest* request) { sheets << request; });
    QSignalSpy closed(s.controller.get(), &PlayerController::pickerClosed);
    s.controller->pickAudio();
    QVERIFY(sheets.isEmpty());

    MediaTrack english{"1", "audio", "", "eng", "ac3", "5.1(side)", 6};
    english.selected = true;
    s.engine().listTracks({{"1", "video", "", "", "h264"},
                           english,
                           {"2", "audio", "Commentary", "eng", "aac", "stereo", 2},
                           {"1", "sub", "", "fre", "subrip"}});
    s.controller->pickSubtitles();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.last()->kind(), QStringLiteral("tracks"));
    QCOMPARE(sheets.last()->title(), QStringLiteral("Subtitles"));
    QCOMPARE(sheets.last()->details().value("tracks").value<QObject*>(), s.controller->subtitleTracks());
    QCOMPARE(sheets.last()->details().value("player").value<QObject*>(), s.controller.get());
    QCOMPARE(labelsOf(*s.controller->subtitleTracks()), (QStringList{"Off", "French · SRT"}));
    QCOMPARE(selectedOf(*s.controller->subtitleTracks()), QStringLiteral("Off")); // none shows
    sheets.last()->trigger("1");
    QVERIFY(!sheets.last()->isOpen());
    QCOMPARE(selectedOf(*s.controller->subtitleTracks()), QStringLiteral("French · SRT"));

    s.controller->pickAudio();
    QCOMPARE(sheets.last()->title(), QStringLiteral("Audio"));
    QVERIFY(!sheets.last()->details().contains("player"));
    QCOMPARE(labelsOf(*s.controller->audioTracks()),
             (QStringList{"English · AC-3 5.1", "English · Commentary · AAC stereo"}));
    QCOMPARE(selectedOf(*s.controller->audioTracks()), QStringLiteral("English · AC-3 5.1"));
    sheets.last()->trigger("2");
    QCOMPARE(selectedOf(*s.controller->audioTracks()), QStringLiteral("English · Commentary · AAC stereo"));
    s.controller->pickAudio();
    sheets.last()->reject(); // dismissed
    s.controller->pickSubtitles();
    sheets.last()->trigger("7"); // a track gone meanwhile: the sheet closes, nothing is chosen
    s.controller->pickSubtitles();
    sheets.last()->trigger("off");
    QCOMPARE(selectedOf(*s.controller->subtitleTracks()), QStringLiteral("Off"));
    QCOMPARE(s.engine().selected,
             (QList<QPair<QString, QString>>{{"sub", "1"}, {"audio", "2"}, {"sub", "off"}}));
    QCOMPARE(closed.size(), 5);
}

// Names from a track list as mpv gives it: the language in the display language, the title
// when it adds something, the format and the audio layout; the number when nothing else is
// known.
void PlayerControllerTest::trackNames_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");

    QTest::newRow("language, codec, layout") << "audio"
                                             << "1"
                                             << "en"
                                             << "English · AC-3 5.1";
    QTest::newRow("stereo") << "audio"
                            << "2"
                            << "en"
                            << "Arabic · AAC stereo";
    QTest::newRow("untagged") << "audio"
                              << "3"
                              << "en"
                              << "Track 3 · MP2 mono";
    QTest::newRow("title that adds") << "audio"
                                     << "4"
                                     << "en"
                                     << "English · Commentary · Opus stereo";
    QTest::newRow("title that repeats the language") << "audio"
                                                     << "5"
                                                     << "en"
                                                     << "French · E-AC-3 7.1";
    QTest::newRow("undetermined language") << "audio"
                                           << "6"
                                           << "en"
                                           << "Track 6 · PCM 4.0";
    QTest::newRow("subtitles") << "sub"
                               << "1"
                               << "en"
                               << "Arabic · SRT";
    QTest::newRow("forced") << "sub"
                            << "2"
                            << "en"
                            << "English · Forced · SRT";
    QTest::newRow("region and title") << "sub"
                                      << "3"
                                      << "en"
                                      << "Portuguese · Brasileiro · MP4 text";
    QTest::newRow("picture subtitles") << "sub"
                                       << "4"
                                       << "en"
                                       << "Track 4 · PGS";
    QTest::newRow("file with a language") << "sub"
                                          << "5"
                                          << "en"
                                          << "German · SRT";
    QTest::newRow("file without one") << "sub"
                                      << "6"
                                      << "en"
                                      << "extra lines.vtt · WebVTT";
    QTest::newRow("unknown language code") << "sub"
                                           << "7"
                                           << "en"
                                           << "Track 7 · ASS";
    QTest::newRow("Arabic") << "audio"
                            << "1"
                            << "ar"
                            << "الإنجليزية · AC-3 5.1";
    QTest::newRow("Arabic, untagged") << "audio"
                                      << "3"
                                      << "ar"
                                      << "المسار ٣ · MP2 أحادي";
    QTest::newRow("Arabic, a language not translated") << "audio"
                                                       << "2"
                                                       << "ar"
                                                       << "العربية · AAC ستيريو";
}

void PlayerControllerTest::trackNames() {
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, language);
    QFETCH(QString, label);
    QFile fixture(QStringLiteral(TRACK_LIST_FIXTURE));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QList<MediaTrack> tracks = parseTrackList(QJsonDocument::fromJson(fixture.readAll()).toVariant());
    QCOMPARE(tracks.size(), 14); // the entry without an id is left out
    Translations::instance()->use(language);
    const auto it = std::find_if(tracks.begin(), tracks.end(),
                                 [&](const MediaTrack& t) { return t.type == type && t.id == id; });
    QVERIFY(it != tracks.end());
    QCOMPARE(track_names::label(*it), label);
}

// The rows follow the engine's list, and "Off" the display language.
void PlayerControllerTest::tracksModel() {
    TracksModel subtitles(TracksModel::Kind::Subtitles);
    QAbstractItemModelTester tester(&subtitles, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy counts(&subtitles, &TracksModel::countChanged);
    QCOMPARE(labelsOf(subtitles), QStringList{"Off"});
    const QList<MediaTrack> tracks{
        {"1", "audio", "", "eng"}, {"1", "sub", "", "eng"}, {"2", "sub", "", "ara"}};
    subtitles.setTracks(tracks);
    QCOMPARE(labelsOf(subtitles), (QStringList{"Off", "English", "Arabic"}));
    QCOMPARE(subtitles.data(subtitles.index(2), TracksModel::IdRole).toString(), QStringLiteral("2"));
    QCOMPARE(subtitles.track("1")->lang, QStringLiteral("eng"));
    QCOMPARE(subtitles.track("9"), std::nullopt);
    subtitles.setTracks(tracks); // the same list: nothing moves
    QCOMPARE(counts.size(), 1);

    QSignalSpy changes(&subtitles, &QAbstractItemModel::dataChanged);
    Translations::instance()->use(QStringLiteral("ar"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(labelsOf(subtitles), (QStringList{"إيقاف", "الإنجليزية", "العربية"}));

    TracksModel audio(TracksModel::Kind::Audio);
    QAbstractItemModelTester audioTester(&audio, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(audio.count(), 0);
    audio.setTracks(tracks);
    QCOMPARE(audio.count(), 1);
    audio.setTracks({});
    QCOMPARE(audio.rowCount(), 0);
}

// What was chosen before is chosen again when a new stream has a matching track: by language
// for the profile, by the track itself for the same file; another profile's choice, a
// language the stream lacks or one already playing changes nothing.
void PlayerControllerTest::rememberedChoices_data() {
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("expected"); // type:id selected, in order

    const QString files = QString::fromLatin1(local_file_history::setting);
    QTest::newRow("the profile's languages, by any code")
        << false << QVariantMap{{"player.audio_language.p-1", "ar"}, {"player.subtitle_language.p-1", "eng"}}
        << QStringList{"audio:2", "sub:3"}; // the full English subtitles, not the forced ones
    QTest::newRow("no track of that language")
        << false << QVariantMap{{"player.audio_language.p-1", "jpn"}, {"player.subtitle_language.p-1", "ger"}}
        << QStringList{};
    QTest::newRow("already playing") << false << QVariantMap{{"player.audio_language.p-1", "en-GB"}}
                                     << QStringList{};
    QTest::newRow("subtitles off") << false << QVariantMap{{"player.subtitle_language.p-1", "off"}}
                                   << QStringList{"sub:off"};
    QTest::newRow("another profile's")
        << false << QVariantMap{{"player.audio_language.p-2", "ara"}} << QStringList{};
    QTest::newRow("the same file's tracks")
        << true
        << QVariantMap{{"player.audio_language.local", "ara"},
                       {files,
                        R"([{"path":"/media/film.mkv","position":10,"duration":100,"audio":"3","sub":"off","sub_lang":"off"}])"}}
        << QStringList{"audio:3", "sub:off"};
    QTest::newRow("another file's choice by language")
        << true
        << QVariantMap{{"player.audio_language.local", "ara"},
                       {"player.subtitle_language.local", "ara"},
                       {files, R"([{"path":"/media/other.mkv","audio":"3"}])"}}
        << QStringList{"audio:2", "sub:1"};
}

void PlayerControllerTest::rememberedChoices() {
    QFETCH(bool, localFile);
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, expected);
    PlayerArgs args = movieArgs();
    if (localFile) {
        args = PlayerArgs{};
        args.title = QStringLiteral("film.mkv");
        args.streamUrl = QStringLiteral("/media/film.mkv");
        args.itemType = ItemType::Movie;
    }
    Screen s(args, [&](FakeServices& services) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            services.settings->insert(it.key(), it.value().toString());
        }
    });
    QVERIFY(s.started());
    MediaTrack english{"1", "audio", "", "eng", "ac3"};
    english.selected = true;
    MediaTrack forced{"2", "sub", "", "eng", "subrip"};
    forced.forced = true;
    forced.selected = true;
    s.engine().listTracks({english,
                           {"2", "audio", "", "ara", "aac"},
                           {"3", "audio", "", "", "mp2"},
                           {"1", "sub", "", "ar", "subrip"},
                           forced,
                           {"3", "sub", "", "eng", "subrip"}});
    const auto selections = [&] {
        QStringList out;
        for (const auto& [type, id] : s.engine().selected) {
            out << type + ":" + id;
        }
        return out;
    };
    QVERIFY(spinUntil([&] { return selections() == expected; }, 2000) || expected.isEmpty());
    QCOMPARE(selections(), expected);
    // Once per stream: the list changing later is the user's doing.
    s.engine().listTracks(s.engine().trackList);
    QCOMPARE(selections(), expected);
}

// A choice made is kept: by its language for the profile, and in a file of one's own also by
// the track, with where the file stopped; a subtitle file added by hand is not.
void PlayerControllerTest::choicesAreKept() {
    PlayerArgs file;
    file.title = QStringLiteral("film.mkv");
    file.streamUrl = QStringLiteral("/media/film.mkv");
    file.itemType = ItemType::Movie;
    QList<MediaTrack> tracks{{"1", "audio", "", "eng"}, {"2", "audio", "", "ara"}, {"1", "sub", "", "fre"}};
    tracks[0].selected = true;
    tracks[2].selected = true;
    Screen s(file);
    QVERIFY(s.started());
    s.engine().listTracks(tracks);
    s.controller->chooseAudio(QStringLiteral("2"));
    s.controller->chooseSubtitle(QStringLiteral("off"));
    const auto storedFile = [&] {
        return local_file_history::find(local_file_history::decode(s.services->settings->value(
                                            QString::fromLatin1(local_file_history::setting))),
                                        QStringLiteral("/media/film.mkv"));
    };
    QVERIFY(spinUntil([&] { return storedFile() && storedFile()->subtitleTrack == QLatin1String("off"); }));
    QCOMPARE(storedFile()->audioTrack, QStringLiteral("2"));
    QCOMPARE(s.services->settings->value("player.audio_language.local"), QStringLiteral("ara"));
    QCOMPARE(s.services->settings->value("player.subtitle_language.local"), QStringLiteral("off"));
    s.engine().playAt(600, 1200);
    QVERIFY(spinUntil([&] { return storedFile() && storedFile()->positionSeconds == 600; }));
    QCOMPARE(storedFile()->durationSeconds, 1200);
    s.engine().playAt(700, 1200);
    s.controller->close(); // the last position goes as the screen closes
    QVERIFY(spinUntil([&] { return storedFile()->positionSeconds == 700; }));
    QVERIFY(s.services->reports.isEmpty()); // a file of one's own reports to no one
    // A subtitle file loaded by hand is not there next time: it is not remembered.
    Screen again(file, [&](FakeServices& services) { services.settings = s.services->settings; });
    QVERIFY(again.started());
    again.engine().listTracks(tracks);
    QVERIFY(spinUntil([&] { return again.engine().selected.size() == 2; }));
    QCOMPARE(again.engine().selected, (QList<QPair<QString, QString>>{{"audio", "2"}, {"sub", "off"}}));

    // A movie of the profile: by language only.
    Screen movie(movieArgs(), [&](FakeServices& services) { services.settings = s.services->settings; });
    QVERIFY(movie.started());
    movie.engine().listTracks(tracks);
    movie.controller->chooseAudio(QStringLiteral("1"));
    QCOMPARE(movie.services->settings->value("player.audio_language.p-1"), QStringLiteral("eng"));
    movie.controller->chooseSubtitle(QStringLiteral("1"));
    QCOMPARE(movie.services->settings->value("player.subtitle_language.p-1"), QStringLiteral("fre"));
    QCOMPARE(movie.services->settings->value("player.audio_language.local"), QStringLiteral("ara"));
}

// Each new stream gets the remembered choice once it has opened, not the list of the one
// before it while it opens.
void PlayerControllerTest::choicesFollowEveryNewStream() {
    Screen s(channelArgs(0), [](FakeServices& services) {
        services.settings->insert("player.audio_language.p-1", "ara");
        services.gate->held.insert("c1");
    });
    QVERIFY(s.started());
    MediaTrack english{"1", "audio", "", "eng"};
    english.selected = true;
    const QList<MediaTrack> tracks{english, {"2", "audio", "", "ara"}};
    s.engine().listTracks(tracks);
    QVERIFY(spinUntil([&] { return s.engine().selected.size() == 1; }));
    s.controller->nextChannel();
    s.engine().listTracks(tracks); // the last channel's list, still there: nothing chosen in it
    QCOMPARE(s.engine().selected.size(), 1);
    s.engine().trackList = tracks; // the new channel opens with its own list
    s.services->gate->release();
    QVERIFY(spinUntil([&] { return s.engine().selected.size() == 2; }));
    QCOMPARE(s.engine().selected.last(), (QPair<QString, QString>{"audio", "2"}));
}

// Delay in tenths of a second, none again on every new stream; size between half and twice;
// the subtitles above the controls while these show.
void PlayerControllerTest::subtitleControls() {
    Screen s(channelArgs(0));
    QVERIFY(s.started());
    for (int i = 0; i < 3; ++i) {
        s.controller->changeSubtitleDelay(0.1);
    }
    QCOMPARE(s.controller->subtitleDelayText(), QStringLiteral("+0.3 s"));
    QCOMPARE(s.engine().subtitleDelays.last(), 0.3);
    s.controller->changeSubtitleDelay(-0.5);
    QCOMPARE(s.controller->subtitleDelayText(), QStringLiteral("-0.2 s"));
    s.controller->resetSubtitleDelay();
    QCOMPARE(s.controller->subtitleDelay(), 0.0);
    QCOMPARE(s.controller->subtitleDelayText(), QStringLiteral("0.0 s"));
    s.controller->changeSubtitleDelay(1);
    s.controller->nextChannel();
    QCOMPARE(s.controller->subtitleDelay(), 0.0);

    QCOMPARE(s.controller->subtitleSizeText(), QStringLiteral("100%"));
    for (int i = 0; i < 12; ++i) {
        s.controller->changeSubtitleSize(10);
    }
    QCOMPARE(s.controller->subtitleSizeText(), QStringLiteral("200%"));
    QCOMPARE(s.engine().subtitleScales.last(), 2.0);
    for (int i = 0; i < 20; ++i) {
        s.controller->changeSubtitleSize(-10);
    }
    QCOMPARE(s.controller->subtitleScale(), 0.5);
    s.controller->changeSubtitleSize(30);
    {
        // The size stays for the next screen.
        Screen next(movieArgs(), [&](FakeServices& services) { services.settings = s.services->settings; });
        QVERIFY(next.started());
        QVERIFY(spinUntil([&] { return next.controller->subtitleScale() == 0.8; }));
        QCOMPARE(next.engine().subtitleScales.last(), 0.8);
    }

    QVERIFY(s.controller->controlsVisible());
    s.controller->setSubtitleClearance(0.142);
    QCOMPARE(s.engine().subtitlePositions.last(), 85);
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    QCOMPARE(s.engine().subtitlePositions.last(), 100);
    s.controller->showControls();
    QCOMPARE(s.engine().subtitlePositions.last(), 85);
    s.engine().fail(QStringLiteral("gone"), false); // the error view has no controls over the picture
    QCOMPARE(s.engine().subtitlePositions.last(), 100);

    Translations::instance()->use(QStringLiteral("ar"));
    s.controller->changeSubtitleDelay(-1.5);
    QCOMPARE(s.controller->subtitleDelayText(), QStringLiteral("\u200F\u061C-\u0661\u066B\u0665 ث"));
}

// Only a subtitle file on this computer is added; it shows at once, and a file the player
// cannot read says why.
void PlayerControllerTest::subtitleFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("message"); // empty: added

    const QString notSubtitles = "Pick a subtitle file (.srt, .ass, .ssa or .vtt) on this computer.";
    QTest::newRow("srt") << "film.srt" << false << "";
    QTest::newRow("upper-case ass") << "FILM.ASS" << false << "";
    QTest::newRow("vtt") << "film.vtt" << false << "";
    QTest::newRow("not a subtitle file") << "film.txt" << false << notSubtitles;
    QTest::newRow("missing") << "missing.srt" << false << notSubtitles;
    QTest::newRow("remote") << "film.srt" << true << notSubtitles;
    QTest::newRow("unreadable") << "broken.srt" << false
                                << "Could not load the subtitle file: the file cannot be read";
}

void PlayerControllerTest::subtitleFiles() {
    QFETCH(QString, name);
    QFETCH(bool, remote);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (const char* made : {"film.srt", "FILM.ASS", "film.vtt", "film.txt", "broken.srt"}) {
        QFile f(dir.filePath(QString::fromLatin1(made)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    }
    Screen s(movieArgs());
    QVERIFY(s.started());
    QStringList messages;
    connect(s.controller.get(), &ScreenController::messageRequested, this,
            [&](const QString& text) { messages << text; });
    const QUrl url =
        remote ? QUrl(QStringLiteral("http://127.0.0.1:9/") + name) : QUrl::fromLocalFile(dir.filePath(name));
    await(s.controller->addSubtitleFile(url));
    QVERIFY(!s.controller->isLoadingSubtitle());
    QCOMPARE(messages, message.isEmpty() ? QStringList{} : QStringList{message});
    if (message.isEmpty()) {
        QCOMPARE(s.engine().subtitleFiles, QStringList{dir.filePath(name)});
        QCOMPARE(selectedOf(*s.controller->subtitleTracks()), name + QStringLiteral(" · SRT"));
    }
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

void PlayerControllerTest::keys_data() {
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("at");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("handled"); // by the last key
    QTest::addColumn<QString>("state");

    const QString start = "seeks=[] playing=1 volume=100/100 muted=0/0 fullScreen=1 closed=0";
    auto with = [&](const QString& from, const QString& to) { return QString(start).replace(from, to); };
    const int none = Qt::NoModifier;
    QTest::newRow("space pauses") << false << 95.0 << Keys{Qt::Key_Space} << none << true
                                  << with("playing=1", "playing=0");
    QTest::newRow("space again plays")
        << false << 95.0 << Keys{Qt::Key_Space, Qt::Key_Space} << none << true << start;
    QTest::newRow("left goes back 10 s")
        << false << 95.0 << Keys{Qt::Key_Left} << none << true << with("seeks=[]", "seeks=[85]");
    QTest::newRow("right goes on 10 s")
        << false << 95.0 << Keys{Qt::Key_Right} << none << true << with("seeks=[]", "seeks=[105]");
    QTest::newRow("presses add up before the engine answers")
        << false << 95.0 << Keys{Qt::Key_Left, Qt::Key_Left, Qt::Key_Right} << none << true
        << with("seeks=[]", "seeks=[85,75,85]");
    QTest::newRow("left stops at the start")
        << false << 3.0 << Keys{Qt::Key_Left} << none << true << with("seeks=[]", "seeks=[0]");
    QTest::newRow("right stops at the end")
        << false << 5395.0 << Keys{Qt::Key_Right} << none << true << with("seeks=[]", "seeks=[5400]");
    QTest::newRow("a live channel does not seek")
        << true << 95.0 << Keys{Qt::Key_Left, Qt::Key_Right} << none << true << start;
    QTest::newRow("down lowers the volume") << false << 0.0 << Keys{Qt::Key_Down, Qt::Key_Down} << none
                                            << true << with("volume=100/100", "volume=90/90");
    QTest::newRow("up stops at 100") << false << 0.0 << Keys{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << none
                                     << true << start;
    QTest::newRow("down stops at 0") << false << 0.0 << Keys(21, Qt::Key_Down) << none << true
                                     << with("volume=100/100", "volume=0/0");
    QTest::newRow("m mutes") << false << 0.0 << Keys{Qt::Key_M} << none << true
                             << with("muted=0/0", "muted=1/1");
    QTest::newRow("m again unmutes") << false << 0.0 << Keys{Qt::Key_M, Qt::Key_M} << none << true << start;
    QTest::newRow("changing the volume unmutes") << false << 0.0 << Keys{Qt::Key_M, Qt::Key_Down} << none
                                                 << true << with("volume=100/100", "volume=95/95");
    QTest::newRow("f leaves full screen")
        << false << 0.0 << Keys{Qt::Key_F} << none << true << with("fullScreen=1", "fullScreen=0");
    QTest::newRow("f again enters it") << false << 0.0 << Keys{Qt::Key_F, Qt::Key_F} << none << true << start;
    QTest::newRow("escape leaves full screen first")
        << false << 0.0 << Keys{Qt::Key_Escape} << none << true << with("fullScreen=1", "fullScreen=0");
    QTest::newRow("a second escape leaves the player")
        << false << 0.0 << Keys{Qt::Key_Escape, Qt::Key_Escape} << none << true
        << with("fullScreen=1 closed=0", "fullScreen=0 closed=1");
    QTest::newRow("escape out of full screen leaves at once")
        << false << 0.0 << Keys{Qt::Key_F, Qt::Key_Escape} << none << true
        << with("fullScreen=1 closed=0", "fullScreen=0 closed=1");
    QTest::newRow("a combination is the window's")
        << false << 95.0 << Keys{Qt::Key_Left} << int(Qt::AltModifier) << false << start;
    QTest::newRow("any other key does nothing") << false << 95.0 << Keys{Qt::Key_A} << none << false << start;
}

void PlayerControllerTest::keys() {
    QFETCH(bool, live);
    QFETCH(double, at);
    QFETCH(Keys, keys);
    QFETCH(int, modifiers);
    QFETCH(bool, handled);
    QFETCH(QString, state);
    Screen s(live ? channelArgs(0) : movieArgs());
    QVERIFY(s.started());
    s.controller->setFullScreen(true); // as the user left it
    s.engine().playAt(at, live ? 0 : 5400);
    bool last = false;
    for (int key : keys) {
        QCOMPARE(s.controller->handlesKey(key, modifiers), handled);
        last = s.controller->handleKey(key, modifiers);
    }
    QCOMPARE(last, handled);
    QCOMPARE(stateOf(s), state);
}

void PlayerControllerTest::anyKeyShowsTheControls() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    QVERIFY(!s.controller->handleKey(Qt::Key_A, Qt::NoModifier));
    QVERIFY(s.controller->controlsVisible());
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); })); // and they go again
    s.controller->handleKey(Qt::Key_Space, Qt::NoModifier);               // paused: they stay
    QVERIFY(s.controller->controlsVisible());
}

void PlayerControllerTest::volumeIndicator() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    QCOMPARE(s.engine().volume, 100); // the engine starts at the screen's volume
    QVERIFY(!s.controller->volumeShown());
    s.controller->handleKey(Qt::Key_Down, Qt::NoModifier);
    QVERIFY(s.controller->volumeShown());
    QCOMPARE(s.controller->volumeText(), QStringLiteral("Volume 95%"));
    s.controller->handleKey(Qt::Key_M, Qt::NoModifier);
    QCOMPARE(s.controller->volumeText(), QStringLiteral("Muted"));
    QCOMPARE(s.controller->volume(), 95); // kept for when the sound comes back
    s.controller->playOrPause();          // even while paused, the indicator goes after a moment
    QVERIFY(spinUntil([&] { return !s.controller->volumeShown(); }));
    QVERIFY(s.controller->controlsVisible());
}

void PlayerControllerTest::channelSwitching_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("heading");

    QTest::newRow("page down: next") << 1 << Keys{Qt::Key_PageDown} << 0 << "c2"
                                     << "3 \u00B7 Three";
    QTest::newRow("page up: previous") << 1 << Keys{Qt::Key_PageUp} << 0 << "c0"
                                       << "1 \u00B7 One";
    QTest::newRow("plus after the last wraps to the first")
        << 2 << Keys{Qt::Key_Plus} << int(Qt::ShiftModifier) << "c0"
        << "1 \u00B7 One";
    QTest::newRow("minus before the first wraps to the last") << 0 << Keys{Qt::Key_Minus} << 0 << "c2"
                                                              << "3 \u00B7 Three";
    QTest::newRow("the keypad's plus and minus")
        << 0 << Keys{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus} << int(Qt::KeypadModifier) << "c1"
        << "2 \u00B7 Two";
    QTest::newRow("round the whole list") << 0 << Keys(3, Qt::Key_PageDown) << 0 << "c0"
                                          << "1 \u00B7 One";
}

// The headers a stream's server wants reach the engine with that stream, and only with it.
void PlayerControllerTest::headersGoWithTheirStream() {
    const QList<StreamHeader> guarded{{"User-Agent", "Box/1.0"}, {"Referer", "http://portal/"}};
    Screen s(channelArgs(0), [&](FakeServices& f) { f.headersFor.insert("c0", guarded); });
    QVERIFY(s.started());
    s.controller->nextChannel();
    QVERIFY(spinUntil([&] { return s.engine().opens.size() == 2; }));
    s.controller->previousChannel();
    QVERIFY(spinUntil([&] { return s.engine().opens.size() == 3; }));
    QCOMPARE(s.engine().opens[0].headers, guarded);
    QCOMPARE(s.engine().opens[1].headers, QList<StreamHeader>{}); // c1 asks for none
    QCOMPARE(s.engine().opens[2].headers, guarded);
}

// The first player opens inside the window; the next one as the user left the last.
void PlayerControllerTest::fullScreenAndVolumeAreKept() {
    auto settings = std::make_shared<QHash<QString, QString>>();
    const auto sharing = [&](FakeServices& f) { f.settings = settings; };
    {
        Screen first(movieArgs(), sharing);
        QVERIFY(first.started());
        QVERIFY(!first.controller->isFullScreen());
        first.controller->handleKey(Qt::Key_F, Qt::NoModifier);
        first.controller->handleKey(Qt::Key_Down, Qt::NoModifier);
        first.controller->handleKey(Qt::Key_M, Qt::NoModifier);
        QVERIFY(first.controller->isFullScreen());
        first.controller->escape();           // out of full screen...
        first.controller->toggleFullScreen(); // ...and in again
        first.controller->close();
        first.controller->setFullScreen(false); // the window put back as the player closes
    }
    Screen second(movieArgs(), sharing);
    QVERIFY(second.started());
    QVERIFY(spinUntil([&] { return second.controller->isFullScreen(); }));
    QCOMPARE(second.controller->volume(), 95);
    QVERIFY(second.controller->isMuted());
    QCOMPARE(second.engine().volume, 95);
    QVERIFY(second.engine().muted);
    QVERIFY(second.engine().hardware);

    settings->insert("player.hardware_decoding", "0"); // turned off in the settings
    Screen third(movieArgs(), sharing);
    QVERIFY(third.started());
    QVERIFY(spinUntil([&] { return !third.engine().hardware; }));
}

void PlayerControllerTest::retryShowsItIsTrying() {
    Screen s(channelArgs(0), [](FakeServices& f) { f.gate->held << "c0"; });
    s.services->gate->failing << "c0";
    s.services->gate->release();
    QVERIFY(spinUntil([&] { return s.controller->hasError(); }));
    QVERIFY(!s.controller->isRetrying());
    QSignalSpy retrying(s.controller.get(), &PlayerController::retryingChanged);
    s.controller->retry();
    // The error stays, busy, until the service answers.
    QVERIFY(s.controller->isRetrying());
    QVERIFY(s.controller->hasError());
    s.controller->retry(); // a second press while it tries does nothing more
    s.services->gate->failing.clear();
    s.services->gate->release();
    QVERIFY(spinUntil([&] { return s.controller->isStarted(); }));
    QVERIFY(!s.controller->hasError());
    QVERIFY(!s.controller->isRetrying());
    QCOMPARE(s.services->resolved.size(), 2);
    QVERIFY(retrying.size() >= 2);
}

void PlayerControllerTest::channelSwitching() {
    QFETCH(int, from);
    QFETCH(Keys, keys);
    QFETCH(int, modifiers);
    QFETCH(QString, ref);
    QFETCH(QString, heading);
    Screen s(channelArgs(from));
    QVERIFY(s.started());
    QCOMPARE(s.controller->channelRef(), QStringLiteral("c%1").arg(from));
    QVERIFY(s.controller->canSwitchChannels());
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    QSignalSpy refChanges(s.controller.get(), &PlayerController::channelRefChanged);

    for (int key : keys) {
        QVERIFY(s.controller->handleKey(key, modifiers));
    }
    QVERIFY(spinUntil([&] { return s.engine().opens.size() == keys.size() + 1; }));
    QCOMPARE(s.controller->channelRef(), ref);
    QCOMPARE(s.controller->heading(), heading);
    QCOMPARE(s.controller->title(), heading.section(QStringLiteral(" \u00B7 "), 1));
    QCOMPARE(refChanges.size(), keys.size());
    QCOMPARE(s.services->resolved.last(), "channel/" + ref);
    QCOMPARE(s.engine().opens.last().address, FakeServices::channelStream(ref));
    QCOMPARE(s.services->enginesCreated, 1); // the same engine, no new page
    QVERIFY(s.engine().live);
    QVERIFY(s.controller->controlsVisible()); // the new name shows
    s.controller->close();
    QVERIFY(s.services->reports.isEmpty()); // channels report no progress
}

void PlayerControllerTest::lateAnswerForAnEarlierChannel_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("late address") << false;
    QTest::newRow("late failure") << true;
}

void PlayerControllerTest::lateAnswerForAnEarlierChannel() {
    QFETCH(bool, fails);
    Screen s(channelArgs(0));
    QVERIFY(s.started());
    s.services->gate->held = {"c1"};
    if (fails) {
        s.services->gate->failing = {"c1"};
    }
    s.controller->nextChannel(); // c1: its answer waits
    QCOMPARE(s.services->resolved.last(), QStringLiteral("channel/c1"));
    s.controller->nextChannel(); // c2 before c1 answered
    QVERIFY(spinUntil([&] { return s.engine().opens.size() == 2; }));
    s.services->gate->release();
    QVERIFY(spinUntil([&] { return s.services->settled(); })); // c1's late answer is in
    QCOMPARE(s.engine().opens.size(), 2);
    QCOMPARE(s.engine().opens.last().address, FakeServices::channelStream("c2"));
    QCOMPARE(s.controller->channelRef(), QStringLiteral("c2"));
    QCOMPARE(s.controller->title(), QStringLiteral("Three"));
    QVERIFY(!s.controller->hasError());
}

void PlayerControllerTest::noChannelSwitching_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("channelRef");

    PlayerArgs movie = movieArgs();
    movie.channels = channelArgs(0).channels;
    movie.channelIndex = 0;
    QTest::newRow("a movie, even given a list") << movie << "Big Buck"
                                                << "";
    PlayerArgs alone = channelArgs(1);
    alone.channels.clear();
    QTest::newRow("a channel without a list") << alone << "Two"
                                              << "c1";
    PlayerArgs elsewhere = channelArgs(1);
    elsewhere.itemRef = QStringLiteral("c9");
    QTest::newRow("a list without the channel") << elsewhere << "Two"
                                                << "c9";
    PlayerArgs single = channelArgs(0);
    single.channels = {channelArgs(0).channels.first()};
    QTest::newRow("a list of one") << single << "1 \u00B7 One"
                                   << "c0";
}

void PlayerControllerTest::noChannelSwitching() {
    QFETCH(PlayerArgs, args);
    QFETCH(QString, heading);
    QFETCH(QString, channelRef);
    Screen s(args);
    QVERIFY(s.started());
    QVERIFY(!s.controller->canSwitchChannels());
    s.controller->handleKey(Qt::Key_PageDown, Qt::NoModifier);
    s.controller->handleKey(Qt::Key_Minus, Qt::NoModifier);
    QTest::qWait(20);
    QCOMPARE(s.services->resolved.size(), 1);
    QCOMPARE(s.engine().opens.size(), 1);
    QCOMPARE(s.controller->heading(), heading);
    QCOMPARE(s.controller->channelRef(), channelRef);
}

// The ring is placed by the channel asked for, whatever the index says, and steps round.
void PlayerControllerTest::channelRing_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("steps"); // +1, +1, -1, -1, -1 from there

    QTest::newRow("at its index") << channelArgs(1) << 3 << 1 << QStringList{"c2", "c0", "c2", "c1", "c0"};
    PlayerArgs stale = channelArgs(2);
    stale.channelIndex = 0;
    QTest::newRow("an index that points elsewhere")
        << stale << 3 << 2 << QStringList{"c0", "c1", "c0", "c2", "c1"};
    PlayerArgs gap = channelArgs(2);
    gap.channels.insert(0, PlayerChannel{QString(), "No reference", QString()});
    gap.channelIndex = 3;
    QTest::newRow("a row without a reference is left out")
        << gap << 3 << 2 << QStringList{"c0", "c1", "c0", "c2", "c1"};
    PlayerArgs missing = channelArgs(0);
    missing.itemRef = QStringLiteral("c9");
    QTest::newRow("a list without the channel") << missing << 0 << -1 << QStringList{};
    PlayerArgs movie = movieArgs();
    movie.channels = channelArgs(0).channels;
    QTest::newRow("not a channel") << movie << 0 << -1 << QStringList{};
}

void PlayerControllerTest::channelRing() {
    QFETCH(PlayerArgs, args);
    QFETCH(QStringList, steps);
    ChannelRing ring = ChannelRing::of(args);
    QTEST(ring.size(), "size");
    QTEST(ring.index(), "index");
    QStringList walked;
    if (ring.canStep()) {
        for (int by : {1, 1, -1, -1, -1}) {
            walked << ring.step(by).ref;
        }
    }
    QCOMPARE(walked, steps);
}

void PlayerControllerTest::nowAndNext_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<QList<NowNextModel>>("answers"); // for c0
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("shown");

    const auto news = programme("Morning News", localAt(20, 0), localAt(21, 30));
    const auto weather = programme("Weather", localAt(21, 30), localAt(21, 45));
    const QList<NowNextModel> both{nowNextOf("c0", news, weather)};
    const QDateTime during = localAt(20, 10);
    const QStringList c0{"c0"};
    QTest::newRow("now and next") << channelArgs(0) << both << false << during << c0
                                  << "now=Morning News (20:00 \u2013 21:30) next=Weather";
    QTest::newRow("only next known") << channelArgs(0) << QList<NowNextModel>{nowNextOf("c0", {}, weather)}
                                     << false << during << c0 << "now= () next=Weather";
    QTest::newRow("a channel the guide does not know")
        << channelArgs(0) << QList<NowNextModel>{} << false << during << c0 << "now= () next=";
    QTest::newRow("the guide fails") << channelArgs(0) << both << true << during << c0 << "now= () next=";
    // The service's clock may be behind ours: what is over by ours is not shown.
    QTest::newRow("now already over by our clock") << channelArgs(0) << both << false << localAt(21, 35) << c0
                                                   << "now=Weather (21:30 \u2013 21:45) next=";
    QTest::newRow("both over") << channelArgs(0) << both << false << localAt(22, 0) << c0 << "now= () next=";
    PlayerArgs alone = channelArgs(0);
    alone.channels.clear();
    QTest::newRow("a channel without a list")
        << alone << both << false << during << c0 << "now=Morning News (20:00 \u2013 21:30) next=Weather";
    PlayerArgs noProfile = channelArgs(0);
    noProfile.profileUuid.reset();
    noProfile.streamUrl = QStringLiteral("http://127.0.0.1:9/live/c0.ts");
    QTest::newRow("a channel of no profile")
        << noProfile << both << false << during << QStringList{} << "now= () next=";
    QTest::newRow("a movie") << movieArgs() << both << false << during << QStringList{} << "now= () next=";
}

void PlayerControllerTest::nowAndNext() {
    QFETCH(PlayerArgs, args);
    QFETCH(QList<NowNextModel>, answers);
    QFETCH(bool, fails);
    QFETCH(QDateTime, clock);
    QFETCH(QStringList, asked);
    QFETCH(QString, shown);
    Screen s(args, [&](FakeServices& f) {
        f.programmes["c0"] = answers;
        f.programmesFail = fails;
        f.clockFn = [clock] { return clock; };
    });
    QVERIFY(s.started());
    QVERIFY(spinUntil([&] { return s.services->programmeAsks.size() == asked.size(); }));
    QVERIFY(spinUntil([&] { return s.services->settled(); })); // the answer, if any, is in
    QCOMPARE(s.services->programmeAsks, asked);
    QCOMPARE(programmesOf(*s.controller), shown);
    QVERIFY(!s.controller->hasError()); // the guide never stops playback
    QVERIFY(s.controller->isStarted());
}

void PlayerControllerTest::nowAndNextFollowTheChannel() {
    const auto at = [](const QString& title) { return programme(title, localAt(20, 0), localAt(21, 0)); };
    Screen s(channelArgs(0), [&](FakeServices& f) {
        f.clockFn = [] { return localAt(20, 30); };
        for (const QString ref : {"c0", "c1", "c2"}) {
            f.programmes[ref] = {nowNextOf(ref, at("Now on " + ref), at("Next on " + ref))};
        }
    });
    QVERIFY(s.started());
    QVERIFY(spinUntil([&] { return s.controller->nowTitle() == QStringLiteral("Now on c0"); }));
    QCOMPARE(s.controller->nextTitle(), QStringLiteral("Next on c0"));

    QSignalSpy changes(s.controller.get(), &PlayerController::programmesChanged);
    s.services->gate->heldProgrammes = {"c1"};
    s.controller->nextChannel(); // c1: its answer waits
    // The earlier channel's programmes are gone at once.
    QCOMPARE(programmesOf(*s.controller), QStringLiteral("now= () next="));
    s.controller->nextChannel(); // c2 before c1 answered
    QVERIFY(spinUntil([&] { return s.controller->nowTitle() == QStringLiteral("Now on c2"); }));
    s.services->gate->heldProgrammes.clear();
    s.services->gate->release();
    QVERIFY(spinUntil([&] { return s.services->settled(); })); // c1's late answer is in
    QCOMPARE(s.services->programmeAsks, (QStringList{"c0", "c1", "c2"}));
    QCOMPARE(s.controller->channelRef(), QStringLiteral("c2"));
    QCOMPARE(programmesOf(*s.controller),
             QStringLiteral("now=Now on c2 (20:00 \u2013 21:00) next=Next on c2"));
    QCOMPARE(changes.size(), 2); // cleared, then c2's; c1's late answer changed nothing

    s.controller->previousChannel(); // back to c1, asked again
    QVERIFY(spinUntil([&] { return s.controller->nowTitle() == QStringLiteral("Now on c1"); }));
    s.controller->close();
    const qsizetype asks = s.services->programmeAsks.size();
    s.controller->handleKey(Qt::Key_PageDown, Qt::NoModifier);
    QTest::qWait(20);
    QCOMPARE(s.services->programmeAsks.size(), asks); // a closed screen asks nothing
}

void PlayerControllerTest::nowAndNextWhenTheProgrammeEnds() {
    // A clock that runs, from a second before a programme ends.
    const QDateTime base = localAt(21, 0).addSecs(-1);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto first = programme("First Half", localAt(20, 0), localAt(21, 0));
    const auto second = programme("Second Half", localAt(21, 0), localAt(22, 0));
    const auto late = programme("Late Show", localAt(22, 0), localAt(23, 0));
    Screen s(channelArgs(0), [&](FakeServices& f) {
        f.clockFn = [base, elapsed] { return base.addMSecs(elapsed.elapsed()); };
        // Asked again once the first half is over: the second half is on, the late show next.
        f.programmes["c0"] = {nowNextOf("c0", first, second), nowNextOf("c0", second, late)};
    });
    QVERIFY(s.started());
    QVERIFY(spinUntil([&] { return !s.services->programmeAsks.isEmpty(); }));
    QVERIFY(spinUntil([&] {
        return programmesOf(*s.controller) ==
               QStringLiteral("now=Second Half (21:00 \u2013 22:00) next=Late Show");
    }));
    QCOMPARE(s.services->programmeAsks, (QStringList{"c0", "c0"}));
}

// The heading, the volume and "Off" are composed on read, so a change of language reaches
// the screen at once; numbers take the language's digits and are never grouped.
void PlayerControllerTest::textsFollowTheLanguage() {
    PlayerArgs args = channelArgs(1);
    while (args.channels.size() < 1300) {
        args.channels.push_back({QStringLiteral("x%1").arg(args.channels.size()), "More", QString()});
    }
    Screen s(args);
    QVERIFY(s.started());
    s.controller->handleKey(Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(s.controller->heading(), QStringLiteral("2 \u00B7 Two"));
    QCOMPARE(s.controller->volumeText(), QStringLiteral("Volume 95%"));
    QSignalSpy headings(s.controller.get(), &PlayerController::titleChanged);
    QSignalSpy volumes(s.controller.get(), &PlayerController::volumeChanged);

    Translations::instance()->use(QStringLiteral("ar"));
    QCOMPARE(headings.size(), 1);
    QCOMPARE(volumes.size(), 1);
    QCOMPARE(s.controller->heading(), QStringLiteral("\u200F\u0662 \u00B7 Two"));
    QCOMPARE(s.controller->volumeText(), QStringLiteral("مستوى الصوت ٩٥٪"));
    s.controller->pickSubtitles();
    QCOMPARE(labelsOf(*s.controller->subtitleTracks()).first(), QStringLiteral("إيقاف"));
    s.controller->toggleMute();
    QCOMPARE(s.controller->volumeText(), QStringLiteral("الصوت مكتوم"));

    Translations::instance()->use(QStringLiteral("en"));
    QCOMPARE(headings.size(), 2);
    QCOMPARE(s.controller->volumeText(), QStringLiteral("Muted"));
    s.controller->toggleMute();
    // A long list: the number stays one word, as before ("1284", not "1,284").
    for (int i = 0; i < 18; ++i) { // back from the second, round to the 1284th
        s.controller->previousChannel();
    }
    QCOMPARE(s.controller->heading(), QStringLiteral("1284 \u00B7 More"));
    QCOMPARE(s.controller->volumeText(), QStringLiteral("Volume 95%"));
}

// The slider sets the level and unmutes, says so on the slider alone (no indicator), and
// the next player starts where it was left.
void PlayerControllerTest::volumeSlider() {
    auto settings = std::make_shared<QHash<QString, QString>>();
    const auto sharing = [&](FakeServices& f) { f.settings = settings; };
    {
        Screen first(movieArgs(), sharing);
        QVERIFY(first.started());
        first.controller->setVolume(60);
        QVERIFY(!first.controller->volumeShown());
        first.controller->toggleMute();
        QSignalSpy changed(first.controller.get(), &PlayerController::volumeChanged);
        first.controller->setVolume(42);
        QCOMPARE(first.controller->volume(), 42);
        QVERIFY(!first.controller->isMuted());
        QCOMPARE(first.engine().volume, 42);
        QVERIFY(!first.engine().muted);
        QCOMPARE(changed.size(), 1);
        first.controller->setVolume(250); // beyond the end: the end
        QCOMPARE(first.engine().volume, 100);
        first.controller->setVolume(30);
        first.controller->setVolume(30); // the same level: nothing moves
        QCOMPARE(changed.size(), 3);
        first.controller->toggleMute(); // the mute button
    }
    Screen second(movieArgs(), sharing);
    QVERIFY(second.started());
    QVERIFY(spinUntil([&] { return second.engine().volume == 30; }));
    QVERIFY(second.engine().muted);
}

void PlayerControllerTest::speedAndPicture_data() {
    QTest::addColumn<PlayerArgs>("args");
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("speedText");

    PlayerArgs file;
    file.title = QStringLiteral("clip.mkv");
    file.itemType = ItemType::Movie;
    file.streamUrl = QStringLiteral("/home/me/clip.mkv");
    QTest::newRow("a film, faster") << movieArgs() << 1.5 << 1.5 << "1.5\u00D7";
    QTest::newRow("a file, slower") << file << 0.75 << 0.75 << "0.75\u00D7";
    QTest::newRow("a speed not offered") << movieArgs() << 3.0 << 1.0 << "1\u00D7";
    QTest::newRow("a channel plays as it is sent") << channelArgs(0) << 2.0 << 1.0 << "1\u00D7";
}

// The speed applies to films and files only; the picture's shape to anything, and both stay
// for the screen (a channel switched keeps the shape).
void PlayerControllerTest::speedAndPicture() {
    QFETCH(PlayerArgs, args);
    QFETCH(double, asked);
    QFETCH(double, speed);
    QFETCH(QString, speedText);
    Screen s(args);
    QVERIFY(s.started());
    QCOMPARE(s.controller->canChangeSpeed(), !args.isLive());
    s.controller->setSpeed(asked);
    QCOMPARE(s.controller->speed(), speed);
    QCOMPARE(s.engine().speed, speed);
    QCOMPARE(s.controller->speedText(), speedText);

    QCOMPARE(s.controller->pictureShapeText(), QStringLiteral("Fit"));
    s.controller->setPictureShape(int(PictureShape::Standard));
    QCOMPARE(s.engine().shape, PictureShape::Standard);
    QCOMPARE(s.controller->pictureShapeText(), QStringLiteral("4:3"));
    s.controller->setPictureShape(9); // no such shape
    QCOMPARE(s.controller->pictureShape(), PictureShape::Standard);
    s.controller->nextChannel();
    QCOMPARE(s.engine().shape, PictureShape::Standard);

    // The menus' rows, the current one among them.
    const QVariantList speeds = s.controller->speedChoices();
    QCOMPARE(speeds.size(), 6);
    QCOMPARE(speeds.at(2).toMap().value("label").toString(), QStringLiteral("Normal"));
    const QVariantList shapes = s.controller->pictureShapeChoices();
    QStringList shapeLabels;
    for (const QVariant& shape : shapes) {
        shapeLabels << shape.toMap().value("label").toString();
    }
    QCOMPARE(shapeLabels, (QStringList{"Fit", "Fill", "16:9", "4:3"}));
    QCOMPARE(shapes.at(3).toMap().value("value").toInt(), s.controller->pictureShapeValue());
}

void PlayerControllerTest::timeUnderThePointer_data() {
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("time");
    QTest::newRow("length not known yet") << 0.0 << 0.5 << "";
    QTest::newRow("the middle of an hour and a bit") << 3847.2 << 0.5 << "32:04";
    QTest::newRow("the start") << 3847.2 << 0.0 << "00:00";
    QTest::newRow("the end") << 3847.2 << 1.0 << "1:04:07";
    QTest::newRow("past the end, as a pointer at the bar's edge") << 600.0 << 1.2 << "10:00";
    QTest::newRow("before the start") << 600.0 << -0.1 << "00:00";
    QTest::newRow("not a number") << 600.0 << qQNaN() << "";
}

void PlayerControllerTest::timeUnderThePointer() {
    QFETCH(double, duration);
    QFETCH(double, share);
    QFETCH(QString, time);
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.engine().playAt(12, duration);
    QCOMPARE(s.controller->timeAt(share), time);
}

// An open menu keeps the controls up while the film plays; once it closes they hide as usual.
void PlayerControllerTest::menusHoldTheControls() {
    Screen s(movieArgs());
    QVERIFY(s.started());
    s.controller->holdControls(true);
    QVERIFY(outlastPeriods(s.services->t.overlayHide, 3));
    QVERIFY(s.controller->controlsVisible());
    s.controller->holdControls(false);
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
}

void PlayerControllerTest::atTheEnd_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("nothing chosen: the last picture") << QString() << false;
    QTest::newRow("stop") << "stop" << false;
    QTest::newRow("back to the page") << "leave" << true;
}

// At the end of a film the position counts as watched either way; then the player stays on
// its last picture with the controls up, or goes, as the settings say.
void PlayerControllerTest::atTheEnd() {
    QFETCH(QString, stored);
    QFETCH(bool, leaves);
    Screen s(movieArgs(), [&](FakeServices& f) {
        if (!stored.isNull()) {
            f.settings->insert("player.at_end", stored);
        }
    });
    QVERIFY(s.started());
    s.engine().playAt(10, 5400);
    QVERIFY(spinUntil([&] { return !s.controller->controlsVisible(); }));
    s.engine().finish();
    QCOMPARE(s.engine().disposed, leaves);
    QVERIFY(leaves || s.controller->controlsVisible());
    QVERIFY(!s.services->reports.isEmpty());
    QCOMPARE(s.services->reports.first().positionSeconds, 5400);
    // Leaving reports the end once more as it closes; staying reports nothing more yet.
    QCOMPARE(s.services->reports.size(), leaves ? 2 : 1);
}

void PlayerControllerTest::externalPlayerArguments_data() {
    using external_player::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<StreamHeader>>("headers");
    QTest::addColumn<QStringList>("arguments");

    const QList<StreamHeader> guarded{
        {"User-Agent", "Box/1.0 (Linux)"}, {"Referer", "http://portal.example/"}, {"Cookie", "a=1, b=2"}};
    QTest::newRow("mpv: each header its own option, a comma kept in its value")
        << int(Kind::Mpv) << "http://h.example/live/1.ts" << guarded
        << QStringList{"--user-agent=Box/1.0 (Linux)",
                       "--referrer=http://portal.example/",
                       "--http-header-fields-append=Cookie: a=1, b=2",
                       "--force-window=yes",
                       "--",
                       "http://h.example/live/1.ts"};
    QTest::newRow("VLC: the agent and the referrer only")
        << int(Kind::Vlc) << "http://h.example/live/1.ts" << guarded
        << QStringList{"--http-user-agent=Box/1.0 (Linux)", "--http-referrer=http://portal.example/", "--",
                       "http://h.example/live/1.ts"};
    QTest::newRow("an address as sources write it is encoded once")
        << int(Kind::Vlc) << "http://h.example/vod/The Matrix (1999).mp4" << QList<StreamHeader>{}
        << QStringList{"--", "http://h.example/vod/The%20Matrix%20(1999).mp4"};
    QTest::newRow("a header that would split the request is left out")
        << int(Kind::Mpv) << "https://h.example/a.m3u8"
        << QList<StreamHeader>{{"User-Agent", "Box\r\nX-Evil: 1"}, {"Referer", "http://ok.example/"}}
        << QStringList{"--referrer=http://ok.example/", "--force-window=yes", "--",
                       "https://h.example/a.m3u8"};
    QTest::newRow("a local file as it is")
        << int(Kind::Mpv) << "/home/me/Videos/--version.mkv" << QList<StreamHeader>{}
        << QStringList{"--force-window=yes", "--", "/home/me/Videos/--version.mkv"};
}

void PlayerControllerTest::externalPlayerArguments() {
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QList<StreamHeader>, headers);
    QFETCH(QStringList, arguments);
    QCOMPARE(external_player::argumentsFor(external_player::Kind(kind), address, headers), arguments);
}

namespace {
// A PATH of stand-ins that write the arguments they were started with, one a line, to
// <name>.args beside them, and nothing else.
struct FakePlayers {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");

    explicit FakePlayers(const QStringList& names) {
        for (const QString& name : names) {
            QFile script(dir.filePath(name));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir.path()));
    }
    ~FakePlayers() { qputenv("PATH", oldPath); }
    // What `name` was started with; empty until it ran.
    QStringList argumentsOf(const QString& name) const {
        QFile f(dir.filePath(name + ".args"));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

QStringList idsOf(const QVariantList& players) {
    QStringList ids;
    for (const QVariant& p : players) {
        ids << p.toMap().value("id").toString();
    }
    return ids;
}
} // namespace

// A channel handed to the mpv found in PATH, with its headers, as arguments and never through
// a shell; the player here pauses. Nothing is offered before the stream's address is known.
void PlayerControllerTest::openInExternalPlayer() {
    FakePlayers fakes({"mpv", "xdg-open"});
    QVERIFY(fakes.dir.isValid());
    const QList<StreamHeader> guarded{{"User-Agent", "Box/1.0"}, {"Referer", "http://portal/"}};
    Screen s(channelArgs(0), [&](FakeServices& f) {
        f.gate->held << "c0";
        f.headersFor.insert("c0", guarded);
    });
    s.controller->findExternalPlayers();
    QVERIFY(!s.controller->canOpenExternally());
    QVERIFY(s.controller->externalPlayers().isEmpty());
    s.services->gate->release();
    QVERIFY(s.started());
    QVERIFY(s.controller->canOpenExternally());
    QCOMPARE(idsOf(s.controller->externalPlayers()), (QStringList{"mpv", "desktop"}));
    QCOMPARE(s.controller->externalPlayers().first().toMap().value("label").toString(),
             QStringLiteral("Open in mpv"));

    s.controller->openExternally("mpv");
    QVERIFY(spinUntil([&] { return !fakes.argumentsOf("mpv").isEmpty(); }));
    QCOMPARE(fakes.argumentsOf("mpv"),
             (QStringList{"--user-agent=Box/1.0", "--referrer=http://portal/", "--force-window=yes", "--",
                          FakeServices::channelStream("c0")}));
    QVERIFY(!s.controller->isPlaying());
    QCOMPARE(s.controller->notice(), QStringLiteral("Opened in mpv."));
    QVERIFY(spinUntil([&] { return s.controller->notice().isEmpty(); }));

    // The desktop's own choice: the address, for whatever the desktop opens it with.
    s.controller->openExternally("desktop");
    QVERIFY(spinUntil([&] { return !fakes.argumentsOf("xdg-open").isEmpty(); }));
    QCOMPARE(fakes.argumentsOf("xdg-open"), QStringList{FakeServices::channelStream("c0")});

    // A player asked for that is not there (uninstalled since the menu was filled).
    s.controller->openExternally("vlc");
    QCOMPARE(s.controller->notice(), QStringLiteral("That player is no longer installed."));

    // An address with a shell's characters reaches the program as one argument, run by no shell.
    PlayerArgs file;
    file.title = QStringLiteral("odd");
    file.itemType = ItemType::Movie;
    file.streamUrl = fakes.dir.filePath("a b; touch pwned; $(touch pwned2).mkv");
    Screen other(file);
    QVERIFY(other.started());
    QFile::remove(fakes.dir.filePath("mpv.args"));
    other.controller->openExternally("mpv");
    QVERIFY(spinUntil([&] { return !fakes.argumentsOf("mpv").isEmpty(); }));
    QCOMPARE(fakes.argumentsOf("mpv").last(), *file.streamUrl);
    QVERIFY(!QFile::exists(fakes.dir.filePath("pwned")));
    QVERIFY(!QFile::exists("pwned2"));
}

void PlayerControllerTest::channelList_data() {
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<QString>("heading");

    const QStringList second{"channel/c1"};
    QTest::newRow("L opens it on the channel playing")
        << Keys{Qt::Key_L} << true << 1 << second << "2 \u00B7 Two";
    QTest::newRow("down and Enter switch, and it closes")
        << Keys{Qt::Key_L, Qt::Key_Down, Qt::Key_Return} << false << 2
        << QStringList{"channel/c1", "channel/c2"} << "3 \u00B7 Three";
    QTest::newRow("the keypad's Enter") << Keys{Qt::Key_L, Qt::Key_Up, Qt::Key_Enter} << false << 0
                                        << QStringList{"channel/c1", "channel/c0"} << "1 \u00B7 One";
    QTest::newRow("the ends hold the highlight: no wrapping")
        << Keys{Qt::Key_L, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown} << true << 2 << second
        << "2 \u00B7 Two";
    QTest::newRow("home and end") << Keys{Qt::Key_L, Qt::Key_Home} << true << 0 << second << "2 \u00B7 Two";
    QTest::newRow("page up stops at the first")
        << Keys{Qt::Key_L, Qt::Key_End, Qt::Key_PageUp} << true << 0 << second << "2 \u00B7 Two";
    QTest::newRow("Enter on the channel playing only closes it")
        << Keys{Qt::Key_L, Qt::Key_Return} << false << 1 << second << "2 \u00B7 Two";
    QTest::newRow("Escape closes it without switching, still in full screen")
        << Keys{Qt::Key_L, Qt::Key_Down, Qt::Key_Escape} << false << 2 << second << "2 \u00B7 Two";
    QTest::newRow("L again closes it")
        << Keys{Qt::Key_L, Qt::Key_L} << false << 1 << second << "2 \u00B7 Two";
    QTest::newRow("opened again, it starts on the channel playing")
        << Keys{Qt::Key_L, Qt::Key_Down, Qt::Key_Escape, Qt::Key_L} << true << 1 << second << "2 \u00B7 Two";
    QTest::newRow("page down switches once it is closed")
        << Keys{Qt::Key_L, Qt::Key_Escape, Qt::Key_PageDown} << false << 1
        << QStringList{"channel/c1", "channel/c2"} << "3 \u00B7 Three";
}

// The side list by keyboard: the arrows move through it rather than the volume, Enter plays,
// Escape closes only the list; the controls make room for it while it shows.
void PlayerControllerTest::channelList() {
    QFETCH(Keys, keys);
    QFETCH(bool, open);
    QFETCH(int, highlighted);
    QFETCH(QStringList, resolved);
    QFETCH(QString, heading);
    Screen s(channelArgs(1));
    QVERIFY(s.started());
    s.controller->setFullScreen(true);
    ChannelListModel* list = s.controller->channelList();
    QCOMPARE(list->count(), 3);
    for (int key : keys) {
        QVERIFY(s.controller->handlesKey(key, Qt::NoModifier));
        QVERIFY(s.controller->handleKey(key, Qt::NoModifier));
        if (key == Qt::Key_L && s.controller->isChannelListOpen()) {
            QVERIFY(!s.controller->controlsVisible());
        }
    }
    QVERIFY(spinUntil([&] { return s.services->settled(); }));
    QCOMPARE(s.controller->isChannelListOpen(), open);
    QCOMPARE(list->highlightedRow(), highlighted);
    QCOMPARE(s.services->resolved, resolved);
    QCOMPARE(s.controller->heading(), heading);
    const int playing = int(resolved.last().back().digitValue());
    QCOMPARE(list->currentRow(), playing);
    QVERIFY(list->data(list->index(playing), ChannelListModel::CurrentRole).toBool());
    QCOMPARE(s.engine().volume, 100); // the arrows never reached the volume
    QVERIFY(s.controller->isFullScreen());
    QVERIFY(!s.engine().disposed);
    if (!open) {
        QVERIFY(s.controller->controlsVisible());
    }
}

// The rows the list shows are asked for in one request and follow the clock: a programme that
// ends gives way to the next and its channel is asked again; a failed request leaves rows empty.
void PlayerControllerTest::channelListProgrammes() {
    QDateTime time = localAt(20, 30);
    const auto news = programme("News", localAt(20, 0), localAt(21, 0));
    const auto film = programme("Film", localAt(21, 0), localAt(23, 0));
    Screen s(channelArgs(0), [&](FakeServices& f) {
        f.t.guideTick = 20ms;
        f.clockFn = [&time] { return time; };
        f.programmes["c1"] = {nowNextOf("c1", news, film), nowNextOf("c1", film, std::nullopt)};
    });
    QVERIFY(s.started());
    ChannelListModel* list = s.controller->channelList();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changes(list, &QAbstractItemModel::dataChanged);
    s.controller->openChannelList();
    for (int row = 2; row >= 0; --row) {
        list->rowShown(row);
    }
    QVERIFY(spinUntil([&] { return s.services->programmeBatches.size() == 1 && s.services->settled(); }));
    QCOMPARE(s.services->programmeBatches.first(), (QStringList{"c0", "c1", "c2"}));
    auto row = [&](int r) {
        const QModelIndex i = list->index(r);
        return QStringLiteral("%1 %2 now=%3 (%4) next=%5 current=%6")
            .arg(i.data(ChannelListModel::NumberRole).toString(),
                 i.data(ChannelListModel::NameRole).toString(),
                 i.data(ChannelListModel::NowTitleRole).toString())
            .arg(i.data(ChannelListModel::NowProgressRole).toDouble())
            .arg(i.data(ChannelListModel::NextTitleRole).toString())
            .arg(i.data(ChannelListModel::CurrentRole).toBool() ? "yes" : "no");
    };
    QCOMPARE(row(0), QStringLiteral("1 One now= (-1) next= current=yes"));
    QCOMPARE(row(1), QStringLiteral("2 Two now=News (0.5) next=Film current=no"));
    QVERIFY(!changes.isEmpty());

    // Rows shown again are not asked again.
    list->rowShown(1);
    QCoreApplication::processEvents();
    QCOMPARE(s.services->programmeBatches.size(), 1);

    time = localAt(21, 30);
    QVERIFY(spinUntil([&] { return row(1) == QStringLiteral("2 Two now=Film (0.25) next= current=no"); }));
    QVERIFY(spinUntil([&] { return s.services->programmeBatches.size() == 2 && s.services->settled(); }));
    QCOMPARE(s.services->programmeBatches.last(), QStringList{"c1"});

    // Switching from the list marks the new channel.
    s.controller->playChannelAt(1);
    QCOMPARE(row(0), QStringLiteral("1 One now= (-1) next= current=no"));
    QCOMPARE(row(1), QStringLiteral("2 Two now=Film (0.25) next= current=yes"));
    QCOMPARE(s.controller->heading(), QStringLiteral("2 \u00B7 Two"));
    // The overlay's progress of the programme on now moves with the clock too.
    QVERIFY(spinUntil([&] { return s.controller->nowProgress() == 0.25; }));
    QSignalSpy progress(s.controller.get(), &PlayerController::nowProgressChanged);
    time = localAt(22, 0);
    QVERIFY(progress.wait());
    QCOMPARE(s.controller->nowProgress(), 0.5);

    // Rows the view showed before the player started are asked for once it has.
    {
        auto services = std::make_shared<FakeServices>();
        PlayerController early;
        early.setServices(services);
        early.setArgs(channelArgs(0));
        early.channelList()->rowShown(0);
        early.channelList()->rowShown(2);
        early.start();
        QVERIFY(spinUntil([&] { return services->programmeBatches.size() == 1 && services->settled(); }));
        QCOMPARE(services->programmeBatches.first(), (QStringList{"c0", "c2"}));
    }

    // The guide failing leaves the rows without programmes, and nothing else.
    Screen failing(channelArgs(0), [](FakeServices& f) { f.programmesFail = true; });
    QVERIFY(failing.started());
    failing.controller->channelList()->rowShown(1);
    QVERIFY(spinUntil(
        [&] { return failing.services->programmeBatches.size() == 1 && failing.services->settled(); }));
    QVERIFY(!failing.controller->channelList()
                 ->data(failing.controller->channelList()->index(1), ChannelListModel::HasNowRole)
                 .toBool());
    QVERIFY(!failing.controller->hasError());

    // Closed, the screen asks for nothing more.
    s.controller->close();
    list->rowShown(2);
    QCoreApplication::processEvents();
    QCOMPARE(s.services->programmeBatches.size(), 2);
}

// A film, or a channel without neighbours, has no list: L does nothing there.
void PlayerControllerTest::noChannelListWithoutAList() {
    PlayerArgs alone = channelArgs(0);
    alone.channels = {alone.channels.first()};
    for (const PlayerArgs& args : {movieArgs(), alone}) {
        Screen s(args);
        QVERIFY(s.started());
        QVERIFY(!s.controller->handlesKey(Qt::Key_L, Qt::NoModifier));
        QVERIFY(!s.controller->handleKey(Qt::Key_L, Qt::NoModifier));
        QVERIFY(!s.controller->isChannelListOpen());
        s.controller->openChannelList();
        QVERIFY(!s.controller->isChannelListOpen());
        QVERIFY(s.controller->handlesKey(Qt::Key_Up, Qt::NoModifier)); // still the volume
    }
}

QTEST_MAIN(PlayerControllerTest)
#include "tst_player_controller.moc"
