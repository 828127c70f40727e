#pragma once

#include "importers/m3u/M3uParser.h"

#include <QString>
#include <QStringView>

namespace solvane::server::m3u_headers {

// The longest header value kept. Real user agents and referrers are a few hundred
// characters; anything longer is junk or an attempt to fill the catalogue.
constexpr qsizetype maxValueLength = 1024;

// The value as a header may carry it, trimmed; empty when it cannot be one (a line break
// or another control character would split the request, or it is too long).
QString clean(const QString& value);

// Keeps a header a playlist gives for its stream: User-Agent, Referer (either spelling),
// Origin and Cookie, by any case; others are dropped, as are values clean() refuses.
// Returns whether it was kept.
bool set(M3uEntry* entry, QStringView name, const QString& value);

// "User-Agent=a%20b&Referer=http://x/", as after a stream address's '|' and in
// inputstream.adaptive's header properties: percent-encoded values, '&' between pairs.
void setList(M3uEntry* entry, QStringView pairs);

} // namespace solvane::server::m3u_headers
