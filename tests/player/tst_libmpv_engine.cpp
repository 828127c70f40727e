// Real libmpv on media made by ffmpeg, served from 127.0.0.1. Needs a display (Xvfb).
#include "TestHelpers.h"
#include "lib/player/LibmpvPlayerEngine.h"
#include "lib/player/MpvBackend.h"
#include "lib/player/MpvVideoItem.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

#include <clocale>

using namespace solvane;
using namespace std::chrono_literals;
using solvane::test::await;
using solvane::test::spinUntil;
using solvane::test::TestMediaServer;

namespace {
Timings quickReconnects() {
    Timings t;
    t.stallWatchdog = 5000ms;
    t.reconnectBase = 200ms; // 0.2, 0.4, 0.8, 1.6, 3.2 s
    t.reconnectMax = 3200ms;
    return t;
}

MpvConfig headless() {
    MpvConfig c;
    c.renderVideo = false;
    c.audioOutput = QStringLiteral("null");
    return c;
}

QString mpvProperty(LibmpvPlayerEngine& engine, const char* name) {
    char* value = mpv_get_property_string(engine.mpvCore()->handle(), name);
    const QString out = QString::fromUtf8(value);
    mpv_free(value);
    return out;
}

// Share of sampled pixels that are clearly not black.
double litShare(const QImage& image) {
    int lit = 0, total = 0;
    for (int y = 4; y < image.height(); y += 8) {
        for (int x = 4; x < image.width(); x += 8) {
            ++total;
            lit += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
        }
    }
    return total ? double(lit) / total : 0;
}

// A plain white item, standing for the player's controls drawn over the video.
class WhiteSquare : public QQuickItem {
public:
    explicit WhiteSquare(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        auto* node = old ? static_cast<QSGSimpleRectNode*>(old) : new QSGSimpleRectNode;
        node->setRect(boundingRect());
        node->setColor(Qt::white);
        return node;
    }
};

// Records what an engine reports during a test.
struct Watch {
    QList<PlayerError> errors;
    QList<double> positions;
    int reconnects = 0;
    qsizetype positionsAtReconnect = -1;

    explicit Watch(LibmpvPlayerEngine& engine) {
        QObject::connect(&engine, &MediaPlayerEngine::errorOccurred,
                         [this](const PlayerError& e) { errors << e; });
        QObject::connect(&engine, &MediaPlayerEngine::positionChanged, [this](double p) { positions << p; });
        QObject::connect(&engine, &ReconnectingPlayerEngine::reconnecting, [this] {
            ++reconnects;
            positionsAtReconnect = positions.size();
        });
    }
    bool gaveUp() const { return !errors.isEmpty() && !errors.last().recoverable; }
    // How far playback has moved since the last reconnection.
    double progressSinceReconnect() const {
        if (positionsAtReconnect < 0 || positions.size() <= positionsAtReconnect + 1) {
            return 0;
        }
        return positions.last() - positions[positionsAtReconnect];
    }
};
} // namespace

class LibmpvEngineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rendersAPicture_data();
    void rendersAPicture();
    void listsAndSelectsTracks();
    void localFilePlaysToItsEnd();
    void decodesOnTheGpuUnlessTurnedOff();
    void speedAndPictureShapeLastAcrossLoads();
    void sendsTheHeadersTheSourceWants_data();
    void sendsTheHeadersTheSourceWants();
    void playsAddressesAsSourcesWriteThem_data();
    void playsAddressesAsSourcesWriteThem();
    void reconnectsWhenTheServerComesBack_data();
    void reconnectsWhenTheServerComesBack();
    void givesUpWhenTheServerStaysDown();
    void badAddressFailsTheOpen_data();
    void badAddressFailsTheOpen();
    void failureReasons_data();
    void failureReasons();

private:
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_hls;
};

void LibmpvEngineTest::initTestCase() {
    if (!test::media::ffmpegAvailable()) {
        QSKIP("ffmpeg is needed to make the test media");
    }
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(test::media::makeClipWithTracks(m_clip, 20));
    m_hls = m_dir.filePath(QStringLiteral("hls"));
    QVERIFY(test::media::makeHls(m_hls, 40));
}

void LibmpvEngineTest::rendersAPicture_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("direct");
    // Covering the window, mpv draws straight into it; elsewhere through the item's texture.
    QTest::newRow("whole window") << QRect(0, 0, 320, 240) << true;
    QTest::newRow("part of the window") << QRect(40, 30, 200, 150) << false;
}

