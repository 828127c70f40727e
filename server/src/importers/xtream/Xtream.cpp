#include "importers/xtream/Xtream.h"

#include "util/Json.h"
#include "util/JsonStream.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace solvane::server {

using json::text;

namespace {
// An answer read whole, and one entry of a list read as a stream.
constexpr qint64 kMaxWholeAnswer = 16 << 20;
constexpr qint64 kMaxEntryBytes = 1 << 20;
// A series' episodes as read from its answer, together.
constexpr qint64 kMaxEpisodeBytes = 64 * 1024;
constexpr qint64 kMaxEpisodesBytes = 32 << 20;

// Where an error answer would have said why.
QString downloadError(const FetchError& fe) {
    if (fe.httpStatus == 401 || fe.httpStatus == 403) {
        return QStringLiteral("The server refused the username or password.");
    }
    return fe.message;
}

std::unique_ptr<QTemporaryFile> download(Fetcher& fetcher, const QUrl& url, const QString& tempDir,
                                         QString* error) {
    auto file = std::make_unique<QTemporaryFile>(tempDir + QStringLiteral("/panel-XXXXXX"));
    if (!file->open()) {
        *error = QStringLiteral("The server could not store the panel's answer.");
        return nullptr;
    }
    FetchError fe;
    bool stored = false;
    if (!fetcher.saveTo(url, *file, &fe, &stored)) {
        *error =
            stored ? downloadError(fe) : QStringLiteral("The server could not store the panel's answer.");
        return nullptr;
    }
    file->seek(0);
    return file;
}

const QString kNotJson =
    QStringLiteral("The server's answer is not valid JSON; is this an Xtream Codes server?");

} // namespace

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
    // Only small answers are read whole (the account facts, one stream's guide):
    // the lists and series details are read as streams.
    QByteArray body;
    FetchError fe;
    if (!m_fetcher.getAll(url, &body, &fe, kMaxWholeAnswer)) {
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
    m_timeZone = text(root.value(QLatin1String("server_info")).toObject().value(QLatin1String("timezone")))
                     .trimmed()
                     .left(64);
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
    out->panelTimeZone = m_timeZone;
    return list(QStringLiteral("get_live_categories"), &out->liveCategories, error) &&
           list(QStringLiteral("get_vod_categories"), &out->vodCategories, error) &&
           list(QStringLiteral("get_series_categories"), &out->seriesCategories, error) &&
           list(QStringLiteral("get_live_streams"), &out->live, error) &&
           list(QStringLiteral("get_vod_streams"), &out->vod, error) &&
           list(QStringLiteral("get_series"), &out->series, error);
}

bool XtreamClient::downloadCatalogue(XtreamCatalogueFiles* out, const QString& tempDir, QString* error) {
    if (m_userInfo.isEmpty() && !login(nullptr, error)) {
        return false;
    }
    const QJsonArray formats = m_userInfo.value(QLatin1String("allowed_output_formats")).toArray();
    if (!formats.isEmpty() && !formats.contains(QLatin1String("ts")) &&
        formats.contains(QLatin1String("m3u8"))) {
        out->liveExtension = QStringLiteral("m3u8");
    }
    out->panelTimeZone = m_timeZone;
    const std::pair<const char*, std::unique_ptr<QTemporaryFile>*> lists[] = {
        {"get_live_categories", &out->liveCategories},
        {"get_vod_categories", &out->vodCategories},
        {"get_series_categories", &out->seriesCategories},
        {"get_live_streams", &out->live},
        {"get_vod_streams", &out->vod},
        {"get_series", &out->series}};
    for (const auto& [action, file] : lists) {
        *file = download(m_fetcher, apiUrl(QLatin1String(action)), tempDir, error);
        if (!*file) {
            return false;
        }
    }
    return true;
}

