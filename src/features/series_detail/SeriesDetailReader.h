#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace solvane::series_detail {

// The service hands a series' seasons and episodes over as one loosely shaped object:
// episodes keyed by season, a flat list of episodes, or a list of seasons with their own
// episodes, depending on where the catalogue came from. Two readers make sense of it: the
// detail page groups everything into seasons, the search sheet lists episodes in one run.
// Both only read: no answer, however odd, makes them fail.

// One episode on the detail page.
struct EpisodeVM {
    QString id;                // "" when the object names none: listed, but not playable
    QString title;             // "" when it has none
    std::optional<int> number; // within its season
    std::optional<int> season; // its own, else the season it was listed under
    std::optional<QString> image;

    bool operator==(const EpisodeVM&) const = default;
};

// One season on the detail page, its episodes in play order. Its label is the name the
// answer gives it, else seasonLabel() in the language of the moment it was read.
struct SeasonVM {
    int number = 1;
    QString label;
    QList<EpisodeVM> episodes;

    bool operator==(const SeasonVM&) const = default;
};

// One episode on the search sheet.
struct Episode {
    QString id; // never empty
    QString title;
    std::optional<QString> image;
    std::optional<int> season;
    std::optional<int> number;

    bool operator==(const Episode&) const = default;
};

// Absent for missing, null and empty values; otherwise the value's text form.
std::optional<QString> asString(const QJsonValue& v);
// A JSON integer as it is, another number truncated toward zero, anything else through its
// text form parsed as a decimal integer. Absent when it does not parse or does not fit.
std::optional<int> asInt(const QJsonValue& v);

EpisodeVM episodeFromJson(const QJsonObject& m, std::optional<int> fallbackSeason);
// Episodes collected from every shape the answer may use, duplicates removed, grouped by
// season (no season: season 1) in ascending order, each season sorted by episode number
// (unnumbered episodes last).
QList<SeasonVM> parseDetail(const QJsonObject& d);

// The sheet's flat list: episodes without a reference are dropped, duplicates stay, sorted
// by season and then number, with missing values first.
QList<Episode> parseEpisodes(const QJsonObject& d);

// What a season without a name of its own is called: "Season 2", in the display language.
QString seasonLabel(int number);

// "S2 · E5", "Episode 5", "Season 2", or "" with neither, in the display language.
QString episodeSubtitle(const Episode& e);

} // namespace solvane::series_detail
