#include "importers/m3u/M3uParser.h"

#include "importers/CatalogueWriter.h"
#include "importers/m3u/M3uHeaders.h"

#include <QRegularExpression>

namespace solvane::server {

namespace {

bool startsWithCI(QByteArrayView s, QByteArrayView prefix) {
    return s.size() >= prefix.size() && qstrnicmp(s.data(), prefix.data(), size_t(prefix.size())) == 0;
}

bool isSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isKeyChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':') ||
           c == QLatin1Char('.');
}

QString stripQuotes(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))) {
        v = v.mid(1, v.size() - 2);
    }
    return v;
}

bool keyIs(QStringView key, const char* name) {
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Options given ahead of an entry's #EXTINF (or of a bare address) belong to it.
void carryHeaders(const M3uEntry& from, M3uEntry* to) {
    to->userAgent = from.userAgent;
    to->referrer = from.referrer;
    to->origin = from.origin;
    to->cookie = from.cookie;
}

// Keeps the attributes we use; playlists carry many more.
void setAttribute(M3uEntry* e, QStringView key, QStringView value) {
    value = value.trimmed();
    switch (key.size()) {
    case 4:
        if (keyIs(key, "logo") && e->logo.isEmpty()) {
            e->logo = value.toString();
        }
        break;
    case 5:
        if (keyIs(key, "radio")) {
            e->radio = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        break;
    case 6:
        if (keyIs(key, "tvg-id")) {
            e->tvgId = value.toString();
        }
        break;
    case 7:
        if (keyIs(key, "catchup")) {
            e->catchup = value.toString();
        } else if (keyIs(key, "referer")) {
            m3u_headers::set(e, key, value.toString());
        }
        break;
    case 8:
        if (keyIs(key, "tvg-name")) {
            e->tvgName = value.toString();
        } else if (keyIs(key, "tvg-logo")) {
            e->logo = value.toString();
        } else if (keyIs(key, "referrer")) {
            m3u_headers::set(e, key, value.toString());
        }
        break;
    case 9:
        if (keyIs(key, "tvg-shift")) {
            e->tvgShift = value.toString();
        }
        break;
    case 10:
        if (keyIs(key, "user-agent")) {
            m3u_headers::set(e, key, value.toString());
        }
        break;
    case 11:
        if (keyIs(key, "group-title")) {
            e->group = value.toString();
        }
        break;
    case 12:
        if (keyIs(key, "catchup-days")) {
            e->catchupDays = value.toString();
        }
        break;
    case 13:
        if (keyIs(key, "http-referrer")) {
            m3u_headers::set(e, key.mid(5), value.toString());
        }
        break;
    case 14:
        if (keyIs(key, "catchup-source")) {
            e->catchupSource = value.toString();
        }
        break;
    default:
        break;
    }
}

// Reads key="value" pairs from `s` starting at `pos`; stops at an unquoted comma
// (returns its index) or at text that is not an attribute (returns -1 - index).
qsizetype readAttributes(QStringView s, qsizetype pos, M3uEntry* e) {
    const qsizetype n = s.size();
    while (pos < n) {
        while (pos < n && isSpace(s[pos])) {
            ++pos;
        }
        if (pos >= n) {
            return n;
        }
        if (s[pos] == QLatin1Char(',')) {
            return pos;
        }
        qsizetype k = pos;
        while (k < n && isKeyChar(s[k])) {
            ++k;
        }
        if (k == pos || k >= n || s[k] != QLatin1Char('=')) {
            return -1 - pos;
        }
        const QStringView key = s.mid(pos, k - pos);
        qsizetype v = k + 1;
        QStringView value;
        if (v < n && (s[v] == QLatin1Char('"') || s[v] == QLatin1Char('\''))) {
            const QChar quote = s[v];
            qsizetype end = s.indexOf(quote, v + 1);
            if (end < 0) {
                end = n;
            }
            value = s.mid(v + 1, end - v - 1);
            pos = end < n ? end + 1 : n;
        } else {
            qsizetype end = v;
            while (end < n && !isSpace(s[end]) && s[end] != QLatin1Char(',')) {
                ++end;
            }
            value = s.mid(v, end - v);
            pos = end;
        }
        setAttribute(e, key, value);
    }
    return n;
}

} // namespace

M3uParser::M3uParser(QUrl base, std::function<void(M3uEntry&&)> onEntry)
    : m_base(std::move(base)), m_onEntry(std::move(onEntry)) {}

void M3uParser::feed(QByteArrayView chunk) {
    const char* p = chunk.data();
    const char* end = p + chunk.size();
    if (m_skipLf && p < end && *p == '\n') {
        ++p;
    }
    m_skipLf = false;
    while (p < end) {
        const char* nl = p;
        while (nl < end && *nl != '\n' && *nl != '\r') {
            ++nl;
        }
        if (nl == end) {
            if (!m_discarding) {
                m_partial.append(p, end - p);
                if (m_partial.size() > m_maxLine) {
                    m_partial.clear();
                    m_partial.squeeze();
                    m_discarding = true;
                    ++m_stats.longLines;
                }
            }
            break;
        }
        if (m_discarding) {
            m_discarding = false; // the end of the long line: nothing of it is used
        } else if (m_partial.size() + (nl - p) > m_maxLine) {
            m_partial.clear();
            ++m_stats.longLines;
        } else if (m_partial.isEmpty()) {
            line(QByteArrayView(p, nl - p));
        } else {
            m_partial.append(p, nl - p);
            line(m_partial);
            m_partial.clear();
        }
        p = nl + 1;
        if (*nl == '\r') {
            if (p < end) {
                if (*p == '\n') {
                    ++p;
                }
            } else {
                m_skipLf = true;
            }
        }
    }
}

void M3uParser::finish() {
    m_discarding = false;
    if (!m_partial.isEmpty()) {
        line(m_partial);
        m_partial.clear();
    }
    if (m_pending) {
        ++m_stats.withoutUrl;
        m_pending = false;
    }
}

void M3uParser::parseExtinf(QStringView text, M3uEntry* e) {
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n && isSpace(text[pos])) {
        ++pos;
    }
    // Duration: "-1", "0", "1", "-1.0"...
    while (pos < n && !isSpace(text[pos]) && text[pos] != QLatin1Char(',')) {
        ++pos;
    }
    qsizetype stop = readAttributes(text, pos, e);
    QStringView name;
    if (stop >= 0 && stop < n) {
        name = text.mid(stop + 1);
    } else if (stop < 0) {
        // Not an attribute and no comma before it: the rest is the name.
        name = text.mid(-1 - stop);
    }
    name = name.trimmed();
    // Some playlists put the attributes after the comma ("#EXTINF:-1,tvg-id=...,Name").
    if (!name.isEmpty()) {
        qsizetype k = 0;
        while (k < name.size() && isKeyChar(name[k])) {
            ++k;
        }
        if (k > 0 && k + 1 < name.size() && name[k] == QLatin1Char('=') && name[k + 1] == QLatin1Char('"')) {
            const qsizetype s2 = readAttributes(name, 0, e);
            if (s2 >= 0) {
                name = s2 < name.size() ? name.mid(s2 + 1).trimmed() : QStringView();
            }
        }
    }
    e->name = name.toString();
}

