#include "importers/xtream/Xtream.h"

#include "util/Json.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace solvane::server {

using json::text;

QString normalizeXtreamServer(const QString& input) {
    QString s = input.trimmed();
    if (!s.contains(QLatin1String("://"))) {
        s.prepend(QLatin1String("http://"));
    }
    QUrl u(s);
    u.setQuery(QString());
    u.setFragment(QString());
    QString path = u.path();
    for (const char* tail : {"/player_api.php", "/get.php", "/xmltv.php", "/panel_api.php"}) {
        if (path.endsWith(QLatin1String(tail))) {
            path.chop(int(qstrlen(tail)));
        }
    }
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    u.setPath(path);
    return u.toString();
}

QUrl XtreamClient::apiUrl(const QString& action, const QString& extraKey, const QString& extraValue) const {
    QUrl u(m_source.server + QStringLiteral("/player_api.php"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("username"),
                   QString::fromLatin1(QUrl::toPercentEncoding(m_source.username)));
    q.addQueryItem(QStringLiteral("password"),
                   QString::fromLatin1(QUrl::toPercentEncoding(m_source.password)));
    if (!action.isEmpty()) {
        q.addQueryItem(QStringLiteral("action"), action);
    }
    if (!extraKey.isEmpty()) {
        q.addQueryItem(extraKey, QString::fromLatin1(QUrl::toPercentEncoding(extraValue)));
    }
    u.setQuery(q);
    return u;
}

bool XtreamClient::call(const QUrl& url, QJsonValue* out, QString* error) {
    QByteArray body;
    FetchError fe;
    if (!m_fetcher.getAll(url, &body, &fe)) {
        if (fe.httpStatus == 401 || fe.httpStatus == 403) {
            *error = QStringLiteral("The server refused the username or password.");
        } else {
            *error = fe.message;
        }
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("The server's answer is not valid JSON; is this an Xtream Codes server?");
        return false;
    }
    *out = doc.isArray() ? QJsonValue(doc.array()) : doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
    return true;
}

bool XtreamClient::login(QJsonObject* userInfo, QString* error) {
    QJsonValue v;
    if (!call(apiUrl(QString()), &v, error)) {
        return false;
    }
    const QJsonObject root = v.toObject();
    const QJsonObject ui = root.value(QLatin1String("user_info")).toObject();
    if (ui.isEmpty()) {
        *error = QStringLiteral("The server refused the username or password.");
        return false;
    }
    if (json::integer(ui.value(QLatin1String("auth")), 0) != 1) {
        *error = QStringLiteral("The server refused the username or password.");
        return false;
    }
    const QString status = text(ui.value(QLatin1String("status")));
    if (!status.isEmpty() && status.compare(QLatin1String("Active"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("The account is %1.").arg(status.toLower());
        return false;
    }
    m_userInfo = ui;
    if (userInfo) {
        *userInfo = ui;
    }
    return true;
}

bool XtreamClient::list(const QString& action, QJsonArray* out, QString* error) {
    QJsonValue v;
    if (!call(apiUrl(action), &v, error)) {
        return false;
    }
    if (v.isArray()) {
        *out = v.toArray();
    } else if (v.isObject()) {
        // Some panels answer an object keyed by index instead of a list.
        QJsonArray a;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().isObject()) {
                a.append(it.value());
            }
        }
        *out = a;
    } else {
        *out = QJsonArray();
    }
    return true;
}

bool XtreamClient::fetchCatalogue(XtreamCatalogue* out, QString* error) {
    if (m_userInfo.isEmpty() && !login(nullptr, error)) {
        return false;
    }
    const QJsonArray formats = m_userInfo.value(QLatin1String("allowed_output_formats")).toArray();
    if (!formats.isEmpty() && !formats.contains(QLatin1String("ts")) &&
        formats.contains(QLatin1String("m3u8"))) {
        out->liveExtension = QStringLiteral("m3u8");
    }
    return list(QStringLiteral("get_live_categories"), &out->liveCategories, error) &&
           list(QStringLiteral("get_vod_categories"), &out->vodCategories, error) &&
           list(QStringLiteral("get_series_categories"), &out->seriesCategories, error) &&
           list(QStringLiteral("get_live_streams"), &out->live, error) &&
           list(QStringLiteral("get_vod_streams"), &out->vod, error) &&
           list(QStringLiteral("get_series"), &out->series, error);
}

bool XtreamClient::fetchSeriesInfo(const QString& seriesId, QJsonObject* out, QString* error) {
    QJsonValue v;
    if (!call(apiUrl(QStringLiteral("get_series_info"), QStringLiteral("series_id"), seriesId), &v, error)) {
        return false;
    }
    *out = v.toObject(); // a bare [] means "nothing known"
    return true;
}

bool XtreamClient::fetchStreamEpg(const QString& streamId, QJsonValue* out, QString* error) {
    return call(apiUrl(QStringLiteral("get_simple_data_table"), QStringLiteral("stream_id"), streamId), out,
                error);
}

QUrl XtreamClient::xmltvUrl() const {
    QUrl u = apiUrl(QString());
    u.setPath(u.path().replace(QLatin1String("/player_api.php"), QLatin1String("/xmltv.php")));
    return u;
}

QString xtreamStreamBase(const XtreamSource& s, int itemKind) {
    const char* kind = itemKind == KindLive ? "live" : itemKind == KindMovie ? "movie" : "series";
    return s.server + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(s.username)) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(s.password)) + QLatin1Char('/');
}

