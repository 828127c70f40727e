#pragma once

#include "features/player/PlaybackServices.h"
#include "lib/core/models/GuideModels.h"
#include "lib/core/util/Clock.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace solvane {

// What the channel playing shows now and next, kept current while it plays: asked of the
// service when the channel changes, moved on by the clock the moment the programme on now
// ends, and asked again then for what follows. An answer for an earlier channel is dropped.
// Nothing depends on it: a failure only leaves the lines empty.
class NowNextTicker : public QObject {
    Q_OBJECT
public:
    explicit NowNextTicker(QObject* parent = nullptr);

    void setSource(std::shared_ptr<PlaybackServices> services, Clock clock);
    // Follows this channel from now on; what the one before showed goes at once. An empty
    // profile or reference follows nothing.
    void follow(const QString& profileUuid, const QString& channelRef);
    // For good: nothing is asked or shown after this.
    void stop();

    const std::optional<ProgrammeModel>& now() const { return m_entry.now; }
    const std::optional<ProgrammeModel>& next() const { return m_entry.next; }

signals:
    void changed();

private:
    // Asks for the channel's now and next; an answer for an earlier request is dropped.
    void request();
    QCoro::Task<> load();
    void show(NowNextModel entry);
    // Wakes when the programme on now ends (or the next one starts, in a gap).
    void schedule();
    void onTimer();

    std::shared_ptr<PlaybackServices> m_services;
    Clock m_clock;
    QTimer m_timer;
    QString m_profile;
    QString m_channel;
    NowNextModel m_entry;
    // Bumped by every request: only the answer to the latest is shown.
    quint64 m_request = 0;
    bool m_stopped = false;
};

} // namespace solvane
