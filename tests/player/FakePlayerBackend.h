#pragma once

#include "lib/player/PlayerBackend.h"
#include "lib/player/PlayerTypes.h"

#include <QList>
#include <QPair>

// A player whose every observation is scripted by the test.
class FakePlayerBackend : public solvane::PlayerBackend {
    Q_OBJECT
public:
    struct Load {
        QString address;
        std::optional<double> startAt;
    };

    QList<Load> loads;
    QList<QPair<QString, QString>> selections; // (type, id)
    int failingLoads = 0;
    QString failureText = QStringLiteral("loading failed");
    bool released = false;
    int volume = 100;
    bool muted = false;
    QList<solvane::MediaTrack> trackList;

    QCoro::Task<> load(QString address, std::optional<double> startAt) override {
        loads.push_back({address, startAt});
        if (failingLoads > 0) {
            --failingLoads;
            throw solvane::PlaybackFailure(failureText);
        }
        co_return;
    }
    void setPaused(bool paused) override {
        if (m_paused != paused) {
            m_paused = paused;
            emit pausedChanged(paused);
        }
    }
    void seek(double seconds) override { playTo(seconds); }
    void selectTrack(const QString& type, const QString& id) override { selections.push_back({type, id}); }
    void setVolume(int percent) override { volume = percent; }
    void setMuted(bool m) override { muted = m; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    bool isPaused() const override { return m_paused; }
    bool isBuffering() const override { return m_buffering; }
    QList<solvane::MediaTrack> tracks() const override { return trackList; }
    void release() override { released = true; }

    void playTo(double seconds) {
        m_position = seconds;
        emit positionChanged(seconds);
    }
    void setDuration(double seconds) {
        m_duration = seconds;
        emit durationChanged(seconds);
    }
    void setBuffering(bool buffering) {
        m_buffering = buffering;
        emit bufferingChanged(buffering);
    }
    void end(EndReason reason, const QString& text = {}) { emit ended(reason, text); }

private:
    double m_position = 0;
    double m_duration = 0;
    bool m_paused = false;
    bool m_buffering = false;
};
