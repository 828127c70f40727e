#pragma once

#include <QString>

namespace solvane::stream_address {

// True for addresses mpv may fetch over the network (http, https, rtmp, rtsp, rtp, udp...).
bool isNetworkUrl(const QString& address);

// True for an absolute path on the local disk (not a URL, no mpv pseudo-protocol).
bool isLocalPath(const QString& address);

// What the engine will open: a network URL or a local file path. Anything else
// (mpv's own protocols such as "av://", "edl://", "memory://", relative paths) is refused.
inline bool isPlayable(const QString& address) {
    return isNetworkUrl(address) || isLocalPath(address);
}

// Replaces URLs in a text by their scheme and host, so stream credentials (which Xtream
// sources put in the path) never reach a log or the screen.
QString redactUrls(const QString& text);

} // namespace solvane::stream_address
