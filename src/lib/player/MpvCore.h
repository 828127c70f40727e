#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

struct mpv_handle;

namespace solvane {
struct LibMpv;
}

namespace solvane {

struct MpvConfig {
    bool renderVideo = true;                     // false: no video output at all (vo=null)
    QString audioOutput;                         // empty: mpv's default; "null" in tests
    int networkTimeoutSeconds = 8;               // mpv waits 60 s on a silent socket by default
    bool hardwareDecoding = true;                // false: software decoding only
    std::chrono::milliseconds renderWait{10000}; // how long a load waits for the video view
};

// One libmpv player, shared by the engine (which drives it) and the video view's renderer
// (which draws it). mpv requires the render context to be freed before the player is
// destroyed; sharing ownership gives that order whichever side lets go last.
class MpvCore {
public:
    // Creates and initialises a player with the program's safe settings; throws PlaybackFailure.
    static std::shared_ptr<MpvCore> create(const MpvConfig& config);
    // mpv's `hwdec` for hardware decoding on or off.
    static QString hwdecValue(bool hardware);
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    mpv_handle* handle() const { return m_handle; }
    // The library this player came from, for every call made on it.
    const LibMpv& lib() const { return *m_lib; }

    // Called from mpv's threads whenever events are waiting; may be cleared at any time.
    void setEventCallback(std::function<void()> callback);

    // The render thread calls this once it has a render context; loads wait for it.
    void markRenderContextReady();
    bool renderContextReady() const;
    void setRenderReadyCallback(std::function<void()> callback);

private:
    MpvCore(const LibMpv* lib, mpv_handle* handle);
    static void onWakeup(void* self);

    const LibMpv* m_lib = nullptr;
    mpv_handle* m_handle = nullptr;
    mutable std::mutex m_mutex;
    std::function<void()> m_onEvents;
    std::function<void()> m_onRenderReady;
    bool m_renderReady = false;
};

} // namespace solvane