namespace {

QString firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const QString t = text(o.value(QLatin1String(k))).trimmed();
        if (!t.isEmpty()) {
            return t;
        }
    }
    return {};
}

QString firstImage(const QJsonValue& v) {
    if (v.isArray()) {
        for (const QJsonValue& x : v.toArray()) {
            if (!text(x).isEmpty()) {
                return text(x);
            }
        }
        return {};
    }
    return text(v);
}

QVariant yearOf(const QJsonObject& o, const QString& name) {
    for (const char* k : {"year", "releaseDate", "release_date", "releasedate"}) {
        const QString t = text(o.value(QLatin1String(k)));
        if (t.size() >= 4) {
            bool ok = false;
            const int y = t.left(4).toInt(&ok);
            if (ok && y > 1800 && y < 2200) {
                return y;
            }
        }
    }
    static const QRegularExpression re(QStringLiteral("[\\(\\[]((?:19|20)\\d\\d)[\\)\\]]"));
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? QVariant(m.captured(1).toInt()) : QVariant();
}

QVariant ratingOf(const QJsonObject& o) {
    QVariant r = json::decimal(o.value(QLatin1String("rating")));
    if (r.isNull()) {
        const QVariant five = json::decimal(o.value(QLatin1String("rating_5based")));
        if (!five.isNull() && five.toDouble() > 0) {
            r = five.toDouble() * 2;
        }
    }
    if (!r.isNull() && r.toDouble() <= 0) {
        return {};
    }
    return r;
}

QStringList categoriesOf(const QJsonObject& o) {
    QStringList out;
    const QString primary = text(o.value(QLatin1String("category_id")));
    if (!primary.isEmpty()) {
        out.append(primary);
    }
    for (const QJsonValue& v : o.value(QLatin1String("category_ids")).toArray()) {
        const QString c = text(v);
        if (!c.isEmpty() && !out.contains(c)) {
            out.append(c);
        }
    }
    return out;
}

void addCategories(const QJsonArray& list, int kind, CatalogueWriter& w) {
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const QString id = text(o.value(QLatin1String("category_id")));
        if (id.isEmpty()) {
            continue;
        }
        QString name = text(o.value(QLatin1String("category_name"))).trimmed();
        if (name.isEmpty()) {
            name = QStringLiteral("Category %1").arg(id);
        }
        w.addCategory(kind, id, name);
    }
}

QString compact(const QJsonObject& o) {
    return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// What every kind of item starts with: its id (none means the entry is skipped), a name
// (or "<fallback> <id>"), its picture and its categories.
std::optional<ItemRow> itemHead(const QJsonObject& o, int kind, const char* idKey, const char* imageKey,
                                const QString& fallbackName) {
    ItemRow row;
    row.kind = kind;
    row.externalId = text(o.value(QLatin1String(idKey)));
    if (row.externalId.isEmpty()) {
        return std::nullopt;
    }
    row.name = firstText(o, {"name", "title"});
    if (row.name.isEmpty()) {
        row.name = fallbackName + QLatin1Char(' ') + row.externalId;
    }
    row.image = text(o.value(QLatin1String(imageKey)));
    row.categories = categoriesOf(o);
    return row;
}

} // namespace

