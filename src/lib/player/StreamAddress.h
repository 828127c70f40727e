#pragma once

#include <QString>

#include <optional>

namespace solvane::stream_address {

// Addresses longer than this are refused: no real stream needs one, and it would only fill
// the player's logs and memory.
constexpr qsizetype maxAddressLength = 16 * 1024;

// The address of a network stream (http, https, rtmp, rtsp, rtp, udp...) as mpv must be
// given it: characters sources leave unencoded (spaces, '|', '{', a '%' that starts no
// escape, letters beyond ASCII) are percent-encoded, escapes already there are kept, so an
// address is never encoded twice. Nothing for another scheme, an address with a control
// character, a host with a space, or one over maxAddressLength.
std::optional<QString> normalizedNetworkUrl(const QString& address);

// True for addresses mpv may fetch over the network, as given or once normalized.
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
