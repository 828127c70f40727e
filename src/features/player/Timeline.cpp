#include "features/player/Timeline.h"

#include "lib/services/ResumePoints.h"

#include <cmath>

namespace solvane {

namespace {
int wholeSeconds(double seconds) {
    return int(std::floor(std::max(0.0, seconds)));
}
} // namespace

Timeline::Timeline(QObject* parent) : QObject(parent) {}

void Timeline::attach(MediaPlayerEngine* engine) {
    m_engine = engine;
    connect(engine, &MediaPlayerEngine::positionChanged, this, [this](double seconds) {
        m_lastPosition = seconds;
        if (const int whole = wholeSeconds(seconds); whole != m_position) {
            m_position = whole;
            emit positionChanged();
        }
    });
    connect(engine, &MediaPlayerEngine::durationChanged, this, [this](double seconds) {
        m_lastDuration = seconds;
        if (const int whole = wholeSeconds(seconds); whole != m_duration) {
            m_duration = whole;
            emit durationChanged();
        }
    });
}

void Timeline::detach() {
    if (m_engine) {
        disconnect(m_engine, nullptr, this, nullptr);
    }
    m_engine = nullptr;
}

void Timeline::restart() {
    m_lastPosition = 0;
    m_lastDuration = 0;
}

void Timeline::seekBy(int seconds) {
    if (!m_engine) {
        return;
    }
    double target = std::max(0.0, m_lastPosition + seconds);
    if (m_lastDuration > 0) {
        target = std::min(target, m_lastDuration);
    }
    m_engine->seek(target);
    m_lastPosition = target;
}

void Timeline::seekTo(int seconds) {
    if (m_engine) {
        m_engine->seek(std::max(0, seconds));
        m_lastPosition = std::max(0, seconds);
    }
}

QString Timeline::formatTime(qint64 seconds) {
    return clockTime(seconds);
}

} // namespace solvane
