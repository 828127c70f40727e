#include "features/series_detail/SeriesDetailReader.h"

#include "lib/core/models/Json.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <map>

namespace solvane::series_detail {

namespace {

bool present(const QJsonValue& v) {
    return !v.isNull() && !v.isUndefined();
}

// The first of `keys` whose value is neither missing nor null.
QJsonValue firstPresent(const QJsonObject& m, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = m.value(QLatin1String(key));
        if (present(v)) {
            return v;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Sorts missing numbers after every real one on the detail page.
constexpr int unnumbered = 1048576;

QString keyPart(const std::optional<int>& n) {
    return n ? QString::number(*n) : QStringLiteral("~");
}

void addEpisodes(const QJsonValue& list, std::optional<int> fallbackSeason, QList<EpisodeVM>& out) {
    if (!list.isArray()) {
        return;
    }
    for (const QJsonValue& element : list.toArray()) {
        if (element.isObject()) {
            out.append(episodeFromJson(element.toObject(), fallbackSeason));
        }
    }
}

} // namespace

std::optional<QString> asString(const QJsonValue& v) {
    if (!present(v)) {
        return std::nullopt;
    }
    QString text = json::text(v);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<int> asInt(const QJsonValue& v) {
    if (!present(v)) {
        return std::nullopt;
    }
    if (json::isInteger(v)) {
        const qint64 n = v.toInteger();
        return n >= INT_MIN && n <= INT_MAX ? std::optional<int>(int(n)) : std::nullopt;
    }
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        // Outside int (and NaN) there is no sensible season or episode number.
        return d >= double(INT_MIN) && d <= double(INT_MAX) ? std::optional<int>(int(d)) : std::nullopt;
    }
    bool ok = false;
    const int n = json::text(v).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

EpisodeVM episodeFromJson(const QJsonObject& m, std::optional<int> fallbackSeason) {
    EpisodeVM e;
    e.id = asString(m.value(QLatin1String("external_id")))
               .value_or(asString(m.value(QLatin1String("id"))).value_or(QString()));
    e.number = asInt(firstPresent(m, {"episode_num", "episode", "number", "episode_number"}));
    e.season = asInt(firstPresent(m, {"season", "season_number"}));
    if (!e.season) {
        e.season = fallbackSeason;
    }
    for (const char* key : {"poster", "cover", "still", "image"}) {
        if (auto image = asString(m.value(QLatin1String(key)))) {
            e.image = std::move(image);
            break;
        }
    }
    if (!e.image) {
        const QJsonValue info = m.value(QLatin1String("info"));
        if (info.isObject()) {
            e.image = asString(firstPresent(info.toObject(), {"movie_image", "cover_big", "poster"}));
        }
    }
    e.title = asString(m.value(QLatin1String("title")))
                  .value_or(asString(m.value(QLatin1String("name"))).value_or(QString()));
    return e;
}

QList<SeasonVM> parseDetail(const QJsonObject& d) {
    QList<EpisodeVM> collected;
    QHash<int, QString> labels;

    const QJsonValue episodes = d.value(QLatin1String("episodes"));
    if (episodes.isObject()) {
        const QJsonObject bySeason = episodes.toObject();
        for (auto it = bySeason.begin(); it != bySeason.end(); ++it) {
            addEpisodes(it.value(), asInt(QJsonValue(it.key())), collected);
        }
    } else if (episodes.isArray()) {
        addEpisodes(episodes, std::nullopt, collected);
    }

    const QJsonValue seasons = d.value(QLatin1String("seasons"));
    if (seasons.isArray()) {
        for (const QJsonValue& element : seasons.toArray()) {
            if (!element.isObject()) {
                continue;
            }
            const QJsonObject season = element.toObject();
            const std::optional<int> number =
                asInt(firstPresent(season, {"season_number", "season", "number"}));
            if (number) {
                const QJsonValue name = firstPresent(season, {"name", "title"});
                if (present(name)) {
                    const QString label = json::text(name);
                    if (!label.isEmpty()) {
                        labels.insert(*number, label);
                    }
                }
            }
            addEpisodes(season.value(QLatin1String("episodes")), number, collected);
        }
    }

    if (collected.isEmpty()) {
        return {};
    }

    // The same episode often comes both keyed by season and inside its season's entry.
    QSet<QString> seen;
    QList<EpisodeVM> unique;
    for (EpisodeVM& e : collected) {
        const QString key = e.id.isEmpty() ? QStringLiteral("s:") + keyPart(e.season) + u'-' +
                                                 keyPart(e.number) + u'-' + e.title
                                           : QStringLiteral("r:") + e.id;
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(std::move(e));
        }
    }

    std::map<int, SeasonVM> bySeason; // ordered by season number
    for (EpisodeVM& e : unique) {
        const int number = e.season.value_or(1);
        SeasonVM& season = bySeason[number];
        season.number = number;
        season.episodes.append(std::move(e));
    }
    QList<SeasonVM> grouped;
    grouped.reserve(qsizetype(bySeason.size()));
    for (auto& [number, season] : bySeason) {
        season.label = labels.value(number, seasonLabel(number));
        std::stable_sort(season.episodes.begin(), season.episodes.end(),
                         [](const EpisodeVM& a, const EpisodeVM& b) {
                             return a.number.value_or(unnumbered) < b.number.value_or(unnumbered);
                         });
        grouped.append(std::move(season));
    }
    return grouped;
}

QList<Episode> parseEpisodes(const QJsonObject& d) {
    QList<Episode> out;
    const auto add = [&out](const QJsonValue& element, std::optional<int> seasonHint) {
        if (!element.isObject()) {
            return;
        }
        const QJsonObject m = element.toObject();
        Episode e;
        const QJsonValue id = firstPresent(m, {"external_id", "id", "episode_id"});
        e.id = present(id) ? json::text(id) : QString();
        if (e.id.isEmpty()) {
            return; // nothing the player could ask for
        }
        const QJsonValue title = firstPresent(m, {"title", "name"});
        e.title =
            present(title) ? json::text(title) : QCoreApplication::translate("SeriesDetailReader", "Episode");
        const QJsonValue image = firstPresent(m, {"poster", "still", "movie_image", "cover"});
        if (present(image)) {
            e.image = json::text(image);
        }
        e.number = asInt(firstPresent(m, {"episode_num", "episode", "num"}));
        e.season = seasonHint ? seasonHint : asInt(firstPresent(m, {"season", "season_num"}));
        out.append(std::move(e));
    };

    const QJsonValue episodes = d.value(QLatin1String("episodes"));
    if (episodes.isArray()) {
        for (const QJsonValue& element : episodes.toArray()) {
            add(element, std::nullopt);
        }
    } else if (episodes.isObject()) {
        const QJsonObject bySeason = episodes.toObject();
        for (auto it = bySeason.begin(); it != bySeason.end(); ++it) {
            const std::optional<int> hint = asInt(QJsonValue(it.key()));
            if (it.value().isArray()) {
                for (const QJsonValue& element : it.value().toArray()) {
                    add(element, hint);
                }
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Episode& a, const Episode& b) {
        const int sa = a.season.value_or(0), sb = b.season.value_or(0);
        return sa != sb ? sa < sb : a.number.value_or(0) < b.number.value_or(0);
    });
    return out;
}

QString seasonLabel(int number) {
    return QCoreApplication::translate("SeriesDetailReader", "Season %1").arg(number);
}

QString episodeSubtitle(const Episode& e) {
    if (e.season && e.number) {
        //: Season and episode numbers, shortened: "S2 · E5".
        return QCoreApplication::translate("SeriesDetailReader", "S%1 · E%2").arg(*e.season).arg(*e.number);
    }
    if (e.number) {
        return QCoreApplication::translate("SeriesDetailReader", "Episode %1").arg(*e.number);
    }
    if (e.season) {
        return seasonLabel(*e.season);
    }
    return {};
}

} // namespace solvane::series_detail