void LibmpvEngineTest::rendersAPicture() {
    QFETCH(QRect, area);
    QFETCH(bool, direct);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(320, 240);
    auto* video = new MpvVideoItem(window.contentItem());
    video->setPosition(area.topLeft());
    video->setSize(area.size());
    // Controls over the picture must stay visible whichever way the video is drawn.
    auto* control = new WhiteSquare(window.contentItem());
    control->setPosition(QPointF(area.x() + 20, area.y() + 20));
    control->setSize(QSizeF(32, 32));
    MpvConfig config;
    config.audioOutput = QStringLiteral("null");
    LibmpvPlayerEngine engine(Timings{}, config);
    video->setEngine(&engine);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy firstFrame(video, &MpvVideoItem::firstFramePresented);
    await(engine.open(m_clip)); // waits for the view's render context before loading
    QVERIFY(firstFrame.wait(10000) || firstFrame.size() == 1);
    QVERIFY(spinUntil([&] { return video->framesPresented() >= 3; }));
    QCOMPARE(video->drawsDirectly(), direct);
    auto checkPicture = [&](const QRect& where) {
        const QImage picture = window.grabWindow();
        QVERIFY2(litShare(picture.copy(where)) > 0.5, "the video view stayed black");
        const QRect square = control->mapRectToScene(control->boundingRect()).toRect();
        QCOMPARE(picture.pixelColor(square.center()), QColor(Qt::white));
        // The video keeps to its item: the window's own colour shows around it.
        if (where.x() > 4) {
            QCOMPARE(qGray(picture.pixel(2, 2)), 0);
        }
    };
    checkPicture(area);
    if (QTest::currentTestFailed()) {
        return;
    }

    // Moved into the other arrangement, it goes on playing drawn the other way.
    const QRect other = direct ? QRect(40, 30, 200, 150) : QRect(0, 0, 320, 240);
    video->setPosition(other.topLeft());
    video->setSize(other.size());
    const int before = video->framesPresented();
    QVERIFY(spinUntil(
        [&] { return video->drawsDirectly() != direct && video->framesPresented() >= before + 3; }));
    checkPicture(other);
    if (QTest::currentTestFailed()) {
        return;
    }

    engine.dispose();
    QVERIFY(engine.mpvCore() == nullptr);
    // The view lets go of the player too; the window keeps working.
    QVERIFY(spinUntil([&] { return !window.grabWindow().isNull(); }));
}

void LibmpvEngineTest::listsAndSelectsTracks() {
    LibmpvPlayerEngine engine(Timings{}, headless());
    await(engine.open(m_clip));
    engine.pause(); // the list goes when the media ends; keep it
    const auto ofType = [&](const char* type) {
        QList<MediaTrack> out;
        for (const MediaTrack& t : engine.tracks()) {
            if (t.type == QLatin1String(type)) {
                out.push_back(t);
            }
        }
        return out;
    };
    const bool listed =
        spinUntil([&] { return ofType("audio").size() == 2 && ofType("sub").size() == 1; }, 30000);
    QVERIFY2(listed, qPrintable(QStringLiteral("%1 audio, %2 subtitle tracks")
                                    .arg(ofType("audio").size())
                                    .arg(ofType("sub").size())));

    const QList<MediaTrack> audio = ofType("audio");
    QCOMPARE(audio[0].id, QStringLiteral("1"));
    QCOMPARE(audio[0].lang, QStringLiteral("eng"));
    QCOMPARE(audio[0].codec, QStringLiteral("mp2"));
    QVERIFY(audio[0].channelCount >= 1);
    // mpv lists the tracks first and chooses among them a moment later.
    QVERIFY(spinUntil([&] { return ofType("audio").value(0).selected; }));
    QCOMPARE(audio[1].title, QStringLiteral("Commentary"));
    QCOMPARE(ofType("sub")[0].lang, QStringLiteral("fre"));

    engine.setAudioTrack(QStringLiteral("2"));
    QVERIFY(spinUntil([&] { return mpvProperty(engine, "aid") == QLatin1String("2"); }));
    // The list follows the choice.
    QVERIFY(
        spinUntil([&] { return ofType("audio").value(1).selected && !ofType("audio").value(0).selected; }));
    engine.setSubtitleTrack(QStringLiteral("off"));
    QVERIFY(spinUntil([&] { return mpvProperty(engine, "sid") == QLatin1String("no"); }));
    engine.setSubtitleTrack(QStringLiteral("1"));
    QVERIFY(spinUntil([&] { return mpvProperty(engine, "sid") == QLatin1String("1"); }));
    engine.setAudioTrack(QStringLiteral("9"));
    // Automatic choice: mpv reads back "auto" or the track it picked, the first one here.
    QVERIFY(spinUntil([&] {
        const QString aid = mpvProperty(engine, "aid");
        return aid == QLatin1String("auto") || aid == QLatin1String("1");
    }));
}

