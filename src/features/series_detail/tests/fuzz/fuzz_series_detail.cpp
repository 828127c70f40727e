// Any bytes the service might send as a series' detail: both readers must return, and what
// they return must hold together.

#include "features/series_detail/SeriesDetailReader.h"

#include <QJsonDocument>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace solvane::series_detail;

namespace {
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject()) {
        return 0;
    }
    const QJsonObject d = doc.object();

    const QList<SeasonVM> seasons = parseDetail(d);
    QSet<QString> ids;
    for (qsizetype i = 0; i < seasons.size(); ++i) {
        const SeasonVM& s = seasons[i];
        require(!s.episodes.isEmpty(), "a season without episodes");
        require(!s.label.isEmpty(), "a season without a label");
        require(i == 0 || seasons[i - 1].number < s.number, "seasons out of order or repeated");
        for (qsizetype j = 0; j < s.episodes.size(); ++j) {
            const EpisodeVM& e = s.episodes[j];
            require(e.season.value_or(1) == s.number, "an episode in another season's group");
            if (!e.id.isEmpty()) {
                require(!ids.contains(e.id), "a repeated reference");
                ids.insert(e.id);
            }
            if (j > 0) {
                const int before = s.episodes[j - 1].number.value_or(1048576);
                require(before <= e.number.value_or(1048576), "episodes out of order");
            }
        }
    }

    const QList<Episode> list = parseEpisodes(d);
    for (qsizetype i = 0; i < list.size(); ++i) {
        require(!list[i].id.isEmpty(), "a sheet episode without a reference");
        if (i > 0) {
            const Episode& a = list[i - 1];
            const Episode& b = list[i];
            const bool ordered = a.season.value_or(0) < b.season.value_or(0) ||
                                 (a.season.value_or(0) == b.season.value_or(0) &&
                                  a.number.value_or(0) <= b.number.value_or(0));
            require(ordered, "sheet out of order");
        }
        (void)episodeSubtitle(list[i]);
    }
    return 0;
}
