#include "player/MpvVideoItem.h"

#include "player/LibMpv.h"
#include "player/LibmpvPlayerEngine.h"
#include "player/MpvCore.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <atomic>
#include <mutex>

namespace solvane {

// What mpv's render thread may reach of the item. The item can go away while the render
// context still exists, so the pointer is cleared under the lock instead.
struct MpvFrameSink {
    std::mutex mutex;
    QQuickItem* item = nullptr;
    std::atomic<int> frames{0};
    std::atomic<bool> notifyQueued{false};

    static void onMpvUpdate(void* self) {
        auto* sink = static_cast<MpvFrameSink*>(self);
        std::lock_guard lock(sink->mutex);
        if (sink->item) {
            QMetaObject::invokeMethod(sink->item, "update", Qt::QueuedConnection);
        }
    }

    void framePresented() {
        frames.fetch_add(1);
        if (notifyQueued.exchange(true)) {
            return;
        }
        std::lock_guard lock(mutex);
        if (item) {
            QMetaObject::invokeMethod(item, "onFramesPresented", Qt::QueuedConnection);
        }
    }
};

namespace {

void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~MpvRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject* item) override {
        auto* video = static_cast<MpvVideoItem*>(item);
        m_sink = video->sink();
        auto core = video->currentCore();
        if (core != m_core) {
            freeContext();
            m_core = std::move(core);
            m_failed = false;
        }
    }

    void render() override {
        if (m_core && !m_context && !m_failed) {
            createContext();
        }
        QOpenGLFramebufferObject* fbo = framebufferObject();
        if (!m_context) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // Only draw when mpv has something new, or into a framebuffer that is new itself:
        // the framebuffer keeps the last picture, and each redraw costs a full frame.
        const uint64_t flags = m_core->lib().mpv_render_context_update(m_context);
        const bool newTarget = fbo != m_lastTarget || fbo->size() != m_lastSize;
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !newTarget) {
            return;
        }
        m_lastTarget = fbo;
        m_lastSize = fbo->size();
        mpv_render_frame_info info{};
        mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        const bool fresh = m_core->lib().mpv_render_context_get_info(m_context, infoParam) >= 0 &&
                           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
                           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);

        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_core->lib().mpv_render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (fresh && m_sink) {
            m_sink->framePresented();
        }
    }

private:
    void createContext() {
        mpv_opengl_init_params glInit{&glProcAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_lastTarget = nullptr;
        if (m_core->lib().mpv_render_context_create(&m_context, m_core->handle(), params) < 0) {
            qWarning("the video view could not attach to the player");
            m_context = nullptr;
            m_failed = true;
            return;
        }
        m_core->lib().mpv_render_context_set_update_callback(m_context, &MpvFrameSink::onMpvUpdate,
                                                             m_sink.get());
        m_core->markRenderContextReady();
    }

    void freeContext() {
        if (m_context) {
            m_core->lib().mpv_render_context_free(m_context);
            m_context = nullptr;
        }
    }

    // The context is freed in the destructor body, before these let go of the player.
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<MpvFrameSink> m_sink;
    mpv_render_context* m_context = nullptr;
    QOpenGLFramebufferObject* m_lastTarget = nullptr;
    QSize m_lastSize;
    bool m_failed = false;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_sink(std::make_shared<MpvFrameSink>()) {
    m_sink->item = this;
    setMirrorVertically(false);
}

MpvVideoItem::~MpvVideoItem() {
    std::lock_guard lock(m_sink->mutex);
    m_sink->item = nullptr;
}

QObject* MpvVideoItem::engine() const {
    return m_engine.data();
}

void MpvVideoItem::setEngine(QObject* engine) {
    auto* typed = qobject_cast<LibmpvPlayerEngine*>(engine);
    if (typed == m_engine) {
        return;
    }
    if (m_engine) {
        disconnect(m_engine, nullptr, this, nullptr);
    }
    m_engine = typed;
    if (m_engine) {
        // A disposed engine has let its player go; drop the render context with it.
        connect(m_engine, &QObject::destroyed, this, &QQuickItem::update);
        connect(m_engine, &ReconnectingPlayerEngine::disposed, this, &QQuickItem::update);
    }
    emit engineChanged();
    update();
}

std::shared_ptr<MpvCore> MpvVideoItem::currentCore() const {
    return m_engine ? m_engine->mpvCore() : nullptr;
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvRenderer();
}

void MpvVideoItem::onFramesPresented() {
    m_sink->notifyQueued.store(false);
    const int frames = m_sink->frames.load();
    if (frames == m_frames) {
        return;
    }
    const bool first = m_frames == 0;
    m_frames = frames;
    emit framesPresentedChanged();
    if (first) {
        emit firstFramePresented();
    }
}

} // namespace solvane