void LibmpvEngineTest::decodesOnTheGpuUnlessTurnedOff() {
    LibmpvPlayerEngine engine(Timings{}, headless());
    QCOMPARE(mpvProperty(engine, "hwdec"), QStringLiteral("auto-safe"));
    engine.setHardwareDecoding(false);
    QVERIFY(spinUntil([&] { return mpvProperty(engine, "hwdec") == QLatin1String("no"); }));
    MpvConfig software = headless();
    software.hardwareDecoding = false;
    LibmpvPlayerEngine other(Timings{}, software);
    QCOMPARE(mpvProperty(other, "hwdec"), QStringLiteral("no"));
}

// mpv's own properties, set at once and kept when the next file (or a reconnection) loads.
void LibmpvEngineTest::speedAndPictureShapeLastAcrossLoads() {
    LibmpvPlayerEngine engine(Timings{}, headless());
    const auto number = [&](const char* name) { return mpvProperty(engine, name).toDouble(); };
    // Each request is answered in its own time: wait for the whole shape.
    const auto shapeIs = [&](double aspect, double panscan) {
        return spinUntil([&] {
            return std::abs(number("video-aspect-override") - aspect) < 0.001 && number("panscan") == panscan;
        });
    };
    engine.setSpeed(1.5);
    engine.setPictureShape(PictureShape::Standard);
    QVERIFY(spinUntil([&] { return qFuzzyCompare(number("speed"), 1.5); }));
    QVERIFY(shapeIs(4.0 / 3, 0));
    await(engine.open(m_clip));
    QVERIFY(spinUntil([&] { return engine.position() > 0; }, 30000));
    QCOMPARE(number("speed"), 1.5);
    QVERIFY(shapeIs(4.0 / 3, 0));

    engine.setPictureShape(PictureShape::Fill); // the stream's own shape, cropped to cover
    QVERIFY(shapeIs(-1, 1));
    engine.setPictureShape(PictureShape::Wide);
    QVERIFY(shapeIs(16.0 / 9, 0));
    engine.setSpeed(1);
    QVERIFY(spinUntil([&] { return number("speed") == 1.0; }));
}

// A file that ends is over: it stops on its last picture and nothing tries to open it again.
void LibmpvEngineTest::localFilePlaysToItsEnd() {
    const QString clip = m_dir.filePath(QStringLiteral("short.mkv"));
    QVERIFY(test::media::makeClipWithTracks(clip, 2));
    LibmpvPlayerEngine engine(quickReconnects(), headless());
    Watch watch(engine);
    QSignalSpy completed(&engine, &MediaPlayerEngine::completed);
    await(engine.open(clip));
    QVERIFY(spinUntil([&] { return !completed.isEmpty(); }, 30000));
    QVERIFY(engine.duration() > 1);
    QVERIFY(engine.position() >= engine.duration() - 0.5);
    QVERIFY(spinUntil([&] { return !engine.isPlaying(); }));
    QCOMPARE(mpvProperty(engine, "eof-reached"), QStringLiteral("yes")); // still open, on its end
    // Play again: from the start, and to the end once more, still without any reconnection.
    engine.playOrPause();
    QVERIFY(spinUntil([&] { return engine.isPlaying() && engine.position() < 1; }, 20000));
    QVERIFY(spinUntil([&] { return completed.size() == 2; }, 30000));
    QCOMPARE(watch.errors, QList<PlayerError>{});
    QCOMPARE(watch.reconnects, 0);
    QVERIFY(!engine.hasScheduledWork());
}

void LibmpvEngineTest::sendsTheHeadersTheSourceWants_data() {
    QTest::addColumn<QList<StreamHeader>>("headers");
    QTest::addColumn<bool>("plays");
    const StreamHeader ua{"User-Agent", "Box/1.0 (x; y)"};
    const StreamHeader referrer{"Referer", "http://portal.example/"};
    const StreamHeader origin{"Origin", "http://portal.example"};
    QTest::newRow("all three") << QList<StreamHeader>{ua, referrer, origin} << true;
    QTest::newRow("none") << QList<StreamHeader>{} << false;
    QTest::newRow("no referrer") << QList<StreamHeader>{ua, origin} << false;
    // A value that would add a header of its own is dropped, never sent.
    QTest::newRow("a line break in a value")
        << QList<StreamHeader>{ua, referrer, {"Origin", "http://portal.example\r\nX-Evil: 1"}} << false;
}