bool XtreamClient::fetchSeriesInfo(const QString& seriesId, QJsonObject* out, QString* error,
                                   const QString& tempDir, int maxEpisodes) {
    const std::unique_ptr<QTemporaryFile> file =
        download(m_fetcher, apiUrl(QStringLiteral("get_series_info"), QStringLiteral("series_id"), seriesId),
                 tempDir, error);
    if (!file) {
        return false;
    }
    // Episodes come as {"<season>": [...]}, [[...], [...]] (seasons by place) or
    // a flat [...]; all three are kept as {"<season>": [...]}.
    QJsonObject episodes;
    QHash<QByteArray, QJsonArray> bySeason;
    QList<QByteArray> seasonOrder;
    int taken = 0;
    qint64 bytes = 0;
    bool episodesIsArray = false;
    *out = QJsonObject();
    const bool ok = JsonStream::read(
        *file,
        [&](const JsonStream::Path& path, char first) {
            if (path.isEmpty()) {
                return first == '{' ? JsonStream::Descend
                                    : JsonStream::Skip; // a bare [] means "nothing known"
            }
            if (path.size() == 1) {
                if (path[0] == "episodes") {
                    episodesIsArray = first == '[';
                    return JsonStream::Descend;
                }
                return path[0] == "info" || path[0] == "seasons" ? JsonStream::Capture : JsonStream::Skip;
            }
            if (path[0] != "episodes") {
                return JsonStream::Skip;
            }
            if (path.size() == 2) {
                return first == '['   ? JsonStream::Descend
                       : first == '{' ? JsonStream::Capture
                                      : JsonStream::Skip;
            }
            return path.size() == 3 && first == '{' ? JsonStream::Capture : JsonStream::Skip;
        },
        [&](const JsonStream::Path& path, const QByteArray& value) {
            if (path.size() == 1) {
                const QJsonDocument doc = QJsonDocument::fromJson(value);
                out->insert(QString::fromUtf8(path[0]),
                            doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
                return true;
            }
            if (value.size() > kMaxEpisodeBytes) {
                return true;
            }
            if (taken >= maxEpisodes || bytes + value.size() > kMaxEpisodesBytes) {
                return false; // enough: the rest of the answer is not read
            }
            // Seasons by place count from 1, as parseXtreamSeriesInfo reads them.
            const QByteArray season = path.size() == 2  ? QByteArray("1")
                                      : episodesIsArray ? QByteArray::number(path[1].toLongLong() + 1)
                                                        : path[1];
            if (!bySeason.contains(season)) {
                seasonOrder.append(season);
            }
            bySeason[season].append(QJsonDocument::fromJson(value).object());
            ++taken;
            bytes += value.size();
            return true;
        },
        kMaxEntryBytes);
    if (!ok) {
        *error = kNotJson;
        *out = QJsonObject();
        return false;
    }
    for (const QByteArray& season : std::as_const(seasonOrder)) {
        episodes.insert(QString::fromUtf8(season), bySeason.value(season));
    }
    if (!episodes.isEmpty()) {
        out->insert(QStringLiteral("episodes"), episodes);
    }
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

namespace {

void addCategory(const QJsonObject& o, int kind, CatalogueWriter& w) {
    const QString id = text(o.value(QLatin1String("category_id")));
    if (id.isEmpty()) {
        return;
    }
    QString name = text(o.value(QLatin1String("category_name"))).trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("Category %1").arg(id);
    }
    w.addCategory(kind, id, name);
}

void addLive(const QJsonObject& o, const QString& liveExtension, const QString& timeZone, CatalogueWriter& w,
             XtreamImportStats& stats) {
    std::optional<ItemRow> head =
        itemHead(o, KindLive, "stream_id", "stream_icon", QStringLiteral("Channel"));
    if (!head) {
        ++stats.skipped;
        return;
    }
    ItemRow& row = *head;
    row.epgId = text(o.value(QLatin1String("epg_channel_id")));
    row.url = row.externalId + QLatin1Char('.') + liveExtension;
    QJsonObject extra;
    if (json::integer(o.value(QLatin1String("tv_archive"))) > 0) {
        extra.insert(QStringLiteral("tv_archive_duration"),
                     json::integer(o.value(QLatin1String("tv_archive_duration"))));
        // Kept with the archive it applies to: every import brings both up to date together.
        if (!timeZone.isEmpty()) {
            extra.insert(QStringLiteral("panel_tz"), timeZone);
        }
    }
    row.extra = compact(extra);
    w.addItem(row);
    ++stats.live;
}

void addMovie(const QJsonObject& o, CatalogueWriter& w, XtreamImportStats& stats) {
    std::optional<ItemRow> head = itemHead(o, KindMovie, "stream_id", "stream_icon", QStringLiteral("Movie"));
    if (!head) {
        ++stats.skipped;
        return;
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

void addSeries(const QJsonObject& o, CatalogueWriter& w, XtreamImportStats& stats) {
    std::optional<ItemRow> head = itemHead(o, KindSeries, "series_id", "cover", QStringLiteral("Series"));
    if (!head) {
        ++stats.skipped;
        return;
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

// Each entry of a list on disk (an array, or an object keyed by index as some
// panels send) as an object; entries that are not objects are passed over.
bool forEachEntry(QIODevice& file, const std::function<void(const QJsonObject&)>& fn) {
    return JsonStream::read(
        file,
        [](const JsonStream::Path& path, char first) {
            if (path.isEmpty()) {
                return first == '[' || first == '{' ? JsonStream::Descend : JsonStream::Skip;
            }
            return first == '{' ? JsonStream::Capture : JsonStream::Skip;
        },
        [&](const JsonStream::Path&, const QByteArray& value) {
            fn(QJsonDocument::fromJson(value).object());
            return true;
        },
        kMaxEntryBytes);
}

} // namespace

XtreamImportStats writeXtreamCatalogue(const XtreamCatalogue& c, CatalogueWriter& w) {
    XtreamImportStats stats;
    for (const auto& [list, kind] :
         {std::pair{&c.liveCategories, int(KindLive)}, std::pair{&c.vodCategories, int(KindMovie)},
          std::pair{&c.seriesCategories, int(KindSeries)}}) {
        for (const QJsonValue& v : *list) {
            addCategory(v.toObject(), kind, w);
        }
    }
    for (const QJsonValue& v : c.live) {
        addLive(v.toObject(), c.liveExtension, c.panelTimeZone, w, stats);
    }
    for (const QJsonValue& v : c.vod) {
        addMovie(v.toObject(), w, stats);
    }
    for (const QJsonValue& v : c.series) {
        addSeries(v.toObject(), w, stats);
    }
    return stats;
}

XtreamImportStats writeXtreamCatalogue(XtreamCatalogueFiles& f, CatalogueWriter& w, QString* error) {
    XtreamImportStats stats;
    bool ok = true;
    for (const auto& [file, kind] :
         {std::pair{f.liveCategories.get(), int(KindLive)}, std::pair{f.vodCategories.get(), int(KindMovie)},
          std::pair{f.seriesCategories.get(), int(KindSeries)}}) {
        ok = ok && file &&
             forEachEntry(*file, [&, kind = kind](const QJsonObject& o) { addCategory(o, kind, w); });
    }
    ok = ok && f.live && forEachEntry(*f.live, [&](const QJsonObject& o) {
             addLive(o, f.liveExtension, f.panelTimeZone, w, stats);
         });
    ok = ok && f.vod && forEachEntry(*f.vod, [&](const QJsonObject& o) { addMovie(o, w, stats); });
    ok = ok && f.series && forEachEntry(*f.series, [&](const QJsonObject& o) { addSeries(o, w, stats); });
    if (!ok) {
        *error = kNotJson;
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
