#include "lib/player/MpvVideoItem.h"

#include "lib/player/LibMpv.h"
#include "lib/player/LibmpvPlayerEngine.h"
#include "lib/player/MpvCore.h"
#include "lib/player/ReconnectingPlayerEngine.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGNode>
#include <QSGRenderNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <atomic>
#include <cmath>
#include <mutex>

namespace solvane {

// What mpv's render thread may reach of the item. The item can go away while the render
// context still exists, so the pointer is cleared under the lock instead.
struct MpvFrameSink {
    std::mutex mutex;
    QQuickItem* item = nullptr;
    std::atomic<int> frames{0};
    std::atomic<bool> notifyQueued{false};
    std::atomic<bool> drewDirectly{false};
    // Whether the item covers the window, as the scene graph draws it this frame: the item's
    // own idea of where it is can be a frame behind (a page sliding in moves its parents).
    std::atomic<bool> coversWindow{false};

    static void onMpvUpdate(void* self) { static_cast<MpvFrameSink*>(self)->requestUpdate(); }

    void requestUpdate() {
        std::lock_guard lock(mutex);
        if (item) {
            QMetaObject::invokeMethod(item, "update", Qt::QueuedConnection);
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

// The render context of one item, on the scene graph's render thread. It outlives a change
// of node (direct drawing and texture swap places as the item moves), so nodes share it.
class MpvRenderer {
public:
    ~MpvRenderer() { freeContext(); }

    void synchronize(std::shared_ptr<MpvCore> core, std::shared_ptr<MpvFrameSink> sink) {
        m_sink = std::move(sink);
        if (core != m_core) {
            freeContext();
            m_core = std::move(core);
            m_failed = false;
        }
    }

    const std::shared_ptr<MpvFrameSink>& sink() const { return m_sink; }

    // Draws the current picture into framebuffer `fbo` of `size` (black without a player).
    // With `onlyWhenNew` nothing is drawn, and false returned, unless mpv has a new frame.
    bool render(GLuint fbo, QSize size, bool flipY, bool onlyWhenNew) {
        if (m_core && !m_context && !m_failed) {
            createContext();
        }
        if (!m_context) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return true;
        }
        const uint64_t flags = m_core->lib().mpv_render_context_update(m_context);
        if (onlyWhenNew && !(flags & MPV_RENDER_UPDATE_FRAME)) {
            return false;
        }
        mpv_render_frame_info info{};
        mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        const bool fresh = (flags & MPV_RENDER_UPDATE_FRAME) &&
                           m_core->lib().mpv_render_context_get_info(m_context, infoParam) >= 0 &&
                           (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
                           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);

        mpv_opengl_fbo target{static_cast<int>(fbo), size.width(), size.height(), 0};
        int flip = flipY ? 1 : 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_core->lib().mpv_render_context_render(m_context, params);
        if (fresh && m_sink) {
            m_sink->framePresented();
        }
        return true;
    }

private:
    void createContext() {
        mpv_opengl_init_params glInit{&glProcAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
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
    bool m_failed = false;
};

bool near(double a, double b) {
    return std::abs(a - b) < 1e-3;
}

// Whether `rect`, placed on the scene by `m` and seen through `opacity`, is the whole window.
bool coversWindow(const QMatrix4x4& m, const QRectF& rect, const QSizeF& window, double opacity) {
    const QPointF a = m.map(rect.topLeft());
    const QPointF b = m.map(rect.bottomRight());
    return near(m(0, 1), 0) && near(m(1, 0), 0) && near(a.x(), 0) && near(a.y(), 0) &&
           near(b.x(), window.width()) && near(b.y(), window.height()) && opacity >= 1.0;
}

// mpv draws over the whole window's frame, in scene order: what lies under the item is
// covered by it anyway, and what lies above is drawn afterwards. So the scene graph is told
// not to rely on its depth buffer (no DepthAwareRendering) and that every state may change.
class MpvDirectNode : public QSGRenderNode {
public:
    explicit MpvDirectNode(std::shared_ptr<MpvRenderer> renderer) : m_renderer(std::move(renderer)) {}

    std::shared_ptr<MpvRenderer> renderer() const { return m_renderer; }
    // The item's rectangle, and the window's in scene coordinates and in pixels.
    void synchronize(const QRectF& rect, const QSizeF& window, const QSize& pixels) {
        m_rect = rect;
        m_window = window;
        m_pixels = pixels;
    }

    StateFlags changedStates() const override {
        return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState |
               ViewportState | RenderTargetState;
    }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return m_rect; }

    // The node's matrix is only to be read here, before the frame's render pass.
    void prepare() override { m_covers = coversWindow(*matrix(), m_rect, m_window, inheritedOpacity()); }

    void render(const RenderState* state) override {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context) {
            return;
        }
        const auto& sink = m_renderer->sink();
        const QRect scissor = state->scissorRect();
        const bool clipped = state->stencilEnabled() ||
                             (state->scissorEnabled() && !scissor.contains(QRect(QPoint(0, 0), m_pixels)));
        if (!m_covers || clipped) {
            // Not (or no longer) the whole window: the texture draws it where it is.
            if (sink && sink->coversWindow.exchange(false)) {
                sink->requestUpdate();
            }
            return;
        }
        GLint fbo = 0;
        context->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        QQuickOpenGLUtils::resetOpenGLState();
        // The window's own framebuffer is bottom-up.
        m_renderer->render(GLuint(fbo), m_pixels, true, false);
        QQuickOpenGLUtils::resetOpenGLState();
        if (sink) {
            sink->drewDirectly.store(true);
        }
    }

private:
    std::shared_ptr<MpvRenderer> m_renderer;
    QRectF m_rect;
    QSizeF m_window;
    QSize m_pixels;
    bool m_covers = false;
};

// The item's own picture: mpv draws into it before the window's frame, only when it has a
// new frame (the texture keeps the last one), and the scene graph draws it as an opaque
// texture, so nothing under the item is drawn in vain.
class MpvTextureNode : public QObject, public QSGSimpleTextureNode {
public:
    MpvTextureNode(QQuickWindow* window, std::shared_ptr<MpvRenderer> renderer)
        : m_window(window), m_renderer(std::move(renderer)) {
        connect(window, &QQuickWindow::beforeRendering, this, &MpvTextureNode::renderPending,
                Qt::DirectConnection);
        setFlag(UsePreprocess);
        setOwnsTexture(true);
    }

    std::shared_ptr<MpvRenderer> renderer() const { return m_renderer; }

    // Before each frame: once the item covers the window, have it drawn straight into it.
    void preprocess() override {
        QMatrix4x4 m;
        double opacity = 1;
        for (QSGNode* p = QSGNode::parent(); p; p = p->parent()) {
            if (p->type() == TransformNodeType) {
                m = static_cast<QSGTransformNode*>(p)->matrix() * m;
            } else if (p->type() == OpacityNodeType) {
                opacity *= static_cast<QSGOpacityNode*>(p)->opacity();
            } else if (p->type() == ClipNodeType) {
                return; // clipped: the texture is the safe way
            }
        }
        const auto& sink = m_renderer->sink();
        if (sink && coversWindow(m, rect(), m_windowSize, opacity) && !sink->coversWindow.exchange(true)) {
            sink->requestUpdate();
        }
    }

    void synchronize(QSize pixels, const QSizeF& window) {
        m_windowSize = window;
        if (!m_fbo || m_fbo->size() != pixels) {
            auto fbo = std::make_unique<QOpenGLFramebufferObject>(pixels);
            setTexture(QNativeInterface::QSGOpenGLTexture::fromNative(fbo->texture(), m_window, pixels, {}));
            m_fbo = std::move(fbo); // after the texture that showed the old one is gone
            m_fresh = true;
        }
        m_pending = true;
    }

private:
    void renderPending() {
        if (!m_pending || !m_fbo) {
            return;
        }
        m_pending = false;
        m_window->beginExternalCommands();
        QQuickOpenGLUtils::resetOpenGLState();
        // A new framebuffer holds nothing yet; an old one keeps the latest picture.
        const bool drawn = m_renderer->render(m_fbo->handle(), m_fbo->size(), false, !m_fresh);
        m_fresh = m_fresh && !drawn;
        QOpenGLFramebufferObject::bindDefault();
        QQuickOpenGLUtils::resetOpenGLState();
        m_window->endExternalCommands();
        if (drawn) {
            markDirty(QSGNode::DirtyMaterial);
        }
    }

    QQuickWindow* m_window;
    std::shared_ptr<MpvRenderer> m_renderer;
    QSizeF m_windowSize;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    bool m_pending = false;
    bool m_fresh = true;
};

std::shared_ptr<MpvRenderer> rendererOf(QSGNode* node) {
    if (!node) {
        return nullptr;
    }
    if (node->type() == QSGNode::RenderNodeType) {
        return static_cast<MpvDirectNode*>(node)->renderer();
    }
    return static_cast<MpvTextureNode*>(node)->renderer();
}

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickItem(parent), m_sink(std::make_shared<MpvFrameSink>()) {
    m_sink->item = this;
    setFlag(ItemHasContents);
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

void MpvVideoItem::prepareWindowUpdates() {
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
}

bool MpvVideoItem::drawsDirectly() const {
    return m_sink->drewDirectly.load();
}

std::shared_ptr<MpvCore> MpvVideoItem::currentCore() const {
    return m_engine ? m_engine->mpvCore() : nullptr;
}

void MpvVideoItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

bool MpvVideoItem::inLayer() const {
    for (const QQuickItem* p = this; p; p = p->parentItem()) {
        if (p->isTextureProvider()) {
            return true;
        }
    }
    return false;
}

bool MpvVideoItem::coversWindow() const {
    QQuickWindow* w = window();
    if (!w) {
        return false;
    }
    const QRectF full(QPointF(0, 0), w->size());
    const QPointF topLeft = mapToScene(QPointF(0, 0));
    const QPointF bottomRight = mapToScene(QPointF(width(), height()));
    if (!near(topLeft.x(), 0) || !near(topLeft.y(), 0) || !near(bottomRight.x(), full.width()) ||
        !near(bottomRight.y(), full.height())) {
        return false; // elsewhere, smaller, larger, rotated or mirrored
    }
    for (const QQuickItem* p = this; p; p = p->parentItem()) {
        if (p->opacity() < 1.0) {
            return false;
        }
        if (p->clip() && !p->mapRectToScene(p->boundingRect()).contains(full)) {
            return false;
        }
    }
    return true;
}

QSGNode* MpvVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* w = window();
    if (!w || (!old && (width() <= 0 || height() <= 0))) {
        return old;
    }
    // A new node goes by where the item thinks it is; from then on by where the scene graph
    // draws it. Layers (the item's own or a parent's) always get the texture.
    if (!old) {
        m_sink->coversWindow.store(coversWindow());
    }
    const bool direct = m_sink->coversWindow.load() && !inLayer();

    std::shared_ptr<MpvRenderer> renderer = rendererOf(old);
    if (!renderer) {
        renderer = std::make_shared<MpvRenderer>();
    }
    renderer->synchronize(currentCore(), m_sink);

    const bool wasDirect = old && old->type() == QSGNode::RenderNodeType;
    if (!old || wasDirect != direct) {
        qCDebug(lcPlayer) << "video drawn" << (direct ? "straight into the window" : "through its texture");
    }
    if (old && wasDirect != direct) {
        delete old; // the renderer lives on in the new node
        old = nullptr;
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QSize pixels(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr)));
    if (direct) {
        auto* node = old ? static_cast<MpvDirectNode*>(old) : new MpvDirectNode(renderer);
        node->synchronize(boundingRect(), w->size(), pixels);
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    m_sink->drewDirectly.store(false);
    auto* node = old ? static_cast<MpvTextureNode*>(old) : new MpvTextureNode(w, renderer);
    node->synchronize(pixels, w->size());
    node->setRect(boundingRect());
    // The texture has the item's own size in pixels: unless the item is scaled, each pixel
    // lands on one of the window's, and filtering would only cost.
    const QRectF onScene = mapRectToScene(boundingRect());
    const bool scaled = !near(onScene.width(), width()) || !near(onScene.height(), height());
    node->setFiltering(scaled && smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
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