void M3uParser::headerAttributes(const QString& text) {
    static const QRegularExpression attr(
        QStringLiteral("([A-Za-z][A-Za-z0-9_-]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"']+))"));
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toLower();
        const std::pair<const char*, QString*> catchup[] = {{"catchup", &m_stats.catchup},
                                                            {"catchup-source", &m_stats.catchupSource},
                                                            {"catchup-days", &m_stats.catchupDays}};
        bool taken = false;
        for (const auto& [name, field] : catchup) {
            if (key == QLatin1String(name)) {
                *field = (m.captured(2) + m.captured(3) + m.captured(4)).trimmed();
                taken = true;
            }
        }
        if (taken) {
            continue;
        }
        if (key != QLatin1String("x-tvg-url") && key != QLatin1String("url-tvg") &&
            key != QLatin1String("tvg-url")) {
            continue;
        }
        const QString value = m.captured(2) + m.captured(3) + m.captured(4);
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString url = part.trimmed();
            if (!url.isEmpty() && !m_stats.guideUrls.contains(url) && m_stats.guideUrls.size() < 16) {
                m_stats.guideUrls.append(url);
            }
        }
    }
}

void M3uParser::line(QByteArrayView raw) {
    ++m_stats.lines;
    if (m_first) {
        m_first = false;
        if (raw.startsWith("\xEF\xBB\xBF")) {
            raw = raw.sliced(3);
        }
    }
    raw = raw.trimmed();
    if (raw.isEmpty()) {
        return;
    }
    if (raw.startsWith('/') && startsWithCI(raw.sliced(1), "#EXTM3U")) {
        raw = raw.sliced(1);
    }
    if (raw.front() == '#' || startsWithCI(raw, "EXTINF:")) {
        const QByteArrayView tag = raw.front() == '#' ? raw.sliced(1) : raw;
        if (startsWithCI(tag, "EXTINF:")) {
            if (m_pending) {
                ++m_stats.withoutUrl;
            }
            // Options that came before this #EXTINF belong to it.
            M3uEntry e;
            if (!m_pending) {
                carryHeaders(m_entry, &e);
            }
            parseExtinf(QString::fromUtf8(tag.sliced(7)), &e);
            e.hadExtinf = true;
            m_entry = std::move(e);
            m_pending = true;
        } else if (startsWithCI(tag, "EXTM3U")) {
            m_stats.header = true;
            headerAttributes(QString::fromUtf8(tag.sliced(6)));
        } else if (startsWithCI(tag, "EXTGRP:")) {
            if (m_entry.group.isEmpty()) {
                m_entry.group = QString::fromUtf8(tag.sliced(7)).trimmed();
            }
        } else if (startsWithCI(tag, "EXTVLCOPT:")) {
            const QString opt = QString::fromUtf8(tag.sliced(10));
            const qsizetype eq = opt.indexOf(QLatin1Char('='));
            if (eq > 0) {
                const QString key = opt.left(eq).trimmed().toLower();
                const QString value = stripQuotes(opt.mid(eq + 1));
                if (key.startsWith(QLatin1String("http-"))) {
                    m3u_headers::set(&m_entry, QStringView(key).mid(5), value);
                }
            }
        } else if (startsWithCI(tag, "KODIPROP:")) {
            // inputstream.adaptive's headers for the manifest and its segments; its other
            // properties (DRM licences, stream types) are not ours to use.
            const QString prop = QString::fromUtf8(tag.sliced(9));
            const qsizetype eq = prop.indexOf(QLatin1Char('='));
            const QString key = prop.left(eq).trimmed().toLower();
            if (eq > 0 && (key == QLatin1String("inputstream.adaptive.stream_headers") ||
                           key == QLatin1String("inputstream.adaptive.manifest_headers") ||
                           key == QLatin1String("inputstream.adaptive.common_headers"))) {
                m3u_headers::setList(&m_entry, stripQuotes(prop.mid(eq + 1)));
            }
        }
        // Everything else starting with '#' is a comment or a directive we do not use.
        return;
    }
    QString text = QString::fromUtf8(raw);
    const bool hasScheme = text.contains(QLatin1String("://"));
    if (!m_pending && !hasScheme) {
        return; // decoration such as "=====sudan=====" between entries
    }
    url(std::move(text));
}

