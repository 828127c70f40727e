#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

namespace solvane::server {

struct M3uEntry {
    QString name;
    QString url;
    QString tvgId;
    QString tvgName;
    QString logo;
    QString group; // group-title, else #EXTGRP; may hold several names separated by ';'
    // Headers the stream's server asks for: from user-agent= and referrer= attributes,
    // #EXTVLCOPT:http-…, #KODIPROP stream headers or a "|User-Agent=" suffix.
    QString userAgent;
    QString referrer;
    QString origin;
    QString cookie;
    QString catchup; // catchup, catchup-days, catchup-source, tvg-shift as given
    QString catchupDays;
    QString catchupSource;
    QString tvgShift;
    bool radio = false;
    bool hadExtinf = false;
};

struct M3uStats {
    qint64 lines = 0;
    qint64 entries = 0;
    qint64 withoutUrl = 0;   // an #EXTINF that no URL followed
    qint64 placeholders = 0; // 0.0.0.0 and similar dummy addresses
    qint64 longLines = 0;    // lines over the length limit, skipped
    bool header = false;
    // The header's guide addresses (x-tvg-url, url-tvg, tvg-url; each may list
    // several, comma-separated), in order, without repeats.
    QStringList guideUrls;
    // The header's catchup, catchup-source and catchup-days: what entries that name none use.
    QString catchup;
    QString catchupSource;
    QString catchupDays;
};

// A push parser: feed it the playlist in chunks of any size as they arrive and
// it calls `onEntry` for each complete entry. It holds at most one line and one
// pending entry, never the whole file. Tolerates a BOM, CRLF and CR-only line
// ends, "/#EXTM3U", a lost '#', attributes without spaces or before the comma,
// quoted commas, #EXTGRP, #EXTVLCOPT, #KODIPROP headers, "url|Header=value" suffixes, URLs without
// #EXTINF, relative URLs (resolved against `base`) and "/https://" prefixes.
class M3uParser {
public:
    M3uParser(QUrl base, std::function<void(M3uEntry&&)> onEntry);

    void feed(QByteArrayView chunk);
    // Lines longer than this are skipped whole (default 64 KiB): a playlist
    // without line ends cannot make the parser hold it all.
    void setMaxLineBytes(qsizetype max) { m_maxLine = max; }
    void finish();
    const M3uStats& stats() const { return m_stats; }

    // Exposed for tests: splits an #EXTINF line (without the "#EXTINF:" prefix).
    static void parseExtinf(QStringView text, M3uEntry* entry);

private:
    void line(QByteArrayView raw);
    void headerAttributes(const QString& text);
    void url(QString text);
    void emitEntry(M3uEntry&& e);

    QUrl m_base;
    std::function<void(M3uEntry&&)> m_onEntry;
    QByteArray m_partial;
    qsizetype m_maxLine = 64 * 1024;
    bool m_discarding = false; // inside a line that is too long
    bool m_skipLf = false;
    bool m_first = true;
    bool m_pending = false;
    M3uEntry m_entry;
    M3uStats m_stats;
};

} // namespace solvane::server
