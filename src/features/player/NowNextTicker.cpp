#include "features/player/NowNextTicker.h"

#include "lib/core/util/Async.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerScreen)

namespace solvane {

namespace {
// The longest the timer sleeps at once; it checks the clock again then.
constexpr qint64 maxWaitMs = 60 * 60 * 1000;
} // namespace

NowNextTicker::NowNextTicker(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    // One wake-up per programme: it is worth being on time for.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NowNextTicker::onTimer);
}

void NowNextTicker::setSource(std::shared_ptr<PlaybackServices> services, Clock clock) {
    m_services = std::move(services);
    m_clock = std::move(clock);
}

void NowNextTicker::follow(const QString& profileUuid, const QString& channelRef) {
    m_profile = profileUuid;
    m_channel = channelRef;
    // The earlier channel's programmes never show under the new name.
    m_timer.stop();
    if (m_entry.now || m_entry.next) {
        m_entry = {};
        emit changed();
    }
    request();
}

void NowNextTicker::stop() {
    m_stopped = true;
    ++m_request;
    m_timer.stop();
}

void NowNextTicker::request() {
    ++m_request;
    if (m_stopped || !m_services || m_profile.isEmpty() || m_channel.isEmpty()) {
        return;
    }
    runDetached(this, load(), "Loading now and next");
}

QCoro::Task<> NowNextTicker::load() {
    QPointer<NowNextTicker> self(this);
    const quint64 request = m_request;
    auto services = m_services;
    std::optional<NowNextModel> answer;
    try {
        answer = co_await services->nowNext(m_profile, m_channel);
    } catch (const std::exception& e) {
        qCDebug(lcPlayerScreen) << "now and next failed:" << e.what();
    }
    // Another channel (or a later request for this one) has been asked for since.
    if (!self || self->m_request != request || !answer) {
        co_return;
    }
    show(std::move(*answer));
}

void NowNextTicker::show(NowNextModel entry) {
    m_entry = std::move(entry);
    m_entry.rollOverAt(nowFrom(m_clock)); // one already over by our clock is not shown
    emit changed();
    schedule();
}

void NowNextTicker::schedule() {
    m_timer.stop();
    const std::optional<QDateTime> due = m_entry.nextChangeAt();
    if (m_stopped || !due) {
        return;
    }
    const qint64 wait = nowFrom(m_clock).msecsTo(*due);
    m_timer.start(int(std::clamp<qint64>(wait, 0, maxWaitMs)));
}

void NowNextTicker::onTimer() {
    if (m_stopped) {
        return;
    }
    if (!m_entry.rollOverAt(nowFrom(m_clock))) {
        schedule(); // woke early, or after the longest sleep
        return;
    }
    emit changed();
    schedule();
    // What comes after: asked again, while the programme that began shows.
    request();
}

} // namespace solvane