void M3uParser::url(QString text) {
    M3uEntry e = m_pending ? std::move(m_entry) : M3uEntry{};
    if (!m_pending) {
        carryHeaders(m_entry, &e);
    }
    m_pending = false;
    m_entry = M3uEntry{};

    if (text.startsWith(QLatin1String("/http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("/https://"), Qt::CaseInsensitive)) {
        text.remove(0, 1);
    }
    const qsizetype pipe = text.indexOf(QLatin1Char('|'));
    if (pipe >= 0) {
        m3u_headers::setList(&e, QStringView(text).mid(pipe + 1));
        text.truncate(pipe);
        text = text.trimmed();
    }
    if (text.size() > kMaxUrlChars) {
        ++m_stats.longLines; // cut short it would be another address, and a wrong one
        return;
    }
    if (!text.contains(QLatin1String("://"))) {
        if (!m_base.isValid() || m_base.isRelative()) {
            ++m_stats.withoutUrl;
            return;
        }
        text = m_base.resolved(QUrl(text)).toString();
    }
    // Dummy addresses some lists use for off-air entries.
    const qsizetype hostStart = text.indexOf(QLatin1String("://")) + 3;
    if (QStringView(text).mid(hostStart).startsWith(QLatin1String("0.0.0.0"))) {
        ++m_stats.placeholders;
        return;
    }
    e.url = std::move(text);
    if (e.name.isEmpty()) {
        e.name = e.tvgName;
    }
    if (e.name.isEmpty()) {
        // An entry without #EXTINF: name it after the last part of its address.
        QStringView path = QStringView(e.url);
        const qsizetype q = path.indexOf(QLatin1Char('?'));
        if (q >= 0) {
            path = path.left(q);
        }
        while (path.endsWith(QLatin1Char('/'))) {
            path.chop(1);
        }
        e.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toString();
    }
    emitEntry(std::move(e));
}

void M3uParser::emitEntry(M3uEntry&& e) {
    ++m_stats.entries;
    // The header's archive is the default of entries that describe none of their own; its
    // form and address go together, so an entry's own form never takes the header's address.
    if (e.catchup.isEmpty() && e.catchupSource.isEmpty()) {
        e.catchup = m_stats.catchup;
        e.catchupSource = m_stats.catchupSource;
    }
    if (e.catchupDays.isEmpty() && !(e.catchup.isEmpty() && e.catchupSource.isEmpty())) {
        e.catchupDays = m_stats.catchupDays;
    }
    m_onEntry(std::move(e));
}

} // namespace solvane::server
