// Time from open to the first presented frame of a local 720p HLS stream, and the CPU used
// while it plays, for the program's engine and video item in a Qt Quick window and for a bare
// libmpv player drawing straight into a window of the same size, alternated in one run.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" bench_player_first_frame [rounds] [options]
//     --play-seconds N   how long each side plays in each round for the CPU figure (default 3)
//     --only engine|bare run one side only (for profilers)
#include "lib/player/LibmpvPlayerEngine.h"
#include "lib/player/MpvVideoItem.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace solvane;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop as a program does, sleeping between events, until done() or the time
// is up. (A loop of processEvents() calls would spin a core of its own and hide the cost of
// whatever it waits for.)
bool spin(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void idle(int ms) {
    spin([] { return false; }, ms);
}

struct Figures {
    double firstFrameMs = -1;
    double cpuShare = -1;        // of one core while playing
    double framesPerSecond = -1; // new frames presented while playing
    bool direct = false;         // the video item drew straight into the window
    QString decoder;             // mpv's hwdec-current: "no" for software, else the GPU's API
};

QString decoderName(const QString& hwdec) {
    return hwdec.isEmpty()                ? QStringLiteral("-")
           : hwdec == QLatin1String("no") ? QStringLiteral("software")
                                          : hwdec;
}

QString currentDecoder(mpv_handle* mpv) {
    char* value = mpv_get_property_string(mpv, "hwdec-current");
    const QString out = value ? QString::fromUtf8(value) : QStringLiteral("no");
    mpv_free(value);
    return out;
}

struct Playing {
    double cpu0 = 0;
    int frames0 = 0;
    QElapsedTimer wall;
};

Playing startPlaying(int frames) {
    Playing p;
    p.cpu0 = cpuSeconds();
    p.frames0 = frames;
    p.wall.start();
    return p;
}

void stopPlaying(const Playing& p, int frames, Figures& f) {
    const double seconds = p.wall.nsecsElapsed() / 1e9;
    f.cpuShare = (cpuSeconds() - p.cpu0) / seconds;
    f.framesPerSecond = (frames - p.frames0) / seconds;
}

// The program's path: engine, wakeup-driven events, video item in a Qt Quick window.
Figures runEngine(const QString& url, int playMs) {
    QQuickWindow window;
    window.resize(width, height);
    auto* video = new MpvVideoItem(window.contentItem());
    video->setSize(QSizeF(width, height));
    MpvConfig config;
    config.audioOutput = QStringLiteral("null");
    LibmpvPlayerEngine engine(Timings{}, config);
    video->setEngine(&engine);
    window.show();
    // Start from a view that is ready, as the player screen is when it opens its stream.
    spin([&] { return engine.mpvCore()->renderContextReady(); }, 5000);

    Figures f;
    QElapsedTimer clock;
    bool first = false;
    QObject::connect(video, &MpvVideoItem::firstFramePresented, [&] {
        f.firstFrameMs = clock.nsecsElapsed() / 1e6;
        first = true;
    });
    clock.start();
    auto opening = engine.open(url);
    if (spin([&] { return first; }, 20000)) {
        const Playing p = startPlaying(video->framesPresented());
        idle(playMs);
        stopPlaying(p, video->framesPresented(), f);
        f.direct = video->drawsDirectly();
        f.decoder = currentDecoder(engine.mpvCore()->handle());
    }
    engine.dispose();
    return f;
}

// The least a libmpv program that shows its video does: render API straight into a window's
// framebuffer, redrawn and swapped when mpv has a new frame, events read when mpv wakes us.
Figures runBare(const QString& url, int playMs) {
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(width, height);
    window.show();
    QOpenGLContext gl;
    gl.setFormat(window.requestedFormat());
    gl.create();
    spin([&] { return window.isExposed(); }, 5000);
    gl.makeCurrent(&window);

    mpv_handle* mpv = mpv_create();
    mpv_set_option_string(mpv, "vo", "libmpv");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "config", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    mpv_set_option_string(mpv, "load-scripts", "no");
    // The same decoding as the program's, so both sides decode alike.
    mpv_set_option_string(mpv, "hwdec", "auto-safe");
    mpv_initialize(mpv);

    mpv_opengl_init_params init{[](void*, const char* name) -> void* {
                                    return reinterpret_cast<void*>(
                                        QOpenGLContext::currentContext()->getProcAddress(name));
                                },
                                nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context* render = nullptr;
    mpv_render_context_create(&render, mpv, params);

    QObject pump;
    bool first = false;
    int frames = 0;
    Figures f;
    QElapsedTimer clock;
    std::function<void()> draw = [&] {
        if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) {
            return;
        }
        mpv_render_frame_info info{};
        mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        const bool fresh = mpv_render_context_get_info(render, infoParam) >= 0 &&
                           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
                           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
        mpv_opengl_fbo target{int(gl.defaultFramebufferObject()), width, height, 0};
        int flip = 1; // the window's own framebuffer is bottom-up
        mpv_render_param p[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(render, p);
        gl.swapBuffers(&window);
        if (fresh) {
            ++frames;
            if (!first) {
                first = true;
                f.firstFrameMs = clock.nsecsElapsed() / 1e6;
            }
        }
    };
    std::function<void()> drain = [&] {
        while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
        }
    };
    struct Ctx {
        QObject* pump;
        std::function<void()>* draw;
        std::function<void()>* drain;
    };
    Ctx ctx{&pump, &draw, &drain};
    mpv_render_context_set_update_callback(
        render,
        [](void* c) {
            auto* x = static_cast<Ctx*>(c);
            QMetaObject::invokeMethod(
                x->pump, [d = x->draw] { (*d)(); }, Qt::QueuedConnection);
        },
        &ctx);
    mpv_set_wakeup_callback(
        mpv,
        [](void* c) {
            auto* x = static_cast<Ctx*>(c);
            QMetaObject::invokeMethod(
                x->pump, [d = x->drain] { (*d)(); }, Qt::QueuedConnection);
        },
        &ctx);

    clock.start();
    const QByteArray u = url.toUtf8();
    const char* cmd[] = {"loadfile", u.constData(), nullptr};
    mpv_command_async(mpv, 0, cmd);
    drain();
    if (spin([&] { return first; }, 20000)) {
        const Playing p = startPlaying(frames);
        idle(playMs);
        stopPlaying(p, frames, f);
        f.decoder = currentDecoder(mpv);
    }
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    mpv_render_context_set_update_callback(render, nullptr, nullptr);
    gl.makeCurrent(&window);
    mpv_render_context_free(render);
    mpv_terminate_destroy(mpv);
    // Queued draws and drains still refer to this frame's objects.
    QCoreApplication::removePostedEvents(&pump);
    return f;
}

double median(QList<double> v) {
    v.removeIf([](double x) { return x < 0; });
    if (v.isEmpty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ratio(double a, double b) {
    return a > 0 && b > 0 ? a / b : -1.0;
}

double loadAverage() {
    double l[1] = {-1};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    MpvVideoItem::prepareWindowUpdates();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int rounds = 5;
    int playMs = 3000;
    bool engineSide = true, bareSide = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--play-seconds") && i + 1 < argc) {
            playMs = std::max(1, atoi(argv[++i])) * 1000;
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            const bool engine = !std::strcmp(argv[++i], "engine");
            engineSide = engine;
            bareSide = !engine;
        } else {
            rounds = std::max(1, atoi(argv[i]));
        }
    }

    QTemporaryDir dir;
    const QString hls = dir.filePath(QStringLiteral("hls"));
    std::printf("making a 720p HLS stream with ffmpeg...\n");
    std::fflush(stdout);
    // Long enough that neither side reaches its end while playing.
    if (!test::media::makeHls(hls, playMs / 1000 + 20, QStringLiteral("1280x720"))) {
        std::printf("ffmpeg failed\n");
        return 1;
    }
    test::TestMediaServer server(hls, std::chrono::hours(2));
    if (!server.start()) {
        return 1;
    }
    const QString url = server.url(QStringLiteral("index.m3u8"));

    QList<double> engineMs, bareMs, engineCpu, bareCpu, engineFps, bareFps;
    std::printf("load average %.1f at the start\n", loadAverage());
    for (int i = 0; i < rounds; ++i) {
        // Alternate so that warm caches and machine load fall on both alike.
        Figures e, b;
        if (engineSide) {
            e = runEngine(url, playMs);
        }
        if (bareSide) {
            b = runBare(url, playMs);
        }
        engineMs << e.firstFrameMs;
        bareMs << b.firstFrameMs;
        engineCpu << e.cpuShare;
        bareCpu << b.cpuShare;
        engineFps << e.framesPerSecond;
        bareFps << b.framesPerSecond;
        std::printf("round %d: first frame engine %.0f ms, bare %.0f ms; cpu engine %.2f, bare %.2f; "
                    "frames/s engine %.1f%s, bare %.1f; decoding engine %s, bare %s; load %.1f\n",
                    i + 1, e.firstFrameMs, b.firstFrameMs, e.cpuShare, b.cpuShare, e.framesPerSecond,
                    e.direct ? " (direct)" : "", b.framesPerSecond, qPrintable(decoderName(e.decoder)),
                    qPrintable(decoderName(b.decoder)), loadAverage());
        std::fflush(stdout);
    }
    const double em = median(engineMs), bm = median(bareMs);
    const double ec = median(engineCpu), bc = median(bareCpu);
    std::printf("\nopen -> first presented frame, median of %d (720p HLS on 127.0.0.1, %dx%d window)\n",
                rounds, width, height);
    std::printf("  Solvane engine + video item : %8.1f ms\n", em);
    std::printf("  bare libmpv (render API)    : %8.1f ms\n", bm);
    std::printf("  ratio engine / bare         : %8.2f\n", ratio(em, bm));
    std::printf("\nCPU while playing (%d s a round, median share of one core, decoding as each round says, "
                "rendering)\n",
                playMs / 1000);
    std::printf("  Solvane engine + video item : %8.2f  (%.1f frames/s)\n", ec, median(engineFps));
    std::printf("  bare libmpv (render API)    : %8.2f  (%.1f frames/s)\n", bc, median(bareFps));
    std::printf("  ratio engine / bare         : %8.2f\n", ratio(ec, bc));
    std::printf("load average %.1f at the end\n", loadAverage());
    return 0;
}