// A source that refuses clients without its user agent, referrer and origin plays once the
// engine is given them: the playlist and every segment are fetched with them.
void LibmpvEngineTest::sendsTheHeadersTheSourceWants() {
    QFETCH(QList<StreamHeader>, headers);
    QFETCH(bool, plays);
    TestMediaServer server(m_hls);
    server.requireHeaders({{"User-Agent", "Box/1.0 (x; y)"},
                           {"Referer", "http://portal.example/"},
                           {"Origin", "http://portal.example"}});
    QVERIFY(server.start());
    LibmpvPlayerEngine engine(quickReconnects(), headless());
    engine.setHeaders(headers);
    Watch watch(engine);
    if (!plays) {
        QVERIFY_THROWS_EXCEPTION(PlaybackFailure, await(engine.open(server.url("index.m3u8"))));
        QVERIFY(server.refused() > 0);
        return;
    }
    await(engine.open(server.url(QStringLiteral("index.m3u8"))));
    QVERIFY(spinUntil([&] { return !watch.positions.isEmpty() && watch.positions.last() >= 3; }, 20000));
    QCOMPARE(server.refused(), 0);
    QVERIFY(server.served().filter(QStringLiteral(".ts")).size() >= 2); // segments too
    // A later stream without headers sends none of these again.
    engine.setHeaders({});
    QVERIFY_THROWS_EXCEPTION(PlaybackFailure, await(engine.open(server.url("index.m3u8"))));
}

void LibmpvEngineTest::playsAddressesAsSourcesWriteThem_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name"); // of the file on the server
    QTest::newRow("spaces and brackets") << "The Matrix (1999).mkv"
                                         << "The Matrix (1999).mkv";
    QTest::newRow("encoded already") << "The%20Matrix%20(1999).mkv"
                                     << "The Matrix (1999).mkv";
    QTest::newRow("pipe, brace and a stray percent") << "a|b{c} 100%.mkv"
                                                     << "a|b{c} 100%.mkv";
}

// The server sees the file's own name: the address was encoded once, not refused, not twice.
void LibmpvEngineTest::playsAddressesAsSourcesWriteThem() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    // Beside the stream, not in it: the stream's folder size paces other tests.
    const QString root = m_dir.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(root));
    QFile::remove(QDir(root).filePath(name));
    QVERIFY(QFile::copy(m_clip, QDir(root).filePath(name)));
    TestMediaServer server(root);
    QVERIFY(server.start());
    LibmpvPlayerEngine engine(quickReconnects(), headless());
    Watch watch(engine);
    await(engine.open(server.url(path)));
    QVERIFY(spinUntil([&] { return !watch.positions.isEmpty() && watch.positions.last() >= 1; }, 20000));
    QCOMPARE(server.served().first(), name);
}

void LibmpvEngineTest::reconnectsWhenTheServerComesBack_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("hls vod") << QStringLiteral("index.m3u8");
    QTest::newRow("endless mpeg-ts") << QStringLiteral("live.ts");
}

void LibmpvEngineTest::reconnectsWhenTheServerComesBack() {
    QFETCH(QString, path);
    TestMediaServer server(m_hls);
    // About twice real time, so the player cannot fetch the whole stream at once.
    server.setBytesPerSecond(2 * test::media::directorySize(m_hls) / 40);
    QVERIFY(server.start());
    const quint16 port = server.port();

    LibmpvPlayerEngine engine(quickReconnects(), headless());
    engine.setLive(path.endsWith(QLatin1String(".ts")));
    Watch watch(engine);
    await(engine.open(server.url(path)));
    QVERIFY(spinUntil([&] { return !watch.positions.isEmpty() && watch.positions.last() >= 3; }, 20000));

    server.stop();
    // The player drains its buffer, then the engine notices and starts reconnecting.
    QVERIFY(spinUntil([&] { return !watch.errors.isEmpty(); }, 30000));
    QVERIFY(watch.errors.first().recoverable);
    // A reconnection fails against the server while it is down; the next ones find it back.
    QVERIFY(spinUntil([&] { return watch.errors.size() >= 2; }, 30000));
    QVERIFY(!watch.gaveUp());
    QVERIFY(server.start(port));

    QVERIFY(spinUntil([&] { return watch.reconnects > 0 && watch.progressSinceReconnect() >= 2; }, 30000));
    QVERIFY(!watch.gaveUp());
    QVERIFY(engine.isPlaying());
}

