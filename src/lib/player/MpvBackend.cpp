#include "lib/player/MpvBackend.h"

#include "lib/player/LibMpv.h"
#include "lib/player/ReconnectingPlayerEngine.h"
#include "lib/player/StreamAddress.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace solvane {

namespace {
enum Observed : uint64_t { TimePos = 1, Duration, Pause, PausedForCache, TrackList, EofReached };

const char* const closedText = "the player has been closed";

QVariant nodeToVariant(const mpv_node& n) {
    switch (n.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(n.u.string);
    case MPV_FORMAT_FLAG:
        return n.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qlonglong(n.u.int64);
    case MPV_FORMAT_DOUBLE:
        return n.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < n.u.list->num; ++i) {
            list.append(nodeToVariant(n.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < n.u.list->num; ++i) {
            map.insert(QString::fromUtf8(n.u.list->keys[i]), nodeToVariant(n.u.list->values[i]));
        }
        return map;
    }
    default:
        return {};
    }
}
} // namespace

MpvBackend::MpvBackend(MpvConfig config, QObject* parent)
    : PlayerBackend(parent), m_config(std::move(config)),
      m_drainQueued(std::make_shared<std::atomic<bool>>(false)) {
    m_core = MpvCore::create(m_config);
    m_lib = &m_core->lib();
    mpv_handle* h = m_core->handle();
    m_lib->mpv_observe_property(h, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_lib->mpv_observe_property(h, Duration, "duration", MPV_FORMAT_DOUBLE);
    m_lib->mpv_observe_property(h, Pause, "pause", MPV_FORMAT_FLAG);
    m_lib->mpv_observe_property(h, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    m_lib->mpv_observe_property(h, TrackList, "track-list", MPV_FORMAT_NODE);
    m_lib->mpv_observe_property(h, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    m_lib->mpv_request_log_messages(h, "warn");

    // Called on mpv's threads. One queued drain at a time is enough: it empties the queue.
    auto queued = m_drainQueued;
    m_core->setEventCallback([this, queued] {
        if (!queued->exchange(true)) {
            QMetaObject::invokeMethod(this, &MpvBackend::drainEvents, Qt::QueuedConnection);
        }
    });
    m_core->setRenderReadyCallback(
        [this] { QMetaObject::invokeMethod(this, &MpvBackend::renderContextReady, Qt::QueuedConnection); });
    // mpv does not call the wakeup callback again until its queue has been read, and a
    // wakeup may already have gone by before the callback above was in place.
    queued->store(true);
    QMetaObject::invokeMethod(this, &MpvBackend::drainEvents, Qt::QueuedConnection);
}

MpvBackend::~MpvBackend() {
    release();
}

void MpvBackend::release() {
    if (!m_core) {
        return;
    }
    // After these return mpv's threads no longer reach this object.
    m_core->setEventCallback({});
    m_core->setRenderReadyCallback({});
    const char* stop[] = {"stop", nullptr};
    m_lib->mpv_command(m_core->handle(), stop);
    m_core.reset();
    auto loads = std::move(m_loadsByToken);
    for (auto& [token, load] : loads) {
        settle(load, QString::fromLatin1(closedText));
    }
}

QCoro::Task<> MpvBackend::load(QString address, std::optional<double> startAt) {
    if (!m_core) {
        throw PlaybackFailure(QString::fromLatin1(closedText));
    }
    QPointer<MpvBackend> self(this);
    if (m_config.renderVideo && !m_core->renderContextReady()) {
        // mpv refuses to open a file before the video view has its render context.
        co_await qCoro(this, &MpvBackend::renderContextReady, m_config.renderWait);
        if (!self || !m_core) {
            throw PlaybackFailure(QString::fromLatin1(closedText));
        }
    }
    if (address != m_address) {
        m_address = address;
        m_tracks.clear();
        if (m_duration != 0) {
            m_duration = 0;
            emit durationChanged(0);
        }
    }

    const QByteArray url = address.toUtf8();
    const QByteArray options = startAt ? "start=" + QByteArray::number(*startAt, 'f', 3) : QByteArray();
    // Named arguments: positional ones of loadfile changed between mpv releases.
    const char* keys[] = {"name", "url", "flags", "options"};
    mpv_node values[4];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char*>("loadfile");
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = const_cast<char*>(url.constData());
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char*>("replace");
    values[3].format = MPV_FORMAT_STRING;
    values[3].u.string = const_cast<char*>(options.constData());
    mpv_node_list map{startAt ? 4 : 3, values, const_cast<char**>(keys)};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &map;

    applyHeaders();

    // mpv hands out log messages ahead of its other events, so the reasons for this load's
    // failure may arrive before its START_FILE: start collecting here.
    m_logLines.clear();
    auto pending = std::make_shared<PendingLoad>();
    const quint64 token = ++m_nextToken;
    m_loadsByToken[token] = pending;
    const bool before = isBuffering();
    m_loading = true;
    updateBuffering(before);
    const int rc = m_lib->mpv_command_node_async(m_core->handle(), token, &command);
    if (rc < 0) {
        m_loadsByToken.erase(token);
        setLoading(false);
        throw PlaybackFailure(QString::fromUtf8(m_lib->mpv_error_string(rc)));
    }
    co_await LoadAwaiter{pending};
    if (!pending->failure.isNull()) {
        throw PlaybackFailure(pending->failure);
    }
}

void MpvBackend::applyHeaders() {
    // Requests run in the order they were made, so these hold for the load that follows;
    // every load sets all three, so a stream never sends the previous one's headers.
    QByteArray userAgent = QByteArrayLiteral("libmpv"); // mpv's own
    QByteArray referrer;
    QList<QByteArray> fields;
    for (const StreamHeader& h : m_headers) {
        if (!StreamSource::isValidHeader(h.name, h.value)) {
            continue; // a value that could split the request never reaches mpv
        }
        if (h.name.compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0) {
            userAgent = h.value.toUtf8();
        } else if (h.name.compare(QLatin1String("Referer"), Qt::CaseInsensitive) == 0) {
            referrer = h.value.toUtf8();
        } else {
            fields.append(h.name.toUtf8() + ": " + h.value.toUtf8());
        }
    }
    mpv_handle* handle = m_core->handle();
    const char* ua = userAgent.constData();
    m_lib->mpv_set_property_async(handle, 0, "user-agent", MPV_FORMAT_STRING, &ua);
    const char* ref = referrer.constData();
    m_lib->mpv_set_property_async(handle, 0, "referrer", MPV_FORMAT_STRING, &ref);
    // A list node, not one comma-separated string: a value may hold commas (cookies do).
    std::vector<mpv_node> items(size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        items[size_t(i)].format = MPV_FORMAT_STRING;
        items[size_t(i)].u.string = const_cast<char*>(fields[i].constData());
    }
    mpv_node_list list{int(items.size()), items.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    m_lib->mpv_set_property_async(handle, 0, "http-header-fields", MPV_FORMAT_NODE, &node);
}

void MpvBackend::setHardwareDecoding(bool on) {
    if (!m_core) {
        return;
    }
    const QByteArray value = MpvCore::hwdecValue(on).toLatin1();
    const char* v = value.constData();
    m_lib->mpv_set_property_async(m_core->handle(), 0, "hwdec", MPV_FORMAT_STRING, &v);
}

void MpvBackend::setPaused(bool paused) {
    if (!m_core) {
        return;
    }
    int flag = paused ? 1 : 0;
    m_lib->mpv_set_property_async(m_core->handle(), 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvBackend::seek(double seconds) {
    if (!m_core) {
        return;
    }
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute", nullptr};
    m_lib->mpv_command_async(m_core->handle(), 0, args);
}

void MpvBackend::selectTrack(const QString& type, const QString& id) {
    if (!m_core) {
        return;
    }
    const char* property = type == QLatin1String("audio") ? "aid"
                           : type == QLatin1String("sub") ? "sid"
                                                          : "vid";
    const QByteArray value = id.toUtf8();
    const char* v = value.constData();
    m_lib->mpv_set_property_async(m_core->handle(), 0, property, MPV_FORMAT_STRING, &v);
}

QCoro::Task<> MpvBackend::addSubtitleFile(QString path) {
    if (!m_core) {
        throw PlaybackFailure(QString::fromLatin1(closedText));
    }
    const QByteArray file = path.toUtf8();
    // "select": shown at once; the track list then says so.
    const char* args[] = {"sub-add", file.constData(), "select", nullptr};
    auto pending = std::make_shared<PendingLoad>();
    pending->plainCommand = true;
    const quint64 token = ++m_nextToken;
    m_loadsByToken[token] = pending;
    m_logLines.clear();
    const int rc = m_lib->mpv_command_async(m_core->handle(), token, args);
    if (rc < 0) {
        m_loadsByToken.erase(token);
        throw PlaybackFailure(QString::fromUtf8(m_lib->mpv_error_string(rc)));
    }
    co_await LoadAwaiter{pending};
    if (!pending->failure.isNull()) {
        throw PlaybackFailure(pending->failure);
    }
}

void MpvBackend::setDoubleProperty(const char* name, double value) {
    if (m_core) {
        m_lib->mpv_set_property_async(m_core->handle(), 0, name, MPV_FORMAT_DOUBLE, &value);
    }
}

void MpvBackend::setSubtitleDelay(double seconds) {
    setDoubleProperty("sub-delay", seconds);
}

void MpvBackend::setSubtitleScale(double scale) {
    setDoubleProperty("sub-scale", scale);
}

void MpvBackend::setSubtitlePosition(int percent) {
    if (m_core) {
        // As text: later mpv releases made it a fraction, and text reads as either.
        const QByteArray value = QByteArray::number(percent);
        const char* v = value.constData();
        m_lib->mpv_set_property_async(m_core->handle(), 0, "sub-pos", MPV_FORMAT_STRING, &v);
    }
}

void MpvBackend::setVolume(int percent) {
    if (!m_core) {
        return;
    }
    double volume = percent;
    m_lib->mpv_set_property_async(m_core->handle(), 0, "volume", MPV_FORMAT_DOUBLE, &volume);
}

void MpvBackend::setMuted(bool muted) {
    if (!m_core) {
        return;
    }
    int flag = muted ? 1 : 0;
    m_lib->mpv_set_property_async(m_core->handle(), 0, "mute", MPV_FORMAT_FLAG, &flag);
}

void MpvBackend::setSpeed(double factor) {
    if (!m_core) {
        return;
    }
    m_lib->mpv_set_property_async(m_core->handle(), 0, "speed", MPV_FORMAT_DOUBLE, &factor);
}

void MpvBackend::setPictureShape(PictureShape shape) {
    if (!m_core) {
        return;
    }
    // The shape overrides what the stream says of itself; panscan crops the picture's sides
    // (or top and bottom) until it covers the view.
    const char* aspect = shape == PictureShape::Wide       ? "16:9"
                         : shape == PictureShape::Standard ? "4:3"
                                                           : "-1";
    double panscan = shape == PictureShape::Fill ? 1.0 : 0.0;
    m_lib->mpv_set_property_async(m_core->handle(), 0, "video-aspect-override", MPV_FORMAT_STRING, &aspect);
    m_lib->mpv_set_property_async(m_core->handle(), 0, "panscan", MPV_FORMAT_DOUBLE, &panscan);
}

void MpvBackend::drainEvents() {
    m_drainQueued->store(false);
    QPointer<MpvBackend> self(this);
    while (self && m_core) {
        mpv_event* event = m_lib->mpv_wait_event(m_core->handle(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE) {
            break;
        }
        handle(*event);
    }
    if (self) {
        finishEnds();
    }
}

void MpvBackend::finishEnds() {
    QPointer<MpvBackend> self(this);
    const std::vector<EndNote> ends = std::exchange(m_pendingEnds, {});
    for (const EndNote& end : ends) {
        if (!self) {
            return;
        }
        onEndFile(end);
    }
}

void MpvBackend::setLoading(bool loading) {
    const bool before = isBuffering();
    m_loading = loading;
    updateBuffering(before);
}

void MpvBackend::updateBuffering(bool before) {
    if (isBuffering() != before) {
        emit bufferingChanged(isBuffering());
    }
}

QString MpvBackend::errorText(int error) const {
    return describeFailure(QString::fromUtf8(m_lib->mpv_error_string(error)), m_logLines);
}

QString MpvBackend::describeFailure(const QString& mpvError, const QStringList& logLines) {
    static const QRegularExpression httpStatus(QStringLiteral(R"(HTTP error (\d{3}))"));
    static const QRegularExpression unresolved(QStringLiteral(R"(Failed to resolve hostname (\S+?):)"));
    // The newest line that says why wins; mpv's own closing "Failed to open …" says nothing.
    for (auto it = logLines.crbegin(); it != logLines.crend(); ++it) {
        const QString& line = *it;
        if (const auto m = httpStatus.match(line); m.hasMatch()) {
            const int status = m.captured(1).toInt();
            if (status == 404 || status == 410) {
                return QCoreApplication::translate("MpvBackend",
                                                   "the stream was not found on its server (HTTP %1)")
                    .arg(status);
            }
            if (status == 401 || status == 403) {
                return QCoreApplication::translate("MpvBackend",
                                                   "the stream's server refused access (HTTP %1)")
                    .arg(status);
            }
            if (status >= 500) {
                return QCoreApplication::translate("MpvBackend", "the stream's server failed (HTTP %1)")
                    .arg(status);
            }
            return QCoreApplication::translate("MpvBackend",
                                               "the stream's server answered with an error (HTTP %1)")
                .arg(status);
        }
        if (const auto m = unresolved.match(line); m.hasMatch()) {
            return QCoreApplication::translate("MpvBackend", "the stream's server could not be found (%1)")
                .arg(m.captured(1));
        }
        if (line.contains(QLatin1String("Name or service not known")) ||
            line.contains(QLatin1String("Could not resolve host"))) {
            return QCoreApplication::translate("MpvBackend", "the stream's server could not be found");
        }
        if (line.contains(QLatin1String("Connection refused"))) {
            return QCoreApplication::translate("MpvBackend", "the stream's server refused the connection");
        }
        if (line.contains(QLatin1String("timed out"), Qt::CaseInsensitive)) {
            return QCoreApplication::translate("MpvBackend", "the stream's server did not answer in time");
        }
        if (line.contains(QLatin1String("certificate"), Qt::CaseInsensitive) ||
            line.contains(QLatin1String("TLS"))) {
            return QCoreApplication::translate(
                "MpvBackend", "a secure connection to the stream's server could not be made");
        }
        if (line.contains(QLatin1String("No such file or directory"))) {
            return QCoreApplication::translate("MpvBackend", "the file does not exist");
        }
        if (line.contains(QLatin1String("Permission denied"))) {
            return QCoreApplication::translate("MpvBackend", "the file cannot be read");
        }
    }
    if (mpvError == QLatin1String("unrecognized file format")) {
        return QCoreApplication::translate("MpvBackend", "the format of the stream is not supported");
    }
    QString text = mpvError;
    for (auto it = logLines.crbegin(); it != logLines.crend(); ++it) {
        if (!it->startsWith(QLatin1String("Failed to open"))) {
            text += QStringLiteral(" (") + *it + QLatin1Char(')');
            break;
        }
    }
    return stream_address::redactUrls(text);
}

void MpvBackend::handle(const mpv_event& event) {
    // mpv hands out all its queued events before the log messages written meanwhile, so the
    // end of a file is looked at once the drain has the log lines (which say why it failed),
    // or earlier when the next file's own events come.
    if (event.event_id == MPV_EVENT_START_FILE || event.event_id == MPV_EVENT_FILE_LOADED ||
        event.event_id == MPV_EVENT_COMMAND_REPLY) {
        finishEnds();
    }
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(event.data);
        switch (event.reply_userdata) {
        case TimePos:
            if (p->format == MPV_FORMAT_DOUBLE) {
                const double v = *static_cast<double*>(p->data);
                if (v != m_position) {
                    m_position = v;
                    emit positionChanged(v);
                }
            }
            break;
        case Duration:
            if (p->format == MPV_FORMAT_DOUBLE) {
                const double v = *static_cast<double*>(p->data);
                if (v != m_duration) {
                    m_duration = v;
                    emit durationChanged(v);
                }
            }
            break;
        case Pause:
            if (p->format == MPV_FORMAT_FLAG) {
                const bool v = *static_cast<int*>(p->data) != 0;
                if (v != m_paused) {
                    m_paused = v;
                    emit pausedChanged(v);
                }
            }
            break;
        case PausedForCache: {
            const bool before = isBuffering();
            m_pausedForCache = p->format == MPV_FORMAT_FLAG && *static_cast<int*>(p->data) != 0;
            updateBuffering(before);
            break;
        }
        case EofReached: {
            // Kept open at its end, the media sends no END_FILE: this is its end.
            const bool reached = p->format == MPV_FORMAT_FLAG && *static_cast<int*>(p->data) != 0;
            if (reached && !m_eofReached && m_entries[m_currentEntry].loaded) {
                m_eofReached = true;
                setLoading(false);
                emit ended(EndReason::Eof, {});
            } else if (!reached) {
                m_eofReached = false;
            }
            break;
        }
        case TrackList:
            m_tracks = p->format == MPV_FORMAT_NODE
                           ? parseTrackList(nodeToVariant(*static_cast<mpv_node*>(p->data)))
                           : QList<MediaTrack>{};
            emit tracksChanged();
            break;
        default:
            break;
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY: {
        auto it = m_loadsByToken.find(event.reply_userdata);
        if (it == m_loadsByToken.end()) {
            break;
        }
        auto load = it->second;
        if (load->plainCommand) {
            m_loadsByToken.erase(it);
            settle(load, event.error < 0 ? errorText(event.error) : QString());
            break;
        }
        if (event.error < 0) {
            m_loadsByToken.erase(it);
            setLoading(false);
            settle(load, QString::fromUtf8(m_lib->mpv_error_string(event.error)));
            break;
        }
        const auto* cmd = static_cast<const mpv_event_command*>(event.data);
        if (cmd && cmd->result.format == MPV_FORMAT_NODE_MAP) {
            for (int k = 0; k < cmd->result.u.list->num; ++k) {
                if (qstrcmp(cmd->result.u.list->keys[k], "playlist_entry_id") == 0 &&
                    cmd->result.u.list->values[k].format == MPV_FORMAT_INT64) {
                    load->entryId = cmd->result.u.list->values[k].u.int64;
                }
            }
        }
        if (!load->entryId) {
            // An mpv without entry ids: take the load as opened; later ends are reported.
            m_loadsByToken.erase(it);
            settle(load, {});
            break;
        }
        settleFromEntry(load);
        if (load->settled) {
            m_loadsByToken.erase(event.reply_userdata);
        }
        break;
    }
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        m_currentEntry = start ? start->playlist_entry_id : -1;
        m_entries[m_currentEntry] = {};
        m_eofReached = false;
        while (m_entries.size() > 16) {
            m_entries.erase(m_entries.begin());
        }
        setLoading(true);
        break;
    }
    case MPV_EVENT_FILE_LOADED: {
        m_entries[m_currentEntry].loaded = true;
        for (auto it = m_loadsByToken.begin(); it != m_loadsByToken.end();) {
            if (it->second->entryId == m_currentEntry) {
                settle(it->second, {});
                it = m_loadsByToken.erase(it);
            } else {
                ++it;
            }
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        setLoading(false);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        m_pendingEnds.push_back({end->reason, end->error, end->playlist_entry_id});
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
        const QString text = QString::fromUtf8(msg->text).trimmed();
        m_logLines.append(stream_address::redactUrls(text));
        while (m_logLines.size() > 8) {
            m_logLines.removeFirst();
        }
        qCDebug(lcPlayer).noquote() << "mpv" << msg->prefix << stream_address::redactUrls(text);
        break;
    }
    default:
        break;
    }
}

void MpvBackend::onEndFile(const EndNote& note) {
    const EndNote* end = &note;
    EntryState& state = m_entries[end->playlist_entry_id];
    state.ended = true;
    state.endReason = end->reason;
    state.errorText = end->reason == MPV_END_FILE_REASON_ERROR ? errorText(end->error) : QString();
    if (end->playlist_entry_id == m_currentEntry) {
        setLoading(false);
    }
    // A load still waiting for this entry learns how it went.
    for (auto it = m_loadsByToken.begin(); it != m_loadsByToken.end();) {
        if (it->second->entryId == end->playlist_entry_id) {
            settleFromEntry(it->second);
            it = m_loadsByToken.erase(it);
        } else {
            ++it;
        }
    }
    if (!state.loaded || end->playlist_entry_id != m_currentEntry) {
        return;
    }
    if (end->reason == MPV_END_FILE_REASON_EOF) {
        emit ended(EndReason::Eof, {});
    } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
        emit ended(EndReason::Error, state.errorText);
    }
}

void MpvBackend::settleFromEntry(const std::shared_ptr<PendingLoad>& load) {
    auto it = m_entries.find(*load->entryId);
    if (it == m_entries.end()) {
        return; // not started yet
    }
    const EntryState& state = it->second;
    if (state.loaded) {
        settle(load, {});
    } else if (state.ended) {
        // Replaced or stopped before it opened completes quietly; a failure is a failure.
        settle(load, state.endReason == MPV_END_FILE_REASON_ERROR ? state.errorText : QString());
    }
}

void MpvBackend::settle(const std::shared_ptr<PendingLoad>& load, const QString& failure) {
    if (load->settled) {
        return;
    }
    load->settled = true;
    load->failure = failure;
    if (load->waiter) {
        // Resume outside the event drain so the awaiting code may call back into us freely.
        // The frame may be destroyed before then; the awaiter marks the load abandoned if so.
        QTimer::singleShot(0, this, [load] {
            if (auto waiter = std::exchange(load->waiter, {}); waiter && !load->abandoned) {
                waiter.resume();
            }
        });
    }
}

} // namespace solvane
