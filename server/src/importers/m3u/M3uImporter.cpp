#include "importers/m3u/M3uImporter.h"

#include "importers/m3u/M3uClassifier.h"
#include "util/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace solvane::server {

namespace {

QStringList splitGroups(const QString& group) {
    QStringList out;
    if (group.isEmpty()) {
        return out;
    }
    for (const QString& g : group.split(QLatin1Char(';'))) {
        const QString t = g.trimmed();
        if (!t.isEmpty() && !out.contains(t)) {
            out.append(t);
        }
    }
    return out;
}

QString extraOf(const M3uEntry& e) {
    QJsonObject o;
    if (!e.userAgent.isEmpty()) {
        o.insert(QStringLiteral("user_agent"), e.userAgent);
    }
    if (!e.referrer.isEmpty()) {
        o.insert(QStringLiteral("referrer"), e.referrer);
    }
    const std::pair<const char*, const QString*> catchup[] = {{"catchup", &e.catchup},
                                                              {"catchup_days", &e.catchupDays},
                                                              {"catchup_source", &e.catchupSource},
                                                              {"tvg_shift", &e.tvgShift}};
    for (const auto& [key, value] : catchup) {
        if (!value->isEmpty()) {
            o.insert(QLatin1String(key), *value);
        }
    }
    return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

M3uImportStats importM3u(QIODevice& in, const QUrl& base, CatalogueWriter& writer, int maxLineBytes) {
    M3uImportStats stats;
    QHash<QString, qint64> seriesIds; // lower-cased series name -> row id
    auto onEntry = [&](M3uEntry&& e) {
        const Classified c = classifyEntry(e);
        ItemRow row;
        row.url = e.url;
        row.image = e.logo;
        row.extra = extraOf(e);
        const QStringList groups = splitGroups(e.group);
        if (c.kind == EntryKind::Episode) {
            const QString key = c.seriesName.toLower().simplified();
            qint64 seriesId = seriesIds.value(key);
            if (!seriesId) {
                ItemRow s;
                s.kind = KindSeries;
                s.externalId = json::stableId(QStringLiteral("series:") + key);
                s.name = c.seriesName;
                s.image = e.logo;
                for (const QString& g : groups) {
                    s.categories.append(writer.categoryByName(KindSeries, g));
                }
                seriesId = writer.addItem(s);
                seriesIds.insert(key, seriesId);
                ++stats.series;
            }
            row.kind = KindEpisode;
            row.externalId = json::stableId(e.url);
            row.name = c.episodeTitle.isEmpty() ? e.name : c.episodeTitle;
            row.seriesId = seriesId;
            row.season = c.season;
            row.episode = c.episode > 0 ? QVariant(c.episode) : QVariant();
            writer.addItem(row);
            ++stats.episodes;
            return;
        }
        row.kind = c.kind == EntryKind::Movie ? KindMovie : KindLive;
        row.externalId = json::stableId(e.url);
        row.name = e.name;
        row.epgId = e.tvgId;
        if (c.year > 0) {
            row.year = c.year;
        }
        for (const QString& g : groups) {
            row.categories.append(writer.categoryByName(row.kind, g));
        }
        writer.addItem(row);
        ++(row.kind == KindMovie ? stats.movies : stats.live);
    };
    M3uParser parser(base, onEntry);
    parser.setMaxLineBytes(maxLineBytes);
    QByteArray buf(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n <= 0) {
            break;
        }
        parser.feed(QByteArrayView(buf.constData(), n));
    }
    parser.finish();
    stats.parser = parser.stats();
    return stats;
}

} // namespace solvane::server