void LibmpvEngineTest::givesUpWhenTheServerStaysDown() {
    TestMediaServer server(m_hls);
    QVERIFY(server.start());
    LibmpvPlayerEngine engine(quickReconnects(), headless());
    engine.setLive(true);
    Watch watch(engine);
    await(engine.open(server.url(QStringLiteral("live.ts"))));
    QVERIFY(spinUntil([&] { return watch.positions.size() > 10; }, 20000));
    server.stop();

    QVERIFY(spinUntil([&] { return watch.gaveUp(); }, 40000));
    QCOMPARE(watch.errors.last().message,
             QStringLiteral("Unable to play this stream. Please try another source."));
    QCOMPARE(watch.reconnects, ReconnectingPlayerEngine::maxAttempts);
    for (qsizetype i = 0; i + 1 < watch.errors.size(); ++i) {
        QVERIFY(watch.errors[i].recoverable);
    }
}

void LibmpvEngineTest::badAddressFailsTheOpen_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing on its server") << "missing"
                                           << "the stream was not found on its server (HTTP 404)";
    QTest::newRow("server refuses connections") << "refused"
                                                << "the stream's server refused the connection";
    QTest::newRow("not a media file") << "junk"
                                      << "the format of the stream is not supported";
    QTest::newRow("local file gone") << "gone"
                                     << "the file does not exist";
}

// The first open fails with mpv's own reason in plain words, never just "loading failed".
void LibmpvEngineTest::badAddressFailsTheOpen() {
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QFile junk(m_dir.filePath(QStringLiteral("hls/notes.ts")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("these are not the frames you are looking for\n").repeated(200));
    junk.close();
    TestMediaServer server(m_hls);
    QVERIFY(server.start());
    QString address = what == "missing" ? server.url(QStringLiteral("missing.m3u8?token=s3cret"))
                      : what == "junk"  ? server.url(QStringLiteral("notes.ts"))
                      : what == "gone"  ? m_dir.filePath(QStringLiteral("gone/clip.mkv"))
                                        : QString();
    if (what == "refused") {
        TestMediaServer closed(m_hls);
        QVERIFY(closed.start());
        address = closed.url(QStringLiteral("live.ts"));
        closed.stop();
    }
    LibmpvPlayerEngine engine(quickReconnects(), headless());
    Watch watch(engine);
    try {
        await(engine.open(address));
        QFAIL("opening should fail");
    } catch (const PlaybackFailure& failure) {
        QCOMPARE(failure.message(), reason);
    }
    // A round trip through the player's events: the answer to a later request comes after
    // anything the failed open left queued.
    QSignalSpy playing(&engine, &MediaPlayerEngine::playingChanged);
    engine.playOrPause();
    QVERIFY(spinUntil([&] { return !playing.isEmpty(); }, 20000));
    QVERIFY(watch.errors.isEmpty()); // the caller shows it; the engine does not retry a first open
    QVERIFY(!engine.hasScheduledWork());
}

void LibmpvEngineTest::failureReasons_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("reason");
    const QString failed = QStringLiteral("loading failed");
    QTest::newRow("host not found")
        << failed
        << QStringList{"tcp: Failed to resolve hostname tv.example.invalid: Name or service not known",
                       "Failed to open http://tv.example.invalid/…."}
        << "the stream's server could not be found (tv.example.invalid)";
    QTest::newRow("forbidden") << failed
                               << QStringList{"http: HTTP error 403 Forbidden", "Failed to open http://h/…."}
                               << "the stream's server refused access (HTTP 403)";
    QTest::newRow("server fault") << failed << QStringList{"http: HTTP error 502 Bad Gateway"}
                                  << "the stream's server failed (HTTP 502)";
    QTest::newRow("timed out") << failed
                               << QStringList{"tcp: Connection to tcp://h:80 failed: Connection timed out"}
                               << "the stream's server did not answer in time";
    QTest::newRow("nothing said") << failed << QStringList{"Failed to open http://h/…."} << failed;
    QTest::newRow("other words kept, address reduced")
        << failed << QStringList{"demuxer broke on http://user:pw@h:8080/live/u/p/1.ts"}
        << "loading failed (demuxer broke on http://h:8080/…)";
}

void LibmpvEngineTest::failureReasons() {
    QFETCH(QString, error);
    QFETCH(QStringList, log);
    QFETCH(QString, reason);
    QCOMPARE(MpvBackend::describeFailure(error, log), reason);
}

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.player.debug=false"));
    LibmpvEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_libmpv_engine.moc"
