#include "features/player/StreamStarter.h"

#include "lib/core/util/Async.h"
#include "lib/player/StreamAddress.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcStreamStart, "solvane.player.screen.start")

namespace solvane {

StreamStarter::StreamStarter(std::shared_ptr<PlaybackServices> services, MediaPlayerEngine* engine,
                             QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_engine(engine) {}

void StreamStarter::start(const PlayerArgs& args) {
    ++m_attempt;
    setBusy(true);
    if (!m_source.url.isEmpty()) {
        m_source = {};
        emit sourceChanged();
    }
    runDetached(this, run(args), "Starting playback");
}

QCoro::Task<> StreamStarter::run(PlayerArgs args) {
    QPointer<StreamStarter> self(this);
    const quint64 attempt = m_attempt;
    const auto superseded = [&] { return !self || self->m_attempt != attempt; };
    try {
        QString url = args.streamUrl.value_or(QString());
        QList<StreamHeader> headers;
        if (url.isEmpty() && args.profileUuid && args.itemRef) {
            auto services = m_services;
            const StreamSource source =
                co_await services->resolveStream(*args.profileUuid, args.itemType, *args.itemRef);
            if (superseded()) {
                co_return;
            }
            url = source.url;
            headers = source.headers;
            if (!url.isEmpty() && !stream_address::isNetworkUrl(url)) {
                throw PlaybackFailure(
                    QCoreApplication::translate("PlayerController", "unsupported stream address"));
            }
        }
        if (url.isEmpty()) {
            setBusy(false);
            emit failed(QCoreApplication::translate("PlayerController", "No playable source for this item."));
            co_return;
        }
        const auto startAt =
            args.startAt.count() > 0 ? std::optional<double>(double(args.startAt.count())) : std::nullopt;
        m_engine->setHeaders(headers);
        m_source = {url, headers};
        emit sourceChanged();
        co_await m_engine->open(url, startAt);
        if (superseded()) {
            co_return;
        }
        setBusy(false);
        emit started();
    } catch (const std::exception&) {
        if (!superseded()) {
            setBusy(false);
            // A stream's address carries the account's credentials: out of the log and the screen.
            const std::exception_ptr failure = std::current_exception();
            qCWarning(lcStreamStart).noquote()
                << "Starting playback failed:" << stream_address::redactUrls(debugText(failure));
            emit failed(QCoreApplication::translate("PlayerController", "Failed to start playback: %1")
                            .arg(stream_address::redactUrls(readableText(failure))));
        }
    }
}

} // namespace solvane
