#include "importers/m3u/M3uClassifier.h"

#include <QHash>
#include <QRegularExpression>

namespace solvane::server {

namespace {

bool hasVodExtension(QStringView url) {
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        url = url.left(q);
    }
    const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash) {
        return false;
    }
    const QStringView ext = url.mid(dot + 1);
    static const char* const kExt[] = {"mp4", "mkv",  "avi", "mov",  "m4v", "wmv",
                                       "flv", "webm", "mpg", "mpeg", "divx"};
    for (const char* e : kExt) {
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool isVodGroupUncached(const QString& group) {
    static const QRegularExpression re(
        QStringLiteral("(^|[^\\p{L}])(vod|movies?|films?|filmes?|pel[ií]culas|cinema|kino|фильмы|кино|أفلام|"
                       "افلام|فيلم)($|[^\\p{L}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re.match(group).hasMatch();
}

// Playlists repeat a handful of group names thousands of times.
bool isVodGroup(const QString& group) {
    if (group.isEmpty()) {
        return false;
    }
    thread_local QHash<QString, bool> cache;
    auto it = cache.constFind(group);
    if (it != cache.constEnd()) {
        return it.value();
    }
    if (cache.size() > 10000) {
        cache.clear();
    }
    const bool vod = isVodGroupUncached(group);
    // Real group names are short; a long one is not worth the memory it would hold.
    if (group.size() <= 256) {
        cache.insert(group, vod);
    }
    return vod;
}

// True when the name could hold one of the episode patterns; most names cannot,
// and this is much cheaper than the expressions.
bool mayNameEpisode(const QString& name) {
    const qsizetype n = name.size();
    const QChar* d = name.constData();
    bool digit = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (!c.isDigit()) {
            continue;
        }
        digit = true;
        if (i > 0) {
            const QChar p = d[i - 1];
            if (p == QLatin1Char('s') || p == QLatin1Char('S') || p == QLatin1Char('x')) {
                return true;
            }
        }
    }
    if (!digit) {
        return false;
    }
    static const char* const kWords[] = {"season", "saison", "temporada", "staffel"};
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i) {
        ascii = d[i].unicode() < 0x80;
    }
    if (!ascii) {
        // Unicode case folding (a long s matches an s, ...), as the expressions see it.
        for (const char* w : kWords) {
            if (name.contains(QLatin1String(w), Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }
    // Most names are ASCII, and nearly all hold a digit: one pass instead of
    // four case-insensitive searches.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode() | 0x20;
        if (c != u's' && c != u't') {
            continue;
        }
        for (const char* w : kWords) {
            qsizetype k = 0;
            while (w[k] && i + k < n && (d[i + k].unicode() | 0x20) == char16_t(w[k])) {
                ++k;
            }
            if (!w[k]) {
                return true;
            }
        }
    }
    return false;
}

bool startsWithVod(const QString& group) {
    return group.startsWith(QLatin1String("vod"), Qt::CaseInsensitive);
}

QString trimSeparators(QStringView s) {
    static const QString seps = QStringLiteral(" -_.|:–—,");
    qsizetype b = 0, e = s.size();
    while (b < e && seps.contains(s[b])) {
        ++b;
    }
    while (e > b && seps.contains(s[e - 1])) {
        --e;
    }
    return s.mid(b, e - b).toString();
}

} // namespace

bool parseEpisodeName(const QString& name, QString* series, int* season, int* episode, QString* title) {
    if (!mayNameEpisode(name)) {
        return false;
    }
    static const QRegularExpression sxe(
        QStringLiteral("(?<![\\p{L}\\d])S(\\d{1,3})\\s*[._-]?\\s*E[Pp]?(\\d{1,4})(?!\\d)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression nxn(
        QStringLiteral("(?<![\\p{L}\\d])(\\d{1,2})x(\\d{2,3})(?![\\p{L}\\d])"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression words(
        QStringLiteral("(?<![\\p{L}])(?:Season|Saison|Temporada|Staffel)\\s*(\\d{1,3})\\s*[,.-]?\\s*"
                       "(?:Episode|Ep\\.?|Épisode|Episodio|Capitulo|Capítulo|Folge)\\s*(\\d{1,4})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (const QRegularExpression* re : {&sxe, &words, &nxn}) {
        const QRegularExpressionMatch m = re->match(name);
        if (!m.hasMatch()) {
            continue;
        }
        *series = trimSeparators(QStringView(name).left(m.capturedStart()));
        *season = m.captured(1).toInt();
        *episode = m.captured(2).toInt();
        *title = trimSeparators(QStringView(name).mid(m.capturedEnd()));
        return true;
    }
    return false;
}

Classified classifyEntry(const M3uEntry& e) {
    Classified c;
    if (e.radio) {
        return c;
    }
    const QString& url = e.url;
    const bool seriesPath = url.contains(QLatin1String("/series/"));
    const bool moviePath = url.contains(QLatin1String("/movie/"));
    const bool vodFile = hasVodExtension(url);
    const bool vodGroup = isVodGroup(e.group);

    QString series, title;
    int season = 0, episode = 0;
    const bool named = parseEpisodeName(e.name, &series, &season, &episode, &title);
    if (named && (seriesPath || moviePath || vodFile || vodGroup || !url.contains(QLatin1String(".m3u8")))) {
        c.kind = EntryKind::Episode;
        c.seriesName = series.isEmpty() ? e.group : series;
        if (c.seriesName.isEmpty()) {
            c.seriesName = e.name;
        }
        c.season = season;
        c.episode = episode;
        c.episodeTitle = title;
        return c;
    }
    if (seriesPath || moviePath || vodFile || (vodGroup && startsWithVod(e.group)) ||
        (vodGroup && !url.contains(QLatin1String(".m3u8")) && !url.contains(QLatin1String(".ts")))) {
        c.kind = EntryKind::Movie;
        static const QRegularExpression yearRe(QStringLiteral("[\\(\\[]((?:19|20)\\d\\d)[\\)\\]]"));
        const QRegularExpressionMatch m = yearRe.match(e.name);
        if (m.hasMatch()) {
            c.year = m.captured(1).toInt();
        }
        return c;
    }
    return c;
}

} // namespace solvane::server