XtreamImportStats writeXtreamCatalogue(const XtreamCatalogue& c, CatalogueWriter& w) {
    XtreamImportStats stats;
    addCategories(c.liveCategories, KindLive, w);
    addCategories(c.vodCategories, KindMovie, w);
    addCategories(c.seriesCategories, KindSeries, w);

    for (const QJsonValue& v : c.live) {
        const QJsonObject o = v.toObject();
        std::optional<ItemRow> head =
            itemHead(o, KindLive, "stream_id", "stream_icon", QStringLiteral("Channel"));
        if (!head) {
            ++stats.skipped;
            continue;
        }
        ItemRow& row = *head;
        row.epgId = text(o.value(QLatin1String("epg_channel_id")));
        row.url = row.externalId + QLatin1Char('.') + c.liveExtension;
        QJsonObject extra;
        if (json::integer(o.value(QLatin1String("tv_archive"))) > 0) {
            extra.insert(QStringLiteral("tv_archive_duration"),
                         json::integer(o.value(QLatin1String("tv_archive_duration"))));
        }
        row.extra = compact(extra);
        w.addItem(row);
        ++stats.live;
    }
    for (const QJsonValue& v : c.vod) {
        const QJsonObject o = v.toObject();
        std::optional<ItemRow> head =
            itemHead(o, KindMovie, "stream_id", "stream_icon", QStringLiteral("Movie"));
        if (!head) {
            ++stats.skipped;
            continue;
        }
        ItemRow& row = *head;
        row.year = yearOf(o, row.name);
        row.rating = ratingOf(o);
        QString ext = text(o.value(QLatin1String("container_extension"))).trimmed();
        if (ext.isEmpty()) {
            ext = QStringLiteral("mp4");
        }
        row.url = row.externalId + QLatin1Char('.') + ext;
        QJsonObject extra;
        const QString backdrop = firstImage(o.value(QLatin1String("backdrop_path")));
        if (!backdrop.isEmpty()) {
            extra.insert(QStringLiteral("backdrop"), backdrop);
        }
        bool ok = false;
        const qint64 tmdb = json::integer(o.value(QLatin1String("tmdb")), 0, &ok);
        if (ok && tmdb > 0) {
            extra.insert(QStringLiteral("tmdb_id"), tmdb);
        }
        row.extra = compact(extra);
        w.addItem(row);
        ++stats.movies;
    }
    for (const QJsonValue& v : c.series) {
        const QJsonObject o = v.toObject();
        std::optional<ItemRow> head = itemHead(o, KindSeries, "series_id", "cover", QStringLiteral("Series"));
        if (!head) {
            ++stats.skipped;
            continue;
        }
        ItemRow& row = *head;
        row.year = yearOf(o, row.name);
        row.rating = ratingOf(o);
        QJsonObject extra;
        for (const char* k : {"plot", "genre", "cast"}) {
            const QString t = text(o.value(QLatin1String(k))).trimmed();
            if (!t.isEmpty()) {
                extra.insert(QLatin1String(k), t);
            }
        }
        const QString backdrop = firstImage(o.value(QLatin1String("backdrop_path")));
        if (!backdrop.isEmpty()) {
            extra.insert(QStringLiteral("backdrop"), backdrop);
        }
        row.extra = compact(extra);
        w.addItem(row);
        ++stats.series;
    }
    return stats;
}

