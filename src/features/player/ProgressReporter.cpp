#include "features/player/ProgressReporter.h"

#include "lib/core/util/Async.h"
#include "lib/player/StreamAddress.h"

#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerScreen)

namespace solvane {

namespace {
// Reports outlive the screen (the last one is sent as it closes), so they hold only the
// services and the values, never the screen.
QCoro::Task<> sendProgress(std::shared_ptr<PlaybackServices> services, WatchProgress progress) {
    try {
        co_await services->updatePosition(std::move(progress));
    } catch (const std::exception& e) {
        qCDebug(lcPlayerScreen) << "progress report failed:" << e.what();
    }
}

qint64 wholeSeconds(double seconds) {
    return qint64(std::floor(std::max(0.0, seconds)));
}
} // namespace

ProgressReporter::ProgressReporter(std::shared_ptr<PlaybackServices> services,
                                   std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &ProgressReporter::report);
}

void ProgressReporter::follow(const PlayerArgs& args, const MediaPlayerEngine* engine) {
    m_args = args;
    m_engine = engine;
}

void ProgressReporter::start() {
    if (!m_args.isLive()) {
        m_timer.start();
    }
}

void ProgressReporter::stop() {
    m_timer.stop();
}

void ProgressReporter::report() {
    send(false);
}

void ProgressReporter::finished() {
    // Until it plays again, the periodic reports would only repeat this one.
    m_timer.stop();
    send(true);
}

void ProgressReporter::send(bool atEnd) {
    if (m_args.isLive() || !m_engine || !m_services) {
        return;
    }
    WatchProgress p;
    p.durationSeconds = wholeSeconds(m_engine->duration());
    // The last picture sits a frame short of the length; the media was watched to its end.
    p.positionSeconds = atEnd ? p.durationSeconds : wholeSeconds(m_engine->position());
    if (p.durationSeconds == 0) {
        return;
    }
    if (!m_args.profileUuid || !m_args.itemRef) {
        if (stream_address::isLocalPath(m_args.streamUrl.value_or(QString()))) {
            emit fileProgress(p.positionSeconds, p.durationSeconds);
        }
        return;
    }
    p.profileUuid = *m_args.profileUuid;
    p.itemType = m_args.itemType;
    p.itemRef = *m_args.itemRef;
    p.seriesRef = m_args.seriesRef;
    p.season = m_args.season;
    p.episode = m_args.episode;
    p.title = m_args.title;
    p.poster = m_args.poster;
    runDetached(this, sendProgress(m_services, std::move(p)), "Reporting the position");
}

} // namespace solvane
