#pragma once

#include <QUrl>

#include <functional>

namespace solvane {

// Opens web addresses in the desktop's browser. Only http and https go out: an address
// from the service or a configuration could otherwise name a local file or a custom scheme
// that starts some other program. Returns whether the address was handed on (not whether a
// browser appeared).
bool openExternalUrl(const QUrl& url);

// Whether `url` is one the opener hands on.
bool isOpenableWebUrl(const QUrl& url);

// Replaces where openable addresses go (tests record them instead of starting a browser);
// an empty handler restores the desktop's browser.
void setExternalUrlHandler(std::function<void(const QUrl&)> handler);

} // namespace solvane
