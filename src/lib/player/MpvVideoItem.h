#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

class MpvCore;
class LibmpvPlayerEngine;
struct MpvFrameSink;

// Draws a LibmpvPlayerEngine's video through libmpv's OpenGL render API. The picture is
// scaled to fit with its aspect ratio kept and black around it; the item takes no input.
//
// While the item covers its whole window untransformed (the full-window player), mpv draws
// straight into the window's frame: a video frame then costs one pass over the window, as it
// does in a bare mpv player. Otherwise (moving, clipped, translucent, in a layer) mpv draws
// into a texture of the item's own, only when it has a new frame, and the scene graph
// places that texture like any other.
class MpvVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(int framesPresented READ framesPresented NOTIFY framesPresentedChanged)
public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    QObject* engine() const;
    void setEngine(QObject* engine);

    // Video frames drawn so far (repeats of the same frame not counted).
    int framesPresented() const { return m_frames; }

    // Whether the latest frame was drawn straight into the window rather than through a texture.
    bool drawsDirectly() const;

    // To be called before the application object is made. Qt on X11 holds every window
    // update back by 5 ms to gather several into one frame; each video frame asks for one,
    // and a new stream's first picture waited on that timer. Updates made in one pass of the
    // event loop still share a frame.
    static void prepareWindowUpdates();

signals:
    void engineChanged();
    void framesPresentedChanged();
    void firstFramePresented();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    Q_INVOKABLE void onFramesPresented();
    std::shared_ptr<MpvCore> currentCore() const;
    bool coversWindow() const;
    bool inLayer() const;

    QPointer<LibmpvPlayerEngine> m_engine;
    std::shared_ptr<MpvFrameSink> m_sink;
    int m_frames = 0;
};

} // namespace solvane
