// Measures solvane-server the way the client uses it, over loopback HTTP:
//   1. import of a generated 200,000-entry M3U playlist (wall time, peak memory
//      of the server process, entries per second);
//   2. page latency p50/p99 for page 1 and a deep page, with and without search;
//      the search screen's three queries for 2,000 distinct terms (warm), the
//      same terms again, and the first searches of a freshly started process (cold);
//   3. catalogue-page requests per second under concurrent keep-alive load.
// Usage: solvane-server-bench [--entries N] [--requests N] [--connections N] [--seconds S]
//                             [--search-terms N] [--compare-fts] [--database postgres://...]
//                             [--processes N]   (with --database: N servers share the load phase)
//        solvane-server-bench --import-only   (in-process import, for profiling)
//        solvane-server-bench --import-phase-only [--server BINARY]   (only the import over HTTP; with
//                             another server binary, e.g. an older build, for side-by-side runs)
//        solvane-server-bench --write-playlist FILE   (the generated playlist, for other parsers)
//        --minimal-playlist   (the old short-line playlist instead of the real-world-shaped one)
//        solvane-server-bench --index-only    (in-process import, then the search indexes by CPU time)
//        --hostile names|groups|series [--hostile-line-bytes N]   (a playlist built to cost the
//                             importer the most memory; bench/server/hostile-memory.sh runs them all)
//        --parallel N         (N profiles import the playlist at once)

#include "importers/CatalogueWriter.h"
#include "importers/m3u/M3uClassifier.h"
#include "importers/m3u/M3uImporter.h"
#include "service/CatalogueSearch.h"
#include "store/Db.h"

#include "BenchKit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace solvane::server;

