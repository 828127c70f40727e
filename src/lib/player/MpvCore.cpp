#include "lib/player/MpvCore.h"

#include "lib/player/LibMpv.h"
#include "lib/player/PlayerTypes.h"

#include <QCoreApplication>

#include <clocale>

namespace solvane {

namespace {
void setOption(const LibMpv& lib, mpv_handle* h, const char* name, const QString& value) {
    const QByteArray v = value.toUtf8();
    if (lib.mpv_set_option_string(h, name, v.constData()) < 0) {
        // Options missing from an older libmpv are not fatal; the rest still applies.
        qWarning("mpv option %s=%s was refused", name, v.constData());
    }
}
} // namespace

QString MpvCore::hwdecValue(bool hardware) {
    return hardware ? QStringLiteral("auto-safe") : QStringLiteral("no");
}

std::shared_ptr<MpvCore> MpvCore::create(const MpvConfig& config) {
    // mpv parses numbers with the C library; a locale with a decimal comma breaks it.
    std::setlocale(LC_NUMERIC, "C");
    const LibMpv* lib = LibMpv::get();
    if (!lib) {
        throw PlaybackFailure(
            QCoreApplication::translate("MpvCore", "the media player could not be loaded: %1")
                .arg(LibMpv::loadError()));
    }
    mpv_handle* h = lib->mpv_create();
    if (!h) {
        throw PlaybackFailure(
            QCoreApplication::translate("MpvCore", "the media player could not be created"));
    }
    // Nothing from the user's mpv setup and nothing that runs code or reads files on its own.
    setOption(*lib, h, "config", QStringLiteral("no"));
    setOption(*lib, h, "load-scripts", QStringLiteral("no"));
    setOption(*lib, h, "ytdl", QStringLiteral("no"));
    setOption(*lib, h, "osc", QStringLiteral("no"));
    setOption(*lib, h, "load-stats-overlay", QStringLiteral("no"));
    setOption(*lib, h, "load-osd-console", QStringLiteral("no"));
    setOption(*lib, h, "load-auto-profiles", QStringLiteral("no"));
    setOption(*lib, h, "input-default-bindings", QStringLiteral("no"));
    setOption(*lib, h, "input-vo-keyboard", QStringLiteral("no"));
    setOption(*lib, h, "input-terminal", QStringLiteral("no"));
    setOption(*lib, h, "terminal", QStringLiteral("no"));
    setOption(*lib, h, "resume-playback", QStringLiteral("no"));
    setOption(*lib, h, "save-position-on-quit", QStringLiteral("no"));
    setOption(*lib, h, "load-unsafe-playlists", QStringLiteral("no"));
    setOption(*lib, h, "osd-level", QStringLiteral("0"));
    // Stay alive between files. A media that reaches its end stays open, paused on its last
    // picture (eof-reached says so), so the engine decides what the end means and a finished
    // film does not turn into a black screen.
    setOption(*lib, h, "idle", QStringLiteral("yes"));
    setOption(*lib, h, "keep-open", QStringLiteral("yes"));
    setOption(*lib, h, "network-timeout", QString::number(config.networkTimeoutSeconds));
    setOption(*lib, h, "vo", config.renderVideo ? QStringLiteral("libmpv") : QStringLiteral("null"));
    if (!config.renderVideo) {
        setOption(*lib, h, "vid", QStringLiteral("no"));
    }
    if (!config.audioOutput.isEmpty()) {
        setOption(*lib, h, "ao", config.audioOutput);
    }
    // The GPU's decoder where one works: "auto-safe" tries only the decoders known to work
    // and falls back to software by itself when none does or one fails.
    setOption(*lib, h, "hwdec", hwdecValue(config.hardwareDecoding));
    // Subtitles: white on a translucent black box, near the bottom.
    setOption(*lib, h, "sub-font-size", QStringLiteral("32"));
    setOption(*lib, h, "sub-color", QStringLiteral("#FFFFFFFF"));
    setOption(*lib, h, "sub-back-color", QStringLiteral("#AA000000"));
    setOption(*lib, h, "sub-border-size", QStringLiteral("0"));
    setOption(*lib, h, "sub-shadow-offset", QStringLiteral("0"));
    setOption(*lib, h, "sub-align-x", QStringLiteral("center"));
    setOption(*lib, h, "sub-margin-x", QStringLiteral("16"));
    setOption(*lib, h, "sub-margin-y", QStringLiteral("24"));

    if (lib->mpv_initialize(h) < 0) {
        lib->mpv_terminate_destroy(h);
        throw PlaybackFailure(
            QCoreApplication::translate("MpvCore", "the media player could not be started"));
    }
    auto core = std::shared_ptr<MpvCore>(new MpvCore(lib, h));
    lib->mpv_set_wakeup_callback(h, &MpvCore::onWakeup, core.get());
    return core;
}

MpvCore::MpvCore(const LibMpv* lib, mpv_handle* handle) : m_lib(lib), m_handle(handle) {}

MpvCore::~MpvCore() {
    m_lib->mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    m_lib->mpv_terminate_destroy(m_handle);
}

void MpvCore::onWakeup(void* self) {
    auto* core = static_cast<MpvCore*>(self);
    std::lock_guard lock(core->m_mutex);
    if (core->m_onEvents) {
        core->m_onEvents();
    }
}

void MpvCore::setEventCallback(std::function<void()> callback) {
    std::lock_guard lock(m_mutex);
    m_onEvents = std::move(callback);
}

void MpvCore::markRenderContextReady() {
    std::lock_guard lock(m_mutex);
    if (m_renderReady) {
        return;
    }
    m_renderReady = true;
    if (m_onRenderReady) {
        m_onRenderReady();
    }
}

bool MpvCore::renderContextReady() const {
    std::lock_guard lock(m_mutex);
    return m_renderReady;
}

void MpvCore::setRenderReadyCallback(std::function<void()> callback) {
    std::lock_guard lock(m_mutex);
    m_onRenderReady = std::move(callback);
}

} // namespace solvane
