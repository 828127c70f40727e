// The playlist parser and the entry classifier, on hand-made quirk files and on
// the real playlists.

#include "ServerTestKit.h"

#include "importers/m3u/M3uClassifier.h"
#include "importers/m3u/M3uParser.h"

#include <QDir>

using namespace solvane::server;
using svtest::dataFile;
using svtest::readFile;

namespace {

struct Parsed {
    QList<M3uEntry> entries;
    M3uStats stats;
};

// Feeds in chunks of `chunk` bytes, so line ends and BOMs may fall on a boundary.
Parsed parse(const QByteArray& text, int chunk = 1 << 20) {
    Parsed out;
    M3uParser p(QUrl(QStringLiteral("http://lists.example/dir/list.m3u")),
                [&](M3uEntry&& e) { out.entries.append(std::move(e)); });
    for (qsizetype i = 0; i < text.size(); i += chunk) {
        p.feed(QByteArrayView(text).sliced(i, qMin<qsizetype>(chunk, text.size() - i)));
    }
    p.finish();
    out.stats = p.stats();
    return out;
}

} // namespace

class TestServerM3u : public QObject {
    Q_OBJECT

private slots:
    void quirks_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("urls");

        QTest::newRow("bom and crlf") << QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,One\r\nhttp://a/1\r\n")
                                      << QStringList{"One"} << QStringList{"http://a/1"};
        QTest::newRow("cr only") << QByteArray(
                                        "#EXTM3U\r#EXTINF:-1,One\rhttp://a/1\r#EXTINF:-1,Two\rhttp://a/2")
                                 << QStringList{"One", "Two"} << QStringList{"http://a/1", "http://a/2"};
        QTest::newRow("slash header, slash url") << QByteArray("/#EXTM3U\n#EXTINF:1,A\n/https://cdn/x.mp4\n")
                                                 << QStringList{"A"} << QStringList{"https://cdn/x.mp4"};
        QTest::newRow("lost hash") << QByteArray("#EXTM3U\nEXTINF:-1,Lost\nhttp://a/lost\n")
                                   << QStringList{"Lost"} << QStringList{"http://a/lost"};
        QTest::newRow("url without extinf")
            << QByteArray("#EXTM3U\nhttp://a/live/stream.m3u8?token=1\n#EXTINF:-1,B\nhttp://a/b\n")
            << QStringList{"stream.m3u8", "B"}
            << QStringList{"http://a/live/stream.m3u8?token=1", "http://a/b"};
        QTest::newRow("entry without url dropped")
            << QByteArray("#EXTM3U\n#EXTINF:-1,No url\n#EXTINF:-1,Has url\nhttp://a/x\n#EXTINF:-1,Last\n")
            << QStringList{"Has url"} << QStringList{"http://a/x"};
        QTest::newRow("comments and decoration")
            << QByteArray("#EXTM3U\n# a comment\n=====morocco=====\n\n#EXTINF:-1,Tv\nhttp://a/tv\n")
            << QStringList{"Tv"} << QStringList{"http://a/tv"};
        QTest::newRow("placeholder address")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Off\nhttp://0.0.0.0/x\n#EXTINF:-1,On\nhttp://a/on\n")
            << QStringList{"On"} << QStringList{"http://a/on"};
        QTest::newRow("relative and ipv6")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Rel\nstream/chunk.m3u8\n#EXTINF:-1,Six\nhttp://"
                          "[2001:db8::1]:8080/s\n")
            << QStringList{"Rel", "Six"}
            << QStringList{"http://lists.example/dir/stream/chunk.m3u8", "http://[2001:db8::1]:8080/s"};
        QTest::newRow("names with commas and quotes")
            << QByteArray(
                   "#EXTM3U\n#EXTINF:-1 tvg-name=\"The Good, the Bad\" group-title=\"A, B\",The Good, the "
                   "Bad and \"Ugly\"\nhttp://a/g\n#EXTINF: -1, name,with comma\nhttp://a/c\n")
            << QStringList{"The Good, the Bad and \"Ugly\"", "name,with comma"}
            << QStringList{"http://a/g", "http://a/c"};
        // Cut short, an address would only fail later as some other address: it is left out.
        QTest::newRow("address too long to keep")
            << "#EXTM3U\n#EXTINF:-1,Long\nhttp://a/x?q=" + QByteArray(20 * 1024, 'q') +
                   "\n#EXTINF:-1,Short\nhttp://a/s\n"
            << QStringList{"Short"} << QStringList{"http://a/s"};
    }

    void quirks() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, urls);
        // Whole, and one byte at a time: the result must not depend on chunking.
        for (int chunk : {1 << 20, 1}) {
            const Parsed p = parse(text, chunk);
            QStringList gotNames, gotUrls;
            for (const M3uEntry& e : p.entries) {
                gotNames << e.name;
                gotUrls << e.url;
            }
            QCOMPARE(gotNames, names);
            QCOMPARE(gotUrls, urls);
        }
    }

    // Every way playlists ask for request headers, and values no header may carry.
    void headerForms_data() {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QStringList>("expected"); // user agent, referrer, origin, cookie
        const QByteArray inf = "#EXTINF:-1,Ch\n";
        const QByteArray url = "http://a/ch.m3u8";
        QTest::newRow("vlc options before the entry")
            << "#EXTVLCOPT:http-user-agent=UA 1\n#EXTVLCOPT:http-referrer=http://r/\n"
               "#EXTVLCOPT:http-origin=http://o\n#EXTVLCOPT:http-cookie=k=v; s=1\n" +
                   inf + url
            << QStringList{"UA 1", "http://r/", "http://o", "k=v; s=1"};
        QTest::newRow("vlc options after it, any case")
            << inf + "#EXTVLCOPT:HTTP-User-Agent=\"UA 2\"\n#EXTVLCOPT:http-referer=http://r2/\n" + url
            << QStringList{"UA 2", "http://r2/", "", ""};
        QTest::newRow("after the address")
            << inf + url + "|User-Agent=UA%203&Referer=http%3A%2F%2Fr3%2F&Origin=http://o3&X-Other=1"
            << QStringList{"UA 3", "http://r3/", "http://o3", ""};
        QTest::newRow("kodi stream headers")
            << inf +
                   "#KODIPROP:inputstream.adaptive.stream_headers=user-agent=UA%204&referer=http://r4/\n"
                   "#KODIPROP:inputstream.adaptive.license_key=https://lic/|User-Agent=Nope\n" +
                   url
            << QStringList{"UA 4", "http://r4/", "", ""};
        QTest::newRow("attributes") << "#EXTINF:-1 user-agent=\"UA 5\" referrer=\"http://r5/\",Ch\n" + url
                                    << QStringList{"UA 5", "http://r5/", "", ""};
        QTest::newRow("attribute spelt referer")
            << "#EXTINF:-1 referer=\"http://r6/\",Ch\n" + url << QStringList{"", "http://r6/", "", ""};
        QTest::newRow("line breaks encoded after the address")
            << inf + url + "|User-Agent=UA%0D%0AX-Injected: 1&Referer=http://ok/"
            << QStringList{"", "http://ok/", "", ""};
        QTest::newRow("control character")
            << "#EXTVLCOPT:http-user-agent=UA\x01x\n" + inf + url << QStringList{"", "", "", ""};
        QTest::newRow("10 KB value") << "#EXTVLCOPT:http-user-agent=" + QByteArray(10 * 1024, 'a') + "\n" +
                                            inf + url
                                     << QStringList{"", "", "", ""};
        QTest::newRow("unknown kodi property")
            << inf + "#KODIPROP:inputstream.adaptive.manifest_type=hls|User-Agent=No\n" + url
            << QStringList{"", "", "", ""};
    }
    void headerForms() {
        QFETCH(QByteArray, playlist);
        QFETCH(QStringList, expected);
        const Parsed p = parse("#EXTM3U\n" + playlist + "\n");
        QCOMPARE(p.entries.size(), 1);
        const M3uEntry& e = p.entries.first();
        QCOMPARE(e.url, QStringLiteral("http://a/ch.m3u8"));
        QCOMPARE((QStringList{e.userAgent, e.referrer, e.origin, e.cookie}), expected);
    }

    void attributesAndHeaders() {
        const Parsed p =
            parse("#EXTM3U x-tvg-url=\"http://epg/1.xml,http://epg/2.xml\"\n"
                  // Attributes run together, a comma inside a quoted value.
                  "#EXTINF:-1 tvg-id=\"a.b\"tvg-logo=\"http://img/x,1.png\"group-title=\"News;Kids\",Joined\n"
                  "#EXTGRP:Ignored because group-title wins\n"
                  "#EXTVLCOPT:http-user-agent=\"Dalvik/2.1.0 (Linux; U; Android 6.0.1;)\"\n"
                  "#EXTVLCOPT:http-referer=http://ref.example/\n"
                  "http://a/joined\n"
                  // Attributes after the comma.
                  "#EXTINF:-1,tvg-id=\"late.id\" group-title=\"Late\",Late Name\n"
                  "#EXTGRP:Unused\n"
                  "http://a/late|User-Agent=Pipe%20UA&Referer=http://pipe.example/\n"
                  "#EXTINF:-1 radio=\"true\",Radio One\n"
                  "#EXTGRP:Radio\n"
                  "http://a/radio.mp3\n");
        QCOMPARE(p.entries.size(), 3);
        const M3uEntry& a = p.entries[0];
        QCOMPARE(a.name, QStringLiteral("Joined"));
        QCOMPARE(a.tvgId, QStringLiteral("a.b"));
        QCOMPARE(a.logo, QStringLiteral("http://img/x,1.png"));
        QCOMPARE(a.group, QStringLiteral("News;Kids"));
        QCOMPARE(a.userAgent, QStringLiteral("Dalvik/2.1.0 (Linux; U; Android 6.0.1;)"));
        QCOMPARE(a.referrer, QStringLiteral("http://ref.example/"));
        const M3uEntry& b = p.entries[1];
        QCOMPARE(b.name, QStringLiteral("Late Name"));
        QCOMPARE(b.tvgId, QStringLiteral("late.id"));
        QCOMPARE(b.group, QStringLiteral("Late"));
        QCOMPARE(b.url, QStringLiteral("http://a/late"));
        QCOMPARE(b.userAgent, QStringLiteral("Pipe UA"));
        QCOMPARE(b.referrer, QStringLiteral("http://pipe.example/"));
        const M3uEntry& c = p.entries[2];
        QVERIFY(c.radio);
        QCOMPARE(c.group, QStringLiteral("Radio"));
        QCOMPARE(classifyEntry(c).kind, EntryKind::Live);
        QCOMPARE(p.stats.guideUrls,
                 (QStringList{QStringLiteral("http://epg/1.xml"), QStringLiteral("http://epg/2.xml")}));

        // Guide addresses under every header name, quoted either way or not, repeats once.
        QCOMPARE(parse("#EXTM3U url-tvg='http://g/a.xml.gz' tvg-shift=\"1\" X-TVG-URL=\"http://g/b.xml, "
                       "http://g/a.xml.gz\" "
                       "tvg-url=http://g/c.xml\n")
                     .stats.guideUrls,
                 (QStringList{QStringLiteral("http://g/a.xml.gz"), QStringLiteral("http://g/b.xml"),
                              QStringLiteral("http://g/c.xml")}));
        const QByteArray fixture =
            readFile(dataFile(QStringLiteral("m3u/parser-fixtures/iptv-playlist-parser_url_tvg.m3u")));
        if (!fixture.isEmpty()) {
            QCOMPARE(parse(fixture).stats.guideUrls,
                     QStringList{QStringLiteral("http://195.154.221.171/epg/guidealbania.xml.gz")});
        }
    }

    void classify_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");

        const int live = int(EntryKind::Live), movie = int(EntryKind::Movie), ep = int(EntryKind::Episode);
        QTest::newRow("live channel") << "BBC One HD"
                                      << "UK"
                                      << "http://h/live/u/p/1.ts" << live << "" << 0 << 0;
        QTest::newRow("xtream movie path") << "Heat (1995)"
                                           << ""
                                           << "http://h/movie/u/p/9.mkv" << movie << "" << 0 << 0;
        QTest::newRow("xtream series path") << "Dark S02E05"
                                            << ""
                                            << "http://h/series/u/p/7.mp4" << ep << "Dark" << 2 << 5;
        QTest::newRow("file extension") << "Concert"
                                        << ""
                                        << "http://h/v/concert.mp4?x=1" << movie << "" << 0 << 0;
        QTest::newRow("vod group") << "Some Film"
                                   << "VOD | Action"
                                   << "http://h/x/55" << movie << "" << 0 << 0;
        QTest::newRow("movie channels stay live") << "Movie Channel"
                                                  << "Movies"
                                                  << "http://h/c/index.m3u8" << live << "" << 0 << 0;
        QTest::newRow("episode by name") << "The Show - S01 E03 - Pilot"
                                         << "Series"
                                         << "http://h/x/3" << ep << "The Show" << 1 << 3;
        QTest::newRow("episode 1x05") << "Show 1x05"
                                      << ""
                                      << "http://h/x/show105.mkv" << ep << "Show" << 1 << 5;
        QTest::newRow("season words") << "Serie Season 2 Episode 10"
                                      << ""
                                      << "http://h/x/10.mp4" << ep << "Serie" << 2 << 10;
        QTest::newRow("no episode in plain numbers") << "Channel 5 HD"
                                                     << ""
                                                     << "http://h/live/5" << live << "" << 0 << 0;
        // The words in any case, and in names that are not ASCII.
        QTest::newRow("season words, capitals") << "SERIE SEASON 3 EPISODE 7"
                                                << ""
                                                << "http://h/x/7.mkv" << ep << "SERIE" << 3 << 7;
        QTest::newRow("staffel, mixed case") << "Die Serie StAfFeL 2 Folge 5"
                                             << ""
                                             << "http://h/x/5.mp4" << ep << "Die Serie" << 2 << 5;
        QTest::newRow("saison, accents") << "Série Saison 1 Épisode 4"
                                         << ""
                                         << "http://h/x/4.mp4" << ep << "Série" << 1 << 4;
        QTest::newRow("temporada, not ascii") << "Новелла Temporada 2 Capítulo 12"
                                              << ""
                                              << "http://h/x/12.mp4" << ep << "Новелла" << 2 << 12;
        QTest::newRow("word without numbers after it") << "Season Pass 24/7"
                                                       << ""
                                                       << "http://h/live/9" << live << "" << 0 << 0;
    }

    void classify() {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, url);
        QFETCH(int, kind);
        M3uEntry e;
        e.name = name;
        e.group = group;
        e.url = url;
        const Classified c = classifyEntry(e);
        QCOMPARE(int(c.kind), kind);
        if (c.kind == EntryKind::Episode) {
            QTEST(c.seriesName, "series");
            QTEST(c.season, "season");
            QTEST(c.episode, "episode");
        }
    }

    // Every real playlist parses to the number of entries it has.
    void realPlaylists_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("movies");
        QTest::newRow("small") << "small_2023_countries_my.m3u" << 54 << 0;
        QTest::newRow("medium") << "medium_2023_countries_us.m3u" << 1833 << 0;
        QTest::newRow("large") << "large_2023_index.m3u" << 10417 << 9;
        QTest::newRow("source") << "source_2023_streams_my.m3u" << 18 << 0;
        QTest::newRow("legacy index") << "legacy_2021_index.m3u" << 6533 << 13;
        QTest::newRow("legacy ae") << "legacy_2021_countries_ae.m3u" << 65 << 0;
        QTest::newRow("playlist of playlists")
            << "legacy_2021_root_index_playlist_of_playlists.m3u" << 148 << 0;
        QTest::newRow("crlf, joined attributes")
            << "crlf_attrs-without-spaces_8301__Arghayadasdev.m3u" << 8301 << 7;
        QTest::newRow("commas and quotes, vod")
            << "names-with-commas-and-quotes_slash-prefixed-urls_vod__Legal-IPTV-cinemania.m3u" << 112 << 105;
        QTest::newRow("commas") << "names-with-commas_879__Legal-IPTV-traffic-ms.m3u" << 879 << 0;
    }

    void realPlaylists() {
        QFETCH(QString, file);
        const QByteArray text = readFile(dataFile(QStringLiteral("m3u/") + file));
        if (text.isEmpty()) {
            QSKIP("shared test data not present");
        }
        const Parsed p = parse(text, 64 * 1024);
        QTEST(int(p.entries.size()), "entries");
        int movies = 0;
        for (const M3uEntry& e : p.entries) {
            QVERIFY2(!e.name.isEmpty(), qPrintable(e.url));
            QVERIFY2(e.url.contains(QLatin1String("://")), qPrintable(e.url));
            movies += classifyEntry(e).kind == EntryKind::Movie;
        }
        QTEST(movies, "movies");
    }
};

QTEST_GUILESS_MAIN(TestServerM3u)
#include "tst_server_m3u.moc"
