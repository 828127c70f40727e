// Time from open to the first rendered frame of a local 720p HLS stream, for the program's
// engine and video item and for a bare libmpv player drawing into an offscreen OpenGL
// framebuffer, alternated in one run; then the CPU used while each plays.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" bench_player_first_frame [rounds]
#include "player/LibmpvPlayerEngine.h"
#include "player/MpvVideoItem.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

using namespace solvane;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool spin(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

void idle(int ms) {
    spin([] { return false; }, ms);
}

struct Figures {
    double firstFrameMs = -1;
    double cpuShare = -1; // of one core while playing
};

// The program's path: engine, wakeup-driven events, video item in a Qt Quick window.
Figures runEngine(const QString& url, int playMs) {
    QQuickWindow window;
    window.resize(1280, 720);
    auto* video = new MpvVideoItem(window.contentItem());
    video->setSize(QSizeF(1280, 720));
    MpvConfig config;
    config.audioOutput = QStringLiteral("null");
    LibmpvPlayerEngine engine(Timings{}, config);
    video->setEngine(&engine);
    window.show();
    // Start from a view that is ready, as the player screen is when it opens its stream.
    QEventLoop ready;
    QObject::connect(&engine, &LibmpvPlayerEngine::renderContextReady, &ready, &QEventLoop::quit);
    QTimer::singleShot(5000, &ready, &QEventLoop::quit);
    if (!engine.mpvCore()->renderContextReady()) {
        ready.exec();
    }

    Figures f;
    QElapsedTimer clock;
    bool first = false;
    QObject::connect(video, &MpvVideoItem::firstFramePresented, [&] {
        f.firstFrameMs = clock.nsecsElapsed() / 1e6;
        first = true;
    });
    double firstPositionMs = -1;
    QObject::connect(&engine, &MediaPlayerEngine::positionChanged, [&] {
        if (firstPositionMs < 0) {
            firstPositionMs = clock.nsecsElapsed() / 1e6;
        }
    });
    clock.start();
    auto opening = engine.open(url);
    if (!spin([&] { return first; }, 20000)) {
        return f;
    }
    std::printf("  (engine: first position after %.0f ms)\n", firstPositionMs);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idle(playMs);
    f.cpuShare = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
    engine.dispose();
    return f;
}

// The least a libmpv program does: render API into an offscreen framebuffer, redrawn when
// mpv asks, events read when mpv wakes us.
Figures runBare(const QString& url, int playMs) {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext gl;
    gl.create();
    gl.makeCurrent(&surface);
    QOpenGLFramebufferObject fbo(1280, 720);

    mpv_handle* mpv = mpv_create();
    mpv_set_option_string(mpv, "vo", "libmpv");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_set_option_string(mpv, "config", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    mpv_set_option_string(mpv, "load-scripts", "no");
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
    Figures f;
    QElapsedTimer clock;
    auto draw = [&] {
        if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) {
            return;
        }
        mpv_render_frame_info info{};
        mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        const bool fresh = mpv_render_context_get_info(render, infoParam) >= 0 &&
                           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
                           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
        mpv_opengl_fbo target{int(fbo.handle()), 1280, 720, 0};
        int flip = 0;
        mpv_render_param p[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(render, p);
        gl.functions()->glFlush();
        if (fresh && !first) {
            first = true;
            f.firstFrameMs = clock.nsecsElapsed() / 1e6;
        }
    };
    auto drainEvents = [&] {
        while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
        }
    };
    struct Ctx {
        QObject* pump;
        std::function<void()>* draw;
        std::function<void()>* drain;
    };
    std::function<void()> drawFn = draw;
    std::function<void()> drainFn = drainEvents;
    Ctx ctx{&pump, &drawFn, &drainFn};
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
    drainEvents();
    spin([&] { return first; }, 20000);
    if (first) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        idle(playMs);
        f.cpuShare = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
    }
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    mpv_render_context_free(render);
    mpv_terminate_destroy(mpv);
    QCoreApplication::processEvents();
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

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString hls = dir.filePath(QStringLiteral("hls"));
    std::printf("making a 720p HLS stream with ffmpeg...\n");
    std::fflush(stdout);
    if (!test::media::makeHls(hls, 20, QStringLiteral("1280x720"))) {
        std::printf("ffmpeg failed\n");
        return 1;
    }
    test::TestMediaServer server(hls, std::chrono::minutes(10));
    if (!server.start()) {
        return 1;
    }
    const QString url = server.url(QStringLiteral("index.m3u8"));

    QList<double> engineMs, bareMs;
    Figures engineLast, bareLast;
    for (int i = 0; i < rounds; ++i) {
        // Alternate so that warm caches and machine load fall on both alike.
        const bool last = i == rounds - 1;
        engineLast = runEngine(url, last ? 8000 : 300);
        bareLast = runBare(url, last ? 8000 : 300);
        engineMs << engineLast.firstFrameMs;
        bareMs << bareLast.firstFrameMs;
        std::printf("round %d: engine %.0f ms, bare libmpv %.0f ms\n", i + 1, engineLast.firstFrameMs,
                    bareLast.firstFrameMs);
        std::fflush(stdout);
    }
    const double e = median(engineMs), b = median(bareMs);
    std::printf("\nopen -> first rendered frame, median of %d (720p HLS on 127.0.0.1)\n", rounds);
    std::printf("  Solvane engine + video item : %8.1f ms\n", e);
    std::printf("  bare libmpv (render API)    : %8.1f ms\n", b);
    std::printf("  ratio engine / bare         : %8.2f\n", b > 0 && e > 0 ? e / b : -1.0);
    std::printf("\nCPU while playing (8 s, share of one core, software decoding and rendering)\n");
    std::printf("  Solvane engine + video item : %8.2f\n", engineLast.cpuShare);
    std::printf("  bare libmpv (render API)    : %8.2f\n", bareLast.cpuShare);
    return 0;
}
