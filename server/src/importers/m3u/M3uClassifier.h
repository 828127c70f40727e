#pragma once

#include "importers/m3u/M3uParser.h"

#include <QString>

namespace solvane::server {

enum class EntryKind { Live, Movie, Episode };

struct Classified {
    EntryKind kind = EntryKind::Live;
    QString seriesName; // episodes
    int season = 0;
    int episode = 0; // 0 when unknown
    QString episodeTitle;
    int year = 0; // movies, 0 when unknown
};

// Decides what an entry is: Xtream-style /movie/ and /series/ addresses, file
// extensions of on-demand media, VOD group names and SxxEyy-style names.
Classified classifyEntry(const M3uEntry& entry);

// "Show S01E02 Title", "Show 1x02", "Show Season 1 Episode 2". Returns false
// when the name does not name an episode.
bool parseEpisodeName(const QString& name, QString* series, int* season, int* episode, QString* title);

} // namespace solvane::server
