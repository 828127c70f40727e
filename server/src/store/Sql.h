#pragma once

namespace solvane::server {

// One statement written for both databases, side by side: SQLite's with `?`
// parameters, PostgreSQL's with `$n`. Nothing is rewritten at run time; the
// store classes (store/*Store.h) hold every statement the service runs, so a
// change to one dialect sits next to the other.
//
// Statements are cached per connection by the address of their text, so the
// texts must be string literals (or otherwise live as long as the process).
struct Sql {
    const char* sqlite;
    const char* postgres;
};

// The kinds of catalogue items as stored in `items.kind`. Statements name them
// through the macros below, which stay in step with the enum.
enum ItemKind { KindLive = 0, KindMovie = 1, KindSeries = 2, KindEpisode = 3 };

#define SV_KIND_LIVE "0"
#define SV_KIND_MOVIE "1"
#define SV_KIND_SERIES "2"
#define SV_KIND_EPISODE "3"

static_assert(SV_KIND_LIVE[0] - '0' == KindLive && SV_KIND_MOVIE[0] - '0' == KindMovie &&
              SV_KIND_SERIES[0] - '0' == KindSeries && SV_KIND_EPISODE[0] - '0' == KindEpisode);

} // namespace solvane::server
