#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace solvane {

class MpvCore;
class LibmpvPlayerEngine;
struct MpvFrameSink;

// Draws a LibmpvPlayerEngine's video through libmpv's OpenGL render API. The picture is
// scaled to fit with its aspect ratio kept and black around it; the item takes no input.
class MpvVideoItem : public QQuickFramebufferObject {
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

    Renderer* createRenderer() const override;

    // For the renderer, while the GUI thread waits for it.
    std::shared_ptr<MpvCore> currentCore() const;
    std::shared_ptr<MpvFrameSink> sink() const { return m_sink; }

signals:
    void engineChanged();
    void framesPresentedChanged();
    void firstFramePresented();

private:
    Q_INVOKABLE void onFramesPresented();

    QPointer<LibmpvPlayerEngine> m_engine;
    std::shared_ptr<MpvFrameSink> m_sink;
    int m_frames = 0;
};

} // namespace solvane
