#pragma once

#include "lib/player/MpvCore.h"
#include "lib/player/PlayerBackend.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <coroutine>
#include <map>
#include <memory>
#include <vector>

struct mpv_event;

namespace solvane {

// The raw player over libmpv's client API. mpv's wakeup callback queues one drain of the
// event queue on this object's thread; nothing polls.
class MpvBackend : public PlayerBackend {
    Q_OBJECT
public:
    explicit MpvBackend(MpvConfig config = {}, QObject* parent = nullptr);
    ~MpvBackend() override;

    // The shared player for the video view; null once released.
    std::shared_ptr<MpvCore> core() const { return m_core; }

    QCoro::Task<> load(QString address, std::optional<double> startAt) override;
    void setHeaders(const QList<StreamHeader>& headers) override { m_headers = headers; }
    void setHardwareDecoding(bool on) override;
    void setPaused(bool paused) override;
    void seek(double seconds) override;
    void selectTrack(const QString& type, const QString& id) override;
    QCoro::Task<> addSubtitleFile(QString path) override;
    void setSubtitleDelay(double seconds) override;
    void setSubtitleScale(double scale) override;
    void setSubtitlePosition(int percent) override;
    void setVolume(int percent) override;
    void setMuted(bool muted) override;
    void setSpeed(double factor) override;
    void setPictureShape(PictureShape shape) override;

    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    bool isPaused() const override { return m_paused; }
    bool isBuffering() const override { return m_loading || m_pausedForCache; }
    QList<MediaTrack> tracks() const override { return m_tracks; }

    void release() override;

    // Why a load or playback failed, in plain words, from mpv's error and its latest log
    // lines (host not found, connection refused, HTTP 404, unsupported format...). Stream
    // addresses are reduced to scheme and host.
    static QString describeFailure(const QString& mpvError, const QStringList& logLines);

signals:
    void renderContextReady();

private:
    struct PendingLoad {
        std::optional<qint64> entryId;
        bool settled = false;
        QString failure; // null: success
        std::coroutine_handle<> waiter;
        bool abandoned = false;    // the waiting frame was destroyed: never resume it
        bool plainCommand = false; // not a load: settled by mpv's reply alone
    };
    struct LoadAwaiter {
        std::shared_ptr<PendingLoad> load;
        LoadAwaiter(std::shared_ptr<PendingLoad> l) : load(std::move(l)) {}
        LoadAwaiter(LoadAwaiter&& other) noexcept : load(std::move(other.load)) {}
        LoadAwaiter& operator=(LoadAwaiter&&) = delete;
        // Runs after resuming, or when whoever owned the load's frame destroyed it while it
        // waited (a player closed mid-load): a resume queued for later must then not happen.
        ~LoadAwaiter() {
            if (load) {
                load->waiter = {};
                load->abandoned = true;
            }
        }
        bool await_ready() const noexcept { return load->settled; }
        void await_suspend(std::coroutine_handle<> h) noexcept { load->waiter = h; }
        void await_resume() const noexcept {}
    };
    struct EntryState {
        bool loaded = false;
        bool ended = false;
        int endReason = 0;
        QString errorText;
    };

    void drainEvents();
    void handle(const mpv_event& event);
    struct EndNote {
        int reason = 0;
        int error = 0;
        qint64 playlist_entry_id = -1;
    };
    void onEndFile(const EndNote& end);
    void finishEnds();
    void settle(const std::shared_ptr<PendingLoad>& load, const QString& failure);
    void settleFromEntry(const std::shared_ptr<PendingLoad>& load);
    void applyHeaders();
    void setDoubleProperty(const char* name, double value);
    void setLoading(bool loading);
    void updateBuffering(bool before);
    QString errorText(int error) const;

    MpvConfig m_config;
    std::shared_ptr<MpvCore> m_core;
    const LibMpv* m_lib = nullptr; // loaded for good once a player exists
    std::shared_ptr<std::atomic<bool>> m_drainQueued;
    QString m_address;
    QList<StreamHeader> m_headers;
    double m_position = 0;
    double m_duration = 0;
    bool m_paused = false;
    bool m_pausedForCache = false;
    bool m_loading = false;
    bool m_eofReached = false; // the current media sits at its end
    QList<MediaTrack> m_tracks;
    qint64 m_currentEntry = -1;
    quint64 m_nextToken = 0;
    std::map<quint64, std::shared_ptr<PendingLoad>> m_loadsByToken;
    std::map<qint64, EntryState> m_entries;
    QStringList m_logLines; // warnings and errors since the latest load
    std::vector<EndNote> m_pendingEnds;
};

} // namespace solvane