XtreamSeriesInfo parseXtreamSeriesInfo(const QJsonObject& answer, int maxEpisodes) {
    XtreamSeriesInfo out;
    out.info = answer.value(QLatin1String("info")).toObject(); // [] becomes {}

    QHash<int, QJsonObject> seasonMeta;
    for (const QJsonValue& v : answer.value(QLatin1String("seasons")).toArray()) {
        const QJsonObject s = v.toObject();
        bool ok = false;
        const int n = int(json::integer(s.value(QLatin1String("season_number")), 0, &ok));
        if (ok) {
            seasonMeta.insert(n, s);
        }
    }

    // Seasons and numbers are kept within a plausible range, so they fit the
    // columns and never overflow.
    auto smallNumber = [](const QJsonValue& v, bool* ok) {
        const qint64 n = json::integer(v, 0, ok);
        if (*ok && (n < -1000000 || n > 1000000)) {
            *ok = false;
        }
        return int(n);
    };
    QSet<QString> seen;
    auto addEpisode = [&](const QJsonObject& e, int seasonHint) {
        if (out.episodes.size() >= maxEpisodes) {
            return;
        }
        XtreamEpisode ep;
        ep.id = text(e.value(QLatin1String("id"))).trimmed();
        if (ep.id.isEmpty() || ep.id.size() > 128 || seen.contains(ep.id)) {
            return;
        }
        bool ok = false;
        const int s = smallNumber(e.value(QLatin1String("season")), &ok);
        ep.season = ok ? s : seasonHint;
        const int num = smallNumber(e.value(QLatin1String("episode_num")), &ok);
        if (ok) {
            ep.number = num;
        }
        // A title that is missing, empty or not text (null, a number's object, a
        // list) gets a name of its own: one odd episode never fails its series.
        ep.title = text(e.value(QLatin1String("title"))).trimmed().left(512);
        if (ep.title.isEmpty()) {
            ep.title = ep.number.isValid() ? QStringLiteral("Episode %1").arg(ep.number.toInt())
                                           : QStringLiteral("Episode %1").arg(ep.id);
        }
        ep.extension = text(e.value(QLatin1String("container_extension"))).trimmed().left(16);
        if (ep.extension.isEmpty()) {
            ep.extension = QStringLiteral("mp4");
        }
        const QJsonObject info = e.value(QLatin1String("info")).toObject();
        ep.image = firstText(info, {"movie_image", "cover_big"}).left(2048);
        const qint64 dur = json::integer(info.value(QLatin1String("duration_secs")), 0, &ok);
        if (ok && dur > 0 && dur < 1000000) {
            ep.durationSeconds = dur;
        }
        ep.plot = text(info.value(QLatin1String("plot"))).trimmed().left(4096);
        seen.insert(ep.id);
        out.episodes.append(ep);
    };

    const QJsonValue episodes = answer.value(QLatin1String("episodes"));
    if (episodes.isObject()) {
        const QJsonObject o = episodes.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const int hint = it.key().toInt();
            for (const QJsonValue& e : it.value().toArray()) {
                addEpisode(e.toObject(), hint);
            }
        }
    } else if (episodes.isArray()) {
        // Either a flat list or a list of per-season lists.
        int index = 0;
        for (const QJsonValue& v : episodes.toArray()) {
            ++index;
            if (v.isArray()) {
                for (const QJsonValue& e : v.toArray()) {
                    addEpisode(e.toObject(), index);
                }
            } else if (v.isObject()) {
                addEpisode(v.toObject(), 1);
            }
        }
    }
    std::stable_sort(out.episodes.begin(), out.episodes.end(),
                     [](const XtreamEpisode& a, const XtreamEpisode& b) {
                         if (a.season != b.season) {
                             return a.season < b.season;
                         }
                         return a.number.toInt() < b.number.toInt();
                     });

    QMap<int, int> counts;
    for (const XtreamEpisode& e : std::as_const(out.episodes)) {
        counts[e.season]++;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QJsonObject meta = seasonMeta.value(it.key());
        QString name = text(meta.value(QLatin1String("name"))).trimmed();
        if (name.isEmpty()) {
            name = it.key() == 0 ? QStringLiteral("Specials") : QStringLiteral("Season %1").arg(it.key());
        }
        QJsonObject s{{QStringLiteral("season_number"), it.key()},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("episode_count"), it.value()}};
        const QString cover = firstText(meta, {"cover_big", "cover"});
        if (!cover.isEmpty()) {
            s.insert(QStringLiteral("cover"), cover);
        }
        out.seasons.append(s);
    }
    return out;
}

} // namespace solvane::server
