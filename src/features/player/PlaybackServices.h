#pragma once

#include "lib/core/models/GuideModels.h"
#include "lib/core/models/ItemType.h"
#include "lib/core/models/StreamSource.h"
#include "lib/core/util/Clock.h"
#include "lib/core/util/Timings.h"
#include "lib/player/MediaPlayerEngine.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace solvane {

// One watch-progress report of a movie or an episode, in whole seconds.
struct WatchProgress {
    QString profileUuid;
    ItemType itemType = ItemType::Movie;
    QString itemRef;
    qint64 positionSeconds = 0;
    qint64 durationSeconds = 0;
    std::optional<QString> seriesRef;
    std::optional<int> season;
    std::optional<int> episode;
    std::optional<QString> title;
    std::optional<QString> poster;
};

// What the player screen needs from the rest of the program. The real one reads the shared
// services of the process; tests hand in their own.
class PlaybackServices {
public:
    virtual ~PlaybackServices() = default;

    // Asks the service for the stream address of a catalogue item and the headers it needs.
    virtual QCoro::Task<StreamSource> resolveStream(QString profileUuid, ItemType itemType,
                                                    QString itemRef) = 0;
    // What a channel (its external id) shows now and next; either may be unknown.
    virtual QCoro::Task<NowNextModel> nowNext(QString profileUuid, QString channelRef) = 0;
    // The same for several channels, in the order asked; the program's asks them at once.
    virtual QCoro::Task<QList<NowNextModel>> nowNextOf(QString profileUuid, QStringList channelRefs) {
        QList<NowNextModel> out;
        for (const QString& ref : std::as_const(channelRefs)) {
            out.append(co_await nowNext(profileUuid, ref));
        }
        co_return out;
    }
    // Records the position locally and queues it for the service.
    virtual QCoro::Task<> updatePosition(WatchProgress progress) = 0;
    // A new engine for one screen; throws when the media library cannot start.
    virtual std::unique_ptr<MediaPlayerEngine> createEngine() = 0;
    virtual Timings timings() const = 0;
    // What "now" is for the programme guide; empty is the system's clock.
    virtual Clock clock() const { return {}; }
    // The player's own stored preferences (this device only); none stored: empty.
    virtual QCoro::Task<std::optional<QString>> setting(QString key) {
        Q_UNUSED(key);
        co_return std::nullopt;
    }
    virtual void saveSetting(QString key, QString value) {
        Q_UNUSED(key);
        Q_UNUSED(value);
    }
};

// The services of the running program (its ServiceContainer); null when there is none.
std::shared_ptr<PlaybackServices> defaultPlaybackServices();

} // namespace solvane
