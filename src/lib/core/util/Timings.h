#pragma once

#include <chrono>

namespace solvane {

// Every interval the program waits on, in one value, so tests can run in milliseconds.
// The defaults are the production values.
struct Timings {
    using ms = std::chrono::milliseconds;
    ms connectTimeout{20000}; // service requests: time allowed to connect
    ms answerTimeout{120000}; // service requests: the whole answer, from the request's last byte
    ms syncPeriod{120000};    // periodic sync flush
    ms syncRetryBase{2000};   // sync: first retry after a failed push, doubled each time
    ms syncRetryMax{120000};
    ms exitFlushWait{3000};  // sync: how long quitting lets a running flush finish
    ms stallWatchdog{15000}; // player: buffering this long means the stream stalled
    ms reconnectBase{500};   // player: first reconnection delay, doubled each attempt
    ms reconnectMax{8000};
    ms progressReport{20000};     // player: watch-progress report period
    ms overlayHide{4000};         // player: controls hide after this long
    ms searchDebounce{350};       // live TV, movies, search
    ms seriesSearchDebounce{400}; // series
    ms keyringRetry{5000};        // start-up: asking a keyring that did not answer again
    ms pairingPoll{3000};
    ms importPoll{1000}; // profiles: asking how an import is going while one runs
    ms pairingCountdown{1000};
    ms messageBar{4000}; // transient message bar
    ms themeAnimation{200};
    ms guideTick{30000}; // programme guide: progress bars and now/next brought up to date
};

} // namespace solvane
