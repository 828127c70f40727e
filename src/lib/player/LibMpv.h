#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QString>

namespace solvane {

// Every libmpv entry point the player uses.
#define SOLVANE_LIBMPV_FUNCTIONS(X)                                                                          \
    X(mpv_create)                                                                                            \
    X(mpv_initialize)                                                                                        \
    X(mpv_terminate_destroy)                                                                                 \
    X(mpv_set_option_string)                                                                                 \
    X(mpv_set_wakeup_callback)                                                                               \
    X(mpv_observe_property)                                                                                  \
    X(mpv_request_log_messages)                                                                              \
    X(mpv_command)                                                                                           \
    X(mpv_command_async)                                                                                     \
    X(mpv_command_node_async)                                                                                \
    X(mpv_set_property_async)                                                                                \
    X(mpv_wait_event)                                                                                        \
    X(mpv_error_string)                                                                                      \
    X(mpv_render_context_create)                                                                             \
    X(mpv_render_context_free)                                                                               \
    X(mpv_render_context_update)                                                                             \
    X(mpv_render_context_render)                                                                             \
    X(mpv_render_context_get_info)                                                                           \
    X(mpv_render_context_set_update_callback)

// libmpv, opened when the player first needs it rather than when the program starts: it
// brings some two hundred libraries with it, and loading them at start doubled the time to
// the window's first frame. The program asks for it in the background once that frame is
// up, so the first playback rarely waits.
struct LibMpv {
#define SOLVANE_LIBMPV_MEMBER(name) decltype(&::name) name = nullptr;
    SOLVANE_LIBMPV_FUNCTIONS(SOLVANE_LIBMPV_MEMBER)
#undef SOLVANE_LIBMPV_MEMBER

    // The library, loaded on the first call (from any thread); nullptr when it cannot be
    // loaded, with the reason in loadError().
    static const LibMpv* get();
    static QString loadError();

    // Loads the library on a worker thread; returns at once.
    static void preloadInBackground();
};

} // namespace solvane
