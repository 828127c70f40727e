#pragma once

#include "lib/player/MediaPlayerEngine.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace solvane {

// How a screen plays its picture: the playback speed (files and films only: a channel plays
// as it is sent) and the picture's shape (fit, fill, 16:9, 4:3). Both last for the screen,
// across reconnections and channels, and start at normal speed and fit on the next one.
class PlaybackOptions : public QObject {
    Q_OBJECT
public:
    explicit PlaybackOptions(QObject* parent = nullptr) : QObject(parent) {}

    // The speeds offered, slowest first; 1 is normal.
    static const QList<double>& speeds();

    void attach(MediaPlayerEngine* engine);
    // Whether the speed may change at all (not on a live channel).
    void setSpeedAllowed(bool allowed) { m_speedAllowed = allowed; }
    bool isSpeedAllowed() const { return m_speedAllowed; }

    double speed() const { return m_speed; }
    // One of speeds(); anything else, or a channel, changes nothing.
    void setSpeed(double factor);
    // "1.5×", in the display language's digits.
    static QString speedText(double factor);

    PictureShape pictureShape() const { return m_shape; }
    void setPictureShape(PictureShape shape);
    // "Fit", "Fill", "16:9", "4:3".
    static QString shapeText(PictureShape shape);

    // The choices as the view's menus list them: {value, label} maps.
    static QVariantList speedChoices();
    static QVariantList shapeChoices();

signals:
    void changed();

private:
    QPointer<MediaPlayerEngine> m_engine;
    double m_speed = 1.0;
    PictureShape m_shape = PictureShape::Fit;
    bool m_speedAllowed = true;
};

} // namespace solvane
