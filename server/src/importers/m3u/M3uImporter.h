#pragma once

#include "importers/CatalogueWriter.h"
#include "importers/m3u/M3uParser.h"

#include <QIODevice>
#include <QUrl>

namespace solvane::server {

struct M3uImportStats {
    M3uStats parser;
    int live = 0;
    int movies = 0;
    int series = 0;
    int episodes = 0;
};

// Reads a playlist from `in` in chunks and writes its entries: groups become
// categories, episodes are gathered into series.
M3uImportStats importM3u(QIODevice& in, const QUrl& base, CatalogueWriter& writer,
                         int maxLineBytes = 64 * 1024);

} // namespace solvane::server