namespace {

using solvane::bench::Http;
using solvane::bench::percentile;
using solvane::bench::processCpuMs;
using solvane::bench::processPeakKb;

// The old benchmark playlist: short lines, 200 groups, nothing a parser has to
// work for. Kept for comparison with earlier figures (--minimal-playlist).
QByteArray makeMinimalPlaylist(int entries) {
    QByteArray out;
    out.reserve(qsizetype(entries) * 230);
    out += "#EXTM3U x-tvg-url=\"http://epg.example/guide.xml\"\n";
    const int live = entries * 3 / 4;
    const int movies = entries / 10 * 1 + entries / 20; // 15 %
    for (int i = 0; i < entries; ++i) {
        if (i < live) {
            const int g = i % 200;
            out += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + ".example\" tvg-name=\"Channel " +
                   QByteArray::number(i) + "\" tvg-logo=\"http://img.example/logos/" + QByteArray::number(i) +
                   ".png\" group-title=\"Group " + QByteArray::number(g) + "\",Channel " +
                   QByteArray::number(i) + (i % 3 ? " HD" : " News") +
                   "\nhttp://stream.example:8080/live/user/pass/" + QByteArray::number(i) + ".ts\n";
        } else if (i < live + movies) {
            out += "#EXTINF:-1 tvg-logo=\"http://img.example/posters/" + QByteArray::number(i) +
                   ".jpg\" group-title=\"VOD | Genre " + QByteArray::number(i % 30) + "\",Movie Title " +
                   QByteArray::number(i) + " (" + QByteArray::number(1980 + i % 45) +
                   ")\nhttp://stream.example:8080/movie/user/pass/" + QByteArray::number(i) + ".mkv\n";
        } else {
            const int show = i / 20;
            out += "#EXTINF:-1 tvg-logo=\"http://img.example/shows/" + QByteArray::number(show) +
                   ".jpg\" group-title=\"Series | Drama\",Show " + QByteArray::number(show) + " S0" +
                   QByteArray::number(1 + (i / 10) % 2) + "E" +
                   QByteArray::number(1 + i % 10).rightJustified(2, '0') +
                   "\nhttp://stream.example:8080/series/user/pass/" + QByteArray::number(i) + ".mp4\n";
        }
    }
    return out;
}

// A playlist shaped like the big ones people import (the lists in the shared
// test data and the panels' m3u_plus exports): long attribute lists, logos on
// long CDN addresses, thousands of groups, user agents with commas and
// parentheses, #EXTVLCOPT lines, catchup attributes, attributes run together,
// names in several scripts, and a mix of live channels, movies and episodes.
// About 230 bytes an entry, like a panel export; the same every run.
QByteArray makePlaylist(int entries) {
    static const char* const kWords[] = {
        "Sport",   "News",         "Cinema", "Kids",      "Music",      "Drama",      "Action",  "Family",
        "Nature",  "History",      "Comedy", "Max",       "Plus",       "World",      "Arena",   "Premium",
        "Classic", "Gold",         "Life",   "Discovery", "Al Jazeera", "Rotana",     "MBC",     "beIN",
        "Sky",     "Canal",        "Rai",    "TRT",       "Pluto TV",   "Film",       "الجزيرة", "روتانا",
        "أفلام",   "Первый канал", "Россия", "НТВ",       "Кино",       "中央电视台", "卫视",    "Ελληνικά"};
    static const char* const kCountries[] = {"UK", "US", "FR", "DE", "IT", "ES", "PT", "NL", "TR", "AR",
                                             "IN", "PK", "RU", "UA", "PL", "RO", "GR", "SE", "NO", "DK",
                                             "BR", "MX", "CA", "AU", "MA", "DZ", "TN", "EG", "SA", "AE",
                                             "IR", "KR", "JP", "CN", "MY", "ID", "PH", "TH", "VN", "NG"};
    static const char* const kCategories[] = {
        "Entertainment", "News",      "Sports",        "Kids",       "Music",
        "Documentary",   "Movies",    "Religious",     "Local",      "Regional",
        "Business",      "Lifestyle", "Cooking",       "Travel",     "Shopping",
        "General",       "Culture",   "Science",       "Weather",    "Series",
        "Comedy",        "Classic",   "Education",     "Outdoor",    "Auto",
        "Legislative",   "Animation", "Family",        "Radio",      "Events",
        "PPV",           "4K",        "FHD",           "HD",         "SD",
        "Backup",        "24/7",      "Sports Events", "Football",   "Cricket",
        "Tennis",        "Racing",    "Golf",          "Boxing",     "Basketball",
        "Hockey",        "Rugby",     "Baseball",      "Adult Swim", "Local Affiliates",
        "Spanish",       "Arabic"};
    static const char* const kGenres[] = {
        "Action",      "Comedy", "Drama",   "Horror", "Thriller", "Romance", "Sci-Fi", "Animation",
        "Documentary", "Family", "Western", "Crime",  "Fantasy",  "War",     "Music",  "Mystery"};
    static const char* const kAgents[] = {
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36",
        "Mozilla/5.0 Macintosh; Intel Mac OS X 10_14_5 AppleWebKit/537.36 KHTML, like Gecko "
        "Chrome/76.0.3809.25 Safari/537.36",
        "Dalvik/2.1.0 (Linux; U; Android 9; SM-T720 Build/PPR1.180610.011)", "VLC/3.0.18 LibVLC/3.0.18"};
    static const char* const kLogoHosts[] = {
        "https://i.imgur.com/", "https://upload.wikimedia.org/wikipedia/commons/thumb/",
        "https://static.wikia.nocookie.net/logopedia/images/",
        "https://image.tmdb.org/t/p/w600_and_h900_bestv2/", "http://logo.panel-example.net:8080/images/"};
    std::mt19937 rng(20240101);
    auto pick = [&](auto& array) { return array[rng() % (sizeof(array) / sizeof(array[0]))]; };
    auto token = [&](int len) {
        static const char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray t(len, Qt::Uninitialized);
        for (char& c : t) {
            c = kAlnum[rng() % 62];
        }
        return t;
    };
    auto logo = [&]() -> QByteArray {
        // Mostly short image-host addresses, some long wiki and CDN ones.
        static const int kHostOf[10] = {0, 0, 0, 0, 0, 3, 3, 1, 2, 4};
        const int host = kHostOf[rng() % 10];
        QByteArray l = kLogoHosts[host];
        if (host == 1) {
            l += token(1) + "/" + token(2) + "/" + token(9) + "_logo.svg/512px-" + token(9) + "_logo.svg.png";
        } else if (host == 2) {
            l += token(1) + "/" + token(2) + "/" + token(9) + ".svg/revision/latest/scale-to-width-down/512";
        } else {
            l += token(host == 3 ? 27 : 7) + (host == 3 ? ".jpg" : ".png");
        }
        return l;
    };
    QByteArray out;
    out.reserve(qsizetype(entries) * 240);
    out += "#EXTM3U x-tvg-url=\"http://epg.panel-example.net/xmltv.php?username=u&password=p\" "
           "url-tvg=\"http://epg.panel-example.net/guide.xml.gz\" tvg-shift=\"0\"\n";
    const int live = entries * 3 / 4;
    const int movies = entries * 3 / 20;
    const QByteArray server = "http://pro.tvhost.example:8080";
    for (int i = 0; i < entries; ++i) {
        const quint32 r = rng();
        if (i < live) {
            const QByteArray country = pick(kCountries);
            const QByteArray group = country + " | " + pick(kCategories) +
                                     (r % 4 == 0 ? QByteArray(r % 8 ? " Plus" : " Max") : QByteArray());
            const QByteArray name = country + ": " + pick(kWords) + " " + QByteArray::number(i % 977) +
                                    (r % 3 == 0   ? " FHD"
                                     : r % 3 == 1 ? " HD"
                                                  : "") +
                                    (r % 16 == 0 ? " (1080p) [Not 24/7]" : "");
            const QByteArray id = QByteArray(kWords[r % 30]).replace(' ', "") + QByteArray::number(i % 977) +
                                  "." + country.toLower();
            // Two in five entries run their attributes together, as some exports do.
            const char* sep = r % 5 < 2 ? "" : " ";
            // Lists in the style of the public indexes have no tvg-name.
            out += "#EXTINF:-1 tvg-id=\"" + id + "\"" + sep +
                   ((r >> 8) % 3 ? "tvg-name=\"" + name + "\"" + sep : QByteArray()) + "tvg-logo=\"" +
                   logo() + "\"" + sep + "group-title=\"" + group + "\"";
            if (r % 10 == 0) {
                out += " catchup=\"default\" catchup-days=\"" + QByteArray::number(1 + r % 14) +
                       "\" catchup-source=\"?utc={utc}&lutc={lutc}\"";
            }
            QByteArray agent;
            if (r % 11 == 0) {
                agent = pick(kAgents);
                out += " user-agent=\"" + agent + "\"";
            }
            out += "," + name + "\n";
            if (!agent.isEmpty()) {
                out += "#EXTVLCOPT:http-user-agent=" + agent + "\n";
            }
            if (r % 13 == 0) {
                out += "#EXTVLCOPT:http-referrer=https://player.panel-example.net/embed/" + token(8) + "\n";
            }
            out += server + "/live/u1/p1/" + QByteArray::number(100000 + i) + (r % 4 == 0 ? ".m3u8" : ".ts") +
                   "\n";
        } else if (i < live + movies) {
            const QByteArray title = QByteArray(pick(kWords)) + " " + pick(kGenres) + " " +
                                     QByteArray::number(i % 5003) + " (" + QByteArray::number(1960 + r % 65) +
                                     ")";
            const QByteArray group = "VOD | " + QByteArray(pick(kCountries)) + " | " + pick(kGenres);
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + title + "\" tvg-logo=\"" + logo() +
                   "\" group-title=\"" + group + "\"," + title + "\n" + server + "/movie/u1/p1/" +
                   QByteArray::number(500000 + i) + (r % 2 ? ".mkv" : ".mp4") + "\n";
        } else {
            const int show = (i - live - movies) / 20;
            const int k = (i - live - movies) % 20;
            const QByteArray series =
                QByteArray(kWords[show % std::size(kWords)]) + " Show " + QByteArray::number(show);
            const QByteArray name = series + " S" + QByteArray::number(1 + k / 10).rightJustified(2, '0') +
                                    " E" + QByteArray::number(1 + k % 10).rightJustified(2, '0');
            const QByteArray group = "Series | " + QByteArray(pick(kCountries)) + " | " + pick(kGenres);
            out += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"" + logo() +
                   "\" group-title=\"" + group + "\"," + name + "\n" + server + "/series/u1/p1/" +
                   QByteArray::number(800000 + i) + ".mp4\n";
        }
    }
    return out;
}

bool g_minimalPlaylist = false;

// Playlists shaped to cost the importer the most memory per byte the server
// accepts: every entry distinct, every line long, filling the download cap.
//   names:  long names and addresses (one group per hundred entries)
//   groups: a long group of its own per entry
//   series: an episode of a series of its own per entry, in a group of its own
QString g_hostile;
int g_hostileLineBytes = 480;
int g_parallel = 1;

QByteArray makeHostilePlaylist(int entries) {
    QByteArray out;
    out.reserve(qsizetype(entries) * (g_hostileLineBytes + 64));
    out += "#EXTM3U\n";
    const int text = std::max(16, (g_hostileLineBytes - 80) / 3);
    auto filler = [](int i, int len, char tag) {
        QByteArray t = QByteArray::number(i) + tag;
        while (t.size() < len) {
            t += "abcdefghijklmnopqrstuvwxyz0123456789";
        }
        t.truncate(len);
        return t;
    };
    for (int i = 0; i < entries; ++i) {
        QByteArray name = filler(i, text, 'n');
        QByteArray group = g_hostile == QLatin1String("names") ? "Group " + QByteArray::number(i / 100)
                                                               : filler(i, text, 'g');
        QByteArray url = "http://h.example/" + filler(i, text, 'u');
        if (g_hostile == QLatin1String("series")) {
            name += " S01 E01";
            url = "http://h.example/series/" + filler(i, text, 'u') + ".mp4";
        } else {
            url += ".ts";
        }
        out += "#EXTINF:-1 tvg-id=\"" + QByteArray::number(i) + "\" group-title=\"" + group + "\"," + name +
               "\n" + url + "\n";
    }
    return out;
}

QByteArray benchPlaylist(int entries) {
    if (!g_hostile.isEmpty()) {
        return makeHostilePlaylist(entries);
    }
    return g_minimalPlaylist ? makeMinimalPlaylist(entries) : makePlaylist(entries);
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Sequential keep-alive requests on one raw connection, one per path, timing
// each round trip. `statuses`, when given, receives each answer's status line.
std::vector<double> timedGets(quint16 port, const QList<QByteArray>& paths, const QByteArray& token,
                              QList<QByteArray>* statuses = nullptr) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    s.waitForConnected(5000);
    std::vector<double> out;
    out.reserve(size_t(paths.size()));
    QByteArray buf;
    for (const QByteArray& path : paths) {
        const QByteArray req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                               token + "\r\nAccept: application/json\r\n\r\n";
        QElapsedTimer t;
        t.start();
        s.write(req);
        s.flush();
        // Read one response: headers, then Content-Length bytes.
        qsizetype need = -1;
        for (;;) {
            if (need < 0) {
                const qsizetype end = buf.indexOf("\r\n\r\n");
                if (end >= 0) {
                    const QByteArray head = buf.left(end).toLower();
                    if (statuses) {
                        statuses->append(head.left(head.indexOf("\r\n")));
                    }
                    const qsizetype cl = head.indexOf("content-length:");
                    const qsizetype eol = head.indexOf("\r\n", cl);
                    need = end + 4 + head.mid(cl + 15, eol < 0 ? -1 : eol - cl - 15).trimmed().toLongLong();
                }
            }
            if (need >= 0 && buf.size() >= need) {
                buf.remove(0, need);
                break;
            }
            if (!s.waitForReadyRead(30000)) {
                std::fprintf(stderr, "timed out waiting for a response\n");
                return out;
            }
            buf += s.readAll();
        }
        out.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

std::vector<double> latencies(quint16 port, const QByteArray& path, const QByteArray& token, int n) {
    QList<QByteArray> paths;
    paths.reserve(n);
    for (int i = 0; i < n; ++i) {
        paths.append(path);
    }
    return timedGets(port, paths, token);
}

// What people type into the search screen: pieces of real names from the
// playlist, one to twelve characters long, and a few that match nothing. Each
// term is distinct, so no answer comes from a cache of earlier answers.
QList<QByteArray> searchTerms(const QByteArray& playlist, int count, quint32 seed) {
    QList<QByteArray> names;
    for (const QByteArray& line : playlist.split('\n')) {
        if (line.startsWith("#EXTINF")) {
            names.append(line.mid(line.lastIndexOf(',') + 1));
        }
    }
    std::mt19937 rng(seed);
    QSet<QByteArray> seen;
    QList<QByteArray> out;
    for (int guard = 0; out.size() < count && guard < count * 50 && !names.isEmpty(); ++guard) {
        QByteArray term;
        if (rng() % 20 == 0) {
            term = "zq" + QByteArray::number(rng() % 100000); // no match
        } else {
            const QByteArray& name = names[int(rng() % quint32(names.size()))];
            const int len = 1 + int(rng() % 12);
            const int from = int(rng() % quint32(qMax<qsizetype>(1, name.size() - len + 1)));
            term = name.mid(from, len).trimmed().toLower();
        }
        if (!term.isEmpty() && !seen.contains(term)) {
            seen.insert(term);
            out.append(term);
        }
    }
    return out;
}

void printLatency(const char* name, const std::vector<double>& l) {
    std::printf("latency %-30s p50 %.2f ms  p99 %.2f ms  max %.2f ms  (%zu requests)\n", name,
                percentile(l, 50), percentile(l, 99), l.empty() ? 0.0 : *std::max_element(l.begin(), l.end()),
                l.size());
}

// Many keep-alive connections, each sending its next request as soon as the
// previous answer is complete, for `seconds`.
struct LoadResult {
    qint64 requests = 0;
    double seconds = 0;
    qint64 errors = 0;
};

// Keep-alive connections spread over the given server processes (connection i
// goes to ports[i % n]), each sending its next request as soon as it has an answer.
LoadResult load(const QList<quint16>& ports, const QList<QByteArray>& paths, const QByteArray& token,
                int connections, double seconds) {
    struct Conn {
        QTcpSocket* s;
        QByteArray buf;
        qsizetype need = -1;
        int next = 0;
    };
    LoadResult res;
    std::vector<Conn> conns;
    conns.resize(size_t(connections));
    QElapsedTimer clock;
    bool running = true;
    auto send = [&](Conn& c) {
        const QByteArray& path = paths[c.next++ % paths.size()];
        c.s->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                   "\r\n\r\n");
    };
    for (int i = 0; i < connections; ++i) {
        Conn& c = conns[size_t(i)];
        c.next = i;
        c.s = new QTcpSocket;
        QObject::connect(c.s, &QTcpSocket::readyRead, c.s, [&, i] {
            Conn& cc = conns[size_t(i)];
            cc.buf += cc.s->readAll();
            for (;;) {
                if (cc.need < 0) {
                    const qsizetype end = cc.buf.indexOf("\r\n\r\n");
                    if (end < 0) {
                        return;
                    }
                    const QByteArray head = cc.buf.left(end).toLower();
                    if (!head.startsWith("http/1.1 200")) {
                        ++res.errors;
                    }
                    const qsizetype cl = head.indexOf("content-length:");
                    const qsizetype eol = head.indexOf("\r\n", cl);
                    cc.need =
                        end + 4 + head.mid(cl + 15, eol < 0 ? -1 : eol - cl - 15).trimmed().toLongLong();
                }
                if (cc.buf.size() < cc.need) {
                    return;
                }
                cc.buf.remove(0, cc.need);
                cc.need = -1;
                ++res.requests;
                if (running) {
                    send(cc);
                }
            }
        });
        c.s->connectToHost(QHostAddress::LocalHost, ports[i % ports.size()]);
        c.s->waitForConnected(5000);
    }
    clock.start();
    for (Conn& c : conns) {
        send(c);
    }
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, [&] {
        running = false;
        res.seconds = double(clock.nsecsElapsed()) / 1e9;
        loop.quit();
    });
    loop.exec();
    for (Conn& c : conns) {
        c.s->abort();
        delete c.s;
    }
    return res;
}

int parseOnly(int entries) {
    const QByteArray playlist = benchPlaylist(entries);
    QElapsedTimer t;
    t.start();
    int kinds[3] = {0, 0, 0};
    M3uParser parser(QUrl(QStringLiteral("http://example/list.m3u")),
                     [&](M3uEntry&& e) { kinds[int(classifyEntry(e).kind)]++; });
    for (qsizetype off = 0; off < playlist.size(); off += 256 * 1024) {
        parser.feed(QByteArrayView(playlist).sliced(off, qMin<qsizetype>(256 * 1024, playlist.size() - off)));
    }
    parser.finish();
    std::printf("parse+classify only: %d entries in %lld ms (%d live, %d movies, %d episodes)\n", entries,
                t.elapsed(), kinds[0], kinds[1], kinds[2]);
    return 0;
}

int importOnly(int entries, bool withSearch) {
    QTemporaryDir dir;
    const QByteArray playlist = benchPlaylist(entries);
    const QString dbPath = dir.path() + QStringLiteral("/bench.sqlite");
    Db::migrate(dbPath);
    Db db(dbPath);
    db.exec(QStringLiteral("INSERT INTO accounts(uuid, created_at) VALUES('a', 'now')"));
    db.exec(
        QStringLiteral("INSERT INTO profiles(uuid, account_id, name, type, created_at) VALUES('p', 1, 'p', "
                       "'m3u_url', 'now')"));
    if (qEnvironmentVariableIsSet("BENCH_CACHE")) {
        db.exec(QStringLiteral("PRAGMA cache_size=-") + qEnvironmentVariable("BENCH_CACHE"));
    }
    const long rssBefore = maxRssKb();
    const double cpuBefore = threadCpuMs();
    QElapsedTimer t;
    t.start();
    QBuffer buf;
    buf.setData(playlist);
    buf.open(QIODevice::ReadOnly);
    {
        Transaction tx(db);
        CatalogueWriter w(db, 1);
        w.clear();
        const M3uImportStats st = importM3u(buf, QUrl(QStringLiteral("http://example/list.m3u")), w);
        const qint64 parsed = t.elapsed();
        const double parsedCpu = threadCpuMs() - cpuBefore;
        w.finish();
        tx.commit();
        std::printf("in-process import: %d entries, %d live %d movies %d series %d episodes; %lld ms "
                    "(parse+insert %lld ms), CPU %.0f ms (parse+insert %.0f ms), peak RSS %ld MB (before %ld "
                    "MB)\n",
                    entries, st.live, st.movies, st.series, st.episodes, t.elapsed(), parsed,
                    threadCpuMs() - cpuBefore, parsedCpu, maxRssKb() / 1024, rssBefore / 1024);
    }
    if (withSearch) {
        // The search indexes alone, timed by this thread's CPU clock so that a
        // busy machine does not blur the figures.
        for (int kind : {KindLive, KindMovie, KindSeries}) {
            const double before = threadCpuMs();
            const auto index = NameIndex::build(db, 1, kind);
            std::printf("search index kind %d: %zu names, %.1f MB, built in %.1f ms CPU\n", kind,
                        index->size(), double(index->bytes()) / 1048576.0, threadCpuMs() - before);
            std::vector<double> cpu;
            size_t hits = 0;
            for (const QByteArray& term : searchTerms(playlist, 2000, 7)) {
                const QByteArray needle = foldForSearch(QString::fromUtf8(term));
                const double b = threadCpuMs();
                hits += index->find(needle).size();
                cpu.push_back(threadCpuMs() - b);
            }
            std::printf("search index kind %d: find p50 %.3f ms  p99 %.3f ms  max %.3f ms CPU (%zu terms, "
                        "%zu hits)\n",
                        kind, percentile(cpu, 50), percentile(cpu, 99),
                        *std::max_element(cpu.begin(), cpu.end()), cpu.size(), hits);
        }
    }
    Db::closeThreadConnections();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int entries = 200000, requests = 2000, connections = 32;
    double seconds = 5;
    bool importOnlyMode = false;
    bool compareFts = false;
    bool withSearch = false;
    int searchTermCount = 2000;
    QString database;  // the server's default SQLite file unless given
    int processes = 1; // server processes for the load phase (PostgreSQL)
    bool importPhaseOnly = false;
    QString serverBinary = QStringLiteral(SOLVANE_SERVER_BINARY);
    QString writePlaylist;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--entries")) {
            entries = args.value(++i).toInt();
        } else if (a == QLatin1String("--requests")) {
            requests = args.value(++i).toInt();
        } else if (a == QLatin1String("--connections")) {
            connections = args.value(++i).toInt();
        } else if (a == QLatin1String("--seconds")) {
            seconds = args.value(++i).toDouble();
        } else if (a == QLatin1String("--parse-only")) {
            return parseOnly(entries);
        } else if (a == QLatin1String("--search-terms")) {
            searchTermCount = args.value(++i).toInt();
        } else if (a == QLatin1String("--processes")) {
            processes = qMax(1, args.value(++i).toInt());
        } else if (a == QLatin1String("--database")) {
            database = args.value(++i);
        } else if (a == QLatin1String("--compare-fts")) {
            compareFts = true;
        } else if (a == QLatin1String("--index-only")) {
            importOnlyMode = true;
            withSearch = true;
        } else if (a == QLatin1String("--import-only")) {
            importOnlyMode = true;
        } else if (a == QLatin1String("--import-phase-only")) {
            importPhaseOnly = true;
        } else if (a == QLatin1String("--server")) {
            serverBinary = args.value(++i);
        } else if (a == QLatin1String("--hostile")) {
            g_hostile = args.value(++i);
        } else if (a == QLatin1String("--hostile-line-bytes")) {
            g_hostileLineBytes = args.value(++i).toInt();
        } else if (a == QLatin1String("--parallel")) {
            g_parallel = std::max(1, args.value(++i).toInt());
        } else if (a == QLatin1String("--minimal-playlist")) {
            g_minimalPlaylist = true;
        } else if (a == QLatin1String("--write-playlist")) {
            writePlaylist = args.value(++i);
        }
    }
    if (!writePlaylist.isEmpty()) {
        QFile f(writePlaylist);
        const QByteArray playlist = benchPlaylist(entries);
        if (!f.open(QIODevice::WriteOnly) || f.write(playlist) != playlist.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(writePlaylist));
            return 1;
        }
        std::printf("playlist: %d entries, %.1f MB written to %s\n", entries,
                    double(playlist.size()) / 1048576.0, qPrintable(writePlaylist));
        return 0;
    }
    if (importOnlyMode) {
        return importOnly(entries, withSearch);
    }

    // The playlist, served from this process on loopback.
    const QByteArray playlist = benchPlaylist(entries);
    QThread fileThread;
    QHttpServer files;
    files.route(QStringLiteral("/list.m3u"),
                [&playlist] { return QHttpServerResponse("audio/x-mpegurl", playlist); });
    const quint16 filePort = files.listen(QHostAddress::LocalHost, 0);
    files.moveToThread(&fileThread);
    fileThread.start();

    // The server under test, as its own process so its memory is its own.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto startServer = [&](const QStringList& extra) {
        server.start(
            serverBinary,
            QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"),
                        dir.path(), QStringLiteral("--request-log"),
                        qEnvironmentVariable("BENCH_LOG", QStringLiteral("false")),
                        // The playlist comes from this process, on loopback.
                        QStringLiteral("--allow-private-sources"), QStringLiteral("true")} +
                (database.isEmpty() ? QStringList() : QStringList{QStringLiteral("--database"), database}) +
                extra);
        server.waitForStarted();
        for (int i = 0; i < 200; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(100)) {
                break;
            }
            QThread::msleep(50);
        }
    };
    startServer({});
    Http http;
    http.base = QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port);
    const long idleKb = processPeakKb(server.processId());
    const QJsonObject reg = http.call("POST", QStringLiteral("/devices/register"),
                                      {{QStringLiteral("install_id"), QStringLiteral("bench")}});
    http.token = reg.value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("device_token"))
                     .toString()
                     .toLatin1();

    const double importCpuBefore = processCpuMs(server.processId());
    QElapsedTimer t;
    t.start();
    // With --parallel N, N accounts import the playlist at once.
    std::deque<Http> importers(static_cast<size_t>(g_parallel));
    for (int n = 0; n < g_parallel; ++n) {
        Http& h = importers[size_t(n)];
        h.base = http.base;
        h.token = http.token;
        if (n > 0) {
            // A device of its own, asked without the first one's token: asked with it, the
            // service answers for the device that asks, and both importers were one account.
            h.token.clear();
            h.token = h.call("POST", QStringLiteral("/devices/register"),
                             {{QStringLiteral("install_id"), QStringLiteral("bench%1").arg(n)}})
                          .value(QLatin1String("data"))
                          .toObject()
                          .value(QLatin1String("device_token"))
                          .toString()
                          .toLatin1();
        }
        h.call("POST", QStringLiteral("/profiles"),
               {{QStringLiteral("name"), QStringLiteral("bench %1").arg(n)},
                {QStringLiteral("type"), QStringLiteral("m3u_url")},
                {QStringLiteral("m3u_url"),
                 QStringLiteral("http://127.0.0.1:%1/list.m3u?%2").arg(filePort).arg(n)},
                {QStringLiteral("is_default"), n == 0}});
    }
    QJsonObject profile;
    for (;;) {
        int finished = 0;
        for (int n = g_parallel - 1; n >= 0; --n) {
            const QJsonValue v = importers[size_t(n)]
                                     .call("GET", QStringLiteral("/profiles"))
                                     .value(QLatin1String("data"))
                                     .toArray()
                                     .first();
            const QString state = v.toObject()
                                      .value(QLatin1String("import"))
                                      .toObject()
                                      .value(QLatin1String("state"))
                                      .toString();
            if (state == QLatin1String("done") || state == QLatin1String("failed")) {
                ++finished;
                profile = v.toObject();
            }
        }
        if (finished >= g_parallel) {
            break;
        }
        QThread::msleep(20);
    }
    const QString uuid = profile.value(QLatin1String("uuid")).toString();
    const double importSecs = double(t.nsecsElapsed()) / 1e9;
    const long peakKb = processPeakKb(server.processId());
    const double importCpuMs = processCpuMs(server.processId()) - importCpuBefore;
    std::printf("database: %s\n", database.isEmpty() ? "SQLite" : "PostgreSQL");
    std::printf("playlist: %d entries, %.1f MB\n", entries, double(playlist.size()) / 1048576.0);
    std::printf(
        "import: %.2f s wall (create to done, incl. download), %.0f entries/s, server peak RSS %ld MB "
        "(idle %ld MB); %s\n",
        importSecs, entries / importSecs, peakKb / 1024, idleKb / 1024,
        qPrintable(
            profile.value(QLatin1String("import")).toObject().value(QLatin1String("message")).toString()));
    std::printf(
        "import: server CPU %.2f s (user+system; the wall time above also waits for a shared machine)\n",
        importCpuMs / 1000.0);

    if (importPhaseOnly) {
        server.terminate();
        server.waitForFinished(10000);
        QMetaObject::invokeMethod(
            &files, [&] { files.moveToThread(app.thread()); }, Qt::BlockingQueuedConnection);
        fileThread.quit();
        fileThread.wait();
        return 0;
    }

    const int channels =
        profile.value(QLatin1String("counts")).toObject().value(QLatin1String("channels")).toInt();
    const int lastPage = qMax(1, (channels + 49) / 50);
    const QByteArray base = "/api/v2/profiles/" + uuid.toLatin1();
    struct Case {
        const char* name;
        QByteArray path;
    };
    const QJsonArray cats =
        http.call("GET", QStringLiteral("/profiles/") + uuid + QStringLiteral("/categories?kind=live"))
            .value(QLatin1String("data"))
            .toArray();
    const QByteArray category =
        cats.isEmpty()
            ? QByteArray("none")
            : cats.at(cats.size() / 2).toObject().value(QLatin1String("external_id")).toString().toLatin1();
    const QList<Case> cases = {
        {"page 1", base + "/channels?page=1"},
        {"deep page", base + "/channels?page=" + QByteArray::number(lastPage - 1)},
        {"category page 1", base + "/channels?category=" + category + "&page=1"},
        {"category deep", base + "/channels?category=" + category + "&page=10"},
        {"search rare p1", base + "/channels?search=annel%2012345&page=1"},
        {"search common p1", base + "/channels?search=news&page=1"},
        {"search common p40", base + "/channels?search=news&page=40"},
        {"movies search", base + "/movies?search=title%201&page=3"},
    };
    // The import builds the search indexes once it has committed; a search that
    // arrives meanwhile waits for them.
    {
        QElapsedTimer first;
        first.start();
        latencies(port, base + "/channels?search=ch&page=1", http.token, 1);
        std::printf("latency first search after the import: %.2f ms\n", double(first.nsecsElapsed()) / 1e6);
    }
    // The first answer of a term is not cached; measure it on its own.
    for (const char* term : {"annel%2099", "news%20x", "channel%201"}) {
        QElapsedTimer first;
        first.start();
        latencies(port, base + "/channels?search=" + term + "&page=1", http.token, 1);
        std::printf("latency first search %-12s %.2f ms\n", term, double(first.nsecsElapsed()) / 1e6);
    }
    for (const Case& c : cases) {
        latencies(port, c.path, http.token, 50); // warm-up
        const std::vector<double> l = latencies(port, c.path, http.token, requests);
        std::printf("latency %-18s p50 %.2f ms  p99 %.2f ms  (%zu requests)\n", c.name, percentile(l, 50),
                    percentile(l, 99), l.size());
    }

    // The search screen: for every term, the first page of live
    // channels, movies and series. Terms are new each time unless said otherwise.
    auto searchPaths = [&](const QList<QByteArray>& terms) {
        QList<QByteArray> out;
        for (const QByteArray& term : terms) {
            const QByteArray q = QUrl::toPercentEncoding(QString::fromUtf8(term));
            for (const char* kind : {"/channels", "/movies", "/series"}) {
                out.append(base + kind + "?search=" + q + "&page=1");
            }
        }
        return out;
    };
    auto searchRun = [&](const char* name, const QList<QByteArray>& terms) {
        QList<QByteArray> statuses;
        const double cpuBefore = processCpuMs(server.processId());
        const std::vector<double> l = timedGets(port, searchPaths(terms), http.token, &statuses);
        const double cpuPerRequest =
            (processCpuMs(server.processId()) - cpuBefore) / double(qMax<size_t>(1, l.size()));
        const auto failed = std::count_if(statuses.begin(), statuses.end(), [](const QByteArray& st) {
            return !st.startsWith("http/1.1 200");
        });
        printLatency(name, l);
        std::vector<double> perKind[3], perTerm;
        for (size_t i = 0; i < l.size(); ++i) {
            perKind[i % 3].push_back(l[i]);
            if (i % 3 == 2) {
                perTerm.push_back(l[i - 2] + l[i - 1] + l[i]);
            }
        }
        std::printf(
            "        live p99 %.2f ms, movies p99 %.2f ms, series p99 %.2f ms; the three in a row: p50 %.2f "
            "ms p99 %.2f ms; server CPU %.2f ms per request; %lld failed\n",
            percentile(perKind[0], 99), percentile(perKind[1], 99), percentile(perKind[2], 99),
            percentile(perTerm, 50), percentile(perTerm, 99), cpuPerRequest, static_cast<long long>(failed));
    };
    const QList<QByteArray> terms = searchTerms(playlist, searchTermCount, 7);
    searchRun("search screen, new terms", terms);
    searchRun("search screen, repeated terms", terms.mid(0, qMin(500, int(terms.size()))));

    const QList<QByteArray> paths = {base + "/channels?page=1", base + "/channels?page=100",
                                     base + "/channels?page=" + QByteArray::number(lastPage - 1),
                                     base + "/movies?page=7", base + "/series?page=2"};
    const double cpuBefore = processCpuMs(server.processId());
    const LoadResult r = load({port}, paths, http.token, connections, seconds);
    const double cpuMs = processCpuMs(server.processId()) - cpuBefore;
    std::printf("load: %d connections, %lld requests in %.1f s = %.0f requests/s (%lld errors)\n",
                connections, r.requests, r.seconds, double(r.requests) / r.seconds, r.errors);
    // The machine may be shared: the server's own CPU time per request says what
    // two dedicated cores would sustain.
    const double perRequestUs = cpuMs * 1000.0 / double(qMax<qint64>(1, r.requests));
    std::printf("load: server CPU %.0f us per request -> %.0f requests/s per core, %.0f on 2 cores\n",
                perRequestUs, 1e6 / perRequestUs, 2e6 / perRequestUs);

    if (processes > 1 && !database.isEmpty()) {
        // More processes on the same PostgreSQL database, each with its own
        // port, sharing the data folder for the key file.
        std::vector<std::unique_ptr<QProcess>> extra;
        QList<quint16> ports{port};
        for (int i = 1; i < processes; ++i) {
            QTcpServer p;
            p.listen(QHostAddress::LocalHost, 0);
            const quint16 extraPort = p.serverPort();
            p.close();
            auto proc = std::make_unique<QProcess>();
            proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            proc->start(QStringLiteral(SOLVANE_SERVER_BINARY),
                        {QStringLiteral("--port"), QString::number(extraPort), QStringLiteral("--data-dir"),
                         dir.path(), QStringLiteral("--request-log"), QStringLiteral("false"),
                         QStringLiteral("--database"), database});
            proc->waitForStarted();
            for (int k = 0; k < 200; ++k) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, extraPort);
                if (s.waitForConnected(100)) {
                    break;
                }
                QThread::msleep(50);
            }
            ports.append(extraPort);
            extra.push_back(std::move(proc));
        }
        for (quint16 p : ports) {
            latencies(p, paths[0], http.token, 20); // each process opens its connections
        }
        const LoadResult rn = load(ports, paths, http.token, connections, seconds);
        std::printf(
            "load: %d processes, %d connections, %lld requests in %.1f s = %.0f requests/s (%lld errors)\n",
            processes, connections, rn.requests, rn.seconds, double(rn.requests) / rn.seconds, rn.errors);
        std::vector<double> spread;
        for (int k = 0; k < requests; ++k) {
            const std::vector<double> one = latencies(ports[k % ports.size()], paths[0], http.token, 1);
            spread.insert(spread.end(), one.begin(), one.end());
        }
        std::printf("latency page 1 over %d processes  p50 %.2f ms  p99 %.2f ms  (%zu requests)\n", processes,
                    percentile(spread, 50), percentile(spread, 99), spread.size());
        for (auto& proc : extra) {
            proc->terminate();
            proc->waitForFinished(10000);
        }
    }

    // Cold: a new server process on the same database (the file is in the page
    // cache; the process has built nothing yet). Its first search of each kind
    // loads that kind's names.
    server.terminate();
    server.waitForFinished(10000);
    startServer({});
    {
        const QList<QByteArray> coldTerms = searchTerms(playlist, 301, 11);
        std::vector<double> first = timedGets(port, searchPaths(coldTerms.mid(0, 1)), http.token);
        first.resize(3, -1);
        std::printf("latency cold first search (new process): live %.2f ms, movies %.2f ms, series %.2f ms\n",
                    first[0], first[1], first[2]);
        searchRun("search screen after restart", coldTerms.mid(1));
    }
    if (compareFts) {
        // The same kind of terms through the database's trigram index instead
        // (FTS5 on SQLite, pg_trgm on PostgreSQL).
        server.terminate();
        server.waitForFinished(10000);
        startServer({QStringLiteral("--search-index-mb"), QStringLiteral("0")});
        searchRun(database.isEmpty() ? "search screen, FTS5 trigram" : "search screen, pg_trgm",
                  searchTerms(playlist, 100, 13));
    }

    server.terminate();
    server.waitForFinished(10000);
    QMetaObject::invokeMethod(
        &files, [&] { files.moveToThread(app.thread()); }, Qt::BlockingQueuedConnection);
    fileThread.quit();
    fileThread.wait();
    return 0;
}
