// The two readers of a series' detail answer, against a real Xtream get_series_info answer,
// the shape solvane-server sends, and hand-made odd shapes.

#include "features/series_detail/SeriesDetailReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace solvane::series_detail;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error, so a caller that must tell the two apart has to check for itself, as readers() does.
QJsonObject objectOf(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

// A file that cannot be opened gives empty bytes, which objectOf() then turns into an empty
// object. SERIES_DETAIL_TEST_DATA must expand to a string literal, because it is joined to "/" by
// the preprocessor's literal concatenation.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(SERIES_DETAIL_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Absent is written as "-" so that expected texts can tell it from a real 0.
QString opt(const std::optional<int>& n) {
    return n ? QString::number(*n) : QStringLiteral("-");
}

// "Label: id#number/season, ..." per season, seasons joined by " | ".
QString describe(const QList<SeasonVM>& seasons) {
    // A season without episodes would still show up here as its label and a colon, so an expected
    // "" proves that the reader left the season out. An episode without an id starts directly with
    // its '#'.
    QStringList out;
    for (const SeasonVM& s : seasons) {
        QStringList episodes;
        for (const EpisodeVM& e : s.episodes) {
            episodes.append(e.id + u'#' + opt(e.number) + u'/' + opt(e.season));
        }
        out.append(s.label + QStringLiteral(": ") + episodes.join(QStringLiteral(", ")));
    }
    return out.join(QStringLiteral(" | "));
}

// "id#number/season, ..."
QString describe(const QList<Episode>& episodes) {
    // The list is printed in the order the reader returned it, so the expected texts pin the
    // sorting as well as the values.
    QStringList out;
    for (const Episode& e : episodes) {
        out.append(e.id + u'#' + opt(e.number) + u'/' + opt(e.season));
    }
    return out.join(QStringLiteral(", "));
}

// What solvane-server answers for GET /series/<id> of an Xtream profile.
const QByteArray serverAnswer = R"({
  "id": 7, "external_id": "30", "title": "Show", "name": "Show", "year": 2019, "poster": "http:\/\/img/s.jpg",
  "seasons": [{"season_number": 1, "name": "The Beginning", "episode_count": 2},
              {"season_number": 2, "name": "Season 2", "episode_count": 1}],
  "episodes": {"2": [{"id": "303", "external_id": "303", "title": "Return", "season": 2, "episode_num": 1}],
               "1": [{"id": "302", "external_id": "302", "title": "Second", "season": 1, "episode_num": 2},
                     {"id": "301", "external_id": "301", "title": "Pilot", "season": 1, "episode_num": 1,
                      "poster": "http:\/\/img/301.jpg"}]}
})";

} // namespace

// Each test slot that has a partner ending in _data runs once per row of that partner. The reader
// rows compare whole results as one line of text, and titles and images, which that text leaves
// out, have slots of their own.
class SeriesDetailReaderTest : public QObject {
    Q_OBJECT

private slots:
    // The expected integer is kept as text, so that one column can hold both a number and "-" for
    // no value.
    void valueHelpers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<QString>("asInt");
        QTest::newRow("integer") << QByteArray("42") << "42"
                                 << "42";
        // Truncation gives -2, where rounding down would give -3.
        QTest::newRow("fraction truncates toward zero") << QByteArray("-2.9") << "-2.9"
                                                        << "-2";
        // The text form keeps its leading zero, while the integer form is parsed as decimal and
        // loses it.
        QTest::newRow("digits as text") << QByteArray("\"07\"") << "07"
                                        << "7";
        // A JSON number with a fraction is truncated, but a text with a fraction is refused as an
        // integer.
        QTest::newRow("text that is not an integer") << QByteArray("\"2.5\"") << "2.5"
                                                     << "-";
        QTest::newRow("word") << QByteArray("\"two\"") << "two"
                              << "-";
        // Empty text counts as absent for both helpers, not as an empty string or a 0.
        QTest::newRow("empty text") << QByteArray("\"\"") << "-"
                                    << "-";
        QTest::newRow("null") << QByteArray("null") << "-"
                              << "-";
        QTest::newRow("bool") << QByteArray("true") << "true"
                              << "-";
        // The value is above 2147483647, the largest 32-bit int, and must come back as absent
        // instead of wrapping to a negative number.
        QTest::newRow("beyond 32 bits") << QByteArray("2707855417") << "2707855417"
                                        << "-";
        QTest::newRow("huge fraction") << QByteArray("1e300") << "1e+300"
                                       << "-";
    }
    void valueHelpers() {
        QFETCH(QByteArray, value);
        QFETCH(QString, asString);
        QFETCH(QString, asInt);
        // The value is wrapped in a list because a JSON document is built here from an array or
        // object, not from a bare value.
        const QJsonValue v = QJsonDocument::fromJson("[" + value + "]").array().at(0);
        // The full qualification is needed: the local variables fetched above have the same names
        // as the two functions and hide them.
        QCOMPARE(solvane::series_detail::asString(v).value_or("-"), asString);
        QCOMPARE(opt(solvane::series_detail::asInt(v)), asInt);
    }

    // An absent number, season or image is expected as "-", but id and title are plain strings, so
    // for them absent is "".
    void episodeFromJson_data() {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("season");
        QTest::addColumn<QString>("image");
        // The fallback season is 9 in every row.
        QTest::newRow("empty external_id moves on to id 42")
            << QByteArray(R"({"external_id": "", "id": 42})") << "42"
            << ""
            << "-"
            << "9"
            << "-";
        QTest::newRow("external_id wins") << QByteArray(R"({"external_id": "e1", "id": 42})") << "e1"
                                          << ""
                                          << "-"
                                          << "9"
                                          << "-";
        // An episode without any reference is still returned, with an empty id; it is not rejected
        // at this level.
        QTest::newRow("no reference") << QByteArray(R"({"title": "Lost"})") << ""
                                      << "Lost"
                                      << "-"
                                      << "9"
                                      << "-";
        // The null under episode_num is passed over, then "3" under episode is taken, so the 4
        // under number is never reached.
        QTest::newRow("number keys in order, null skipped")
            << QByteArray(R"({"id": 1, "episode_num": null, "episode": "3", "number": 4})") << "1"
            << ""
            << "3"
            << "9"
            << "-";
        QTest::newRow("episode_number as fraction")
            << QByteArray(R"({"id": 1, "episode_number": 5.5})") << "1"
            << ""
            << "5"
            << "9"
            << "-";
        // "5b" gives no number at all; the leading 5 is not salvaged.
        QTest::newRow("number that does not parse") << QByteArray(R"({"id": 1, "episode_num": "5b"})") << "1"
                                                    << ""
                                                    << "-"
                                                    << "9"
                                                    << "-";
        // The null season is skipped and season_number gives 2, which beats the fallback of 9
        // passed by the test.
        QTest::newRow("own season wins over the key")
            << QByteArray(R"({"id": 1, "season": null, "season_number": "2"})") << "1"
            << ""
            << "-"
            << "2"
            << "-";
        // A season that is present but cannot be read is treated like a missing one, so the result
        // is 9 and not absent.
        QTest::newRow("unparsable season falls back") << QByteArray(R"({"id": 1, "season": "x"})") << "1"
                                                      << ""
                                                      << "-"
                                                      << "9"
                                                      << "-";
        // Empty text is skipped here, and cover is tried before still.
        QTest::newRow("empty poster moves on to cover")
            << QByteArray(R"({"id": 1, "poster": "", "cover": "c.jpg", "still": "s.jpg"})") << "1"
            << ""
            << "-"
            << "9"
            << "c.jpg";
        QTest::newRow("image from info")
            << QByteArray(R"({"id": 1, "info": {"movie_image": null, "cover_big": "b.jpg"}})") << "1"
            << ""
            << "-"
            << "9"
            << "b.jpg";
        // This differs from the empty poster above: an empty movie_image is not skipped. It
        // settles the search and is then reported as no image, so b.jpg is not used.
        QTest::newRow("empty movie_image ends the search")
            << QByteArray(R"({"id": 1, "info": {"movie_image": "", "cover_big": "b.jpg"}})") << "1"
            << ""
            << "-"
            << "9"
            << "-";
        // A list has no keys to look up, so it must act like a missing info object.
        QTest::newRow("info as a list") << QByteArray(R"({"id": 1, "info": []})") << "1"
                                        << ""
                                        << "-"
                                        << "9"
                                        << "-";
        QTest::newRow("empty title moves on to name")
            << QByteArray(R"({"id": 1, "title": "", "name": "Named"})") << "1"
            << "Named"
            << "-"
            << "9"
            << "-";
        QTest::newRow("numeric title") << QByteArray(R"({"id": 1, "title": 1984})") << "1"
                                       << "1984"
                                       << "-"
                                       << "9"
                                       << "-";
    }
    // The 9 is the season handed in by the caller, used when the object's own season keys yield
    // nothing.
    void episodeFromJson() {
        QFETCH(QByteArray, object);
        const EpisodeVM e = solvane::series_detail::episodeFromJson(objectOf(object), 9);
        QTEST(e.id, "id");
        QTEST(e.title, "title");
        QTEST(opt(e.number), "number");
        QTEST(opt(e.season), "season");
        QTEST(e.image.value_or("-"), "image");
    }

    // Both readers over the same answers: the detail page's seasons and the sheet's list.
    void readers_data() {
        // Both expected results stand side by side in a row, because the two readers differ on
        // purpose in several cases and a change to one must not silently alter the other.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("sheet");

        QTest::newRow("real Xtream get_series_info")
            << fixture("xtream_get_series_info.json") << "Season 1: 935666#1/1, 935727#2/1"
            << "935666#1/1, 935727#2/1";
        // Episode 302 comes before 301 in the input, yet both results start with 301. The page
        // takes "The Beginning" from the seasons list.
        QTest::newRow("solvane-server answer")
            << serverAnswer << "The Beginning: 301#1/1, 302#2/1 | Season 2: 303#1/2"
            << "301#1/1, 302#2/1, 303#1/2";
        // Numbers given as text are compared as numbers, and without a seasons list the labels are
        // built as "Season 1" and "Season 2".
        QTest::newRow("episodes keyed by season as text, sorted by number")
            << QByteArray(
                   R"({"episodes": {"2": [{"id": "b2", "episode_num": "2"}, {"id": "b1", "episode_num": "1"}],
                                           "1": [{"id": "a3", "episode_num": 3}, {"id": "a1", "episode_num": 1}]}})")
            << "Season 1: a1#1/1, a3#3/1 | Season 2: b1#1/2, b2#2/2"
            << "a1#1/1, a3#3/1, b1#1/2, b2#2/2";
        // Season 1 is only the group on the page. The episode's own season stays absent, hence
        // "/-" under a "Season 1" label.
        QTest::newRow("flat list without seasons: season 1, played with none")
            << QByteArray(R"({"episodes": [{"id": "x2", "episode": 2}, {"id": "x1", "episode": 1}]})")
            << "Season 1: x1#1/-, x2#2/-"
            << "x1#1/-, x2#2/-";
        // The page merges both places: e1 is kept once and e2 is added from the seasons list.
        // Specials has no episodes and is left out. The sheet reads only the episodes key, so e2
        // is missing there.
        QTest::newRow("seasons list names its season; the episode under both keys appears once")
            << QByteArray(R"({"episodes": {"1": [{"id": "e1", "episode_num": 1}]},
                              "seasons": [{"season_number": 1, "name": "Pilot Season",
                                           "episodes": [{"id": "e1", "episode_num": 1}, {"id": "e2", "episode_num": 2}]},
                                          {"season_number": 0, "name": "Specials"}]})")
            << "Pilot Season: e1#1/1, e2#2/1"
            << "e1#1/1";
        // The label goes from "Old" to "New", and the null and empty names after it change
        // nothing. The entries also show that season, number and season_number are all accepted as
        // the season's number.
        QTest::newRow("later label replaces; a season without a name keeps it")
            << QByteArray(R"({"episodes": [{"id": "e", "season": 3, "episode_num": 1}],
                              "seasons": [{"season": "3", "title": "Old"}, {"number": 3, "name": "New"},
                                          {"season_number": 3, "name": null}, {"season_number": 3, "name": ""}]})")
            << "New: e#1/3"
            << "e#1/3";
        // The name "Unnumbered" is not used, since there is no number to attach it to. The sheet
        // does not look inside seasons and stays empty.
        QTest::newRow("season entry without a number lists its episodes under season 1")
            << QByteArray(
                   R"({"seasons": [{"name": "Unnumbered", "episodes": [{"id": "u", "episode_num": 1}]}]})")
            << "Season 1: u#1/-"
            << "";
        QTest::newRow("own season wins on the page, the key on the sheet")
            << QByteArray(R"({"episodes": {"1": [{"id": "m", "season": 2, "episode_num": 1}]}})")
            << "Season 2: m#1/2"
            << "m#1/1";
        // The page skips the empty external_id and goes on to 42. The sheet stops at the first
        // value that is not null, gets an empty id and drops the episode.
        QTest::newRow("empty external_id and id 42: played as 42, dropped from the sheet")
            << QByteArray(R"({"episodes": [{"external_id": "", "id": 42, "episode_num": 1},
                                           {"id": "ok", "episode_num": 2}]})")
            << "Season 1: 42#1/-, ok#2/-"
            << "ok#2/-";
        // Only the sheet knows episode_id; the page finds no reference and keeps the episode with
        // an empty id.
        QTest::newRow("sheet ids: first key that is not null, episode_id included")
            << QByteArray(R"({"episodes": [{"external_id": null, "episode_id": 77, "episode_num": 1}]})")
            << "Season 1: #1/-"
            << "77#1/-";
        // An absent number sorts after 1 and 2 on the page but before them on the sheet.
        QTest::newRow("number that does not parse: last on the page, first on the sheet")
            << QByteArray(
                   R"({"episodes": {"1": [{"id": "n2", "episode_num": "2"}, {"id": "nx", "episode_num": "two"},
                                                 {"id": "n1", "episode_num": 1}]}})")
            << "Season 1: n1#1/1, n2#2/1, nx#-/1"
            << "nx#-/1, n1#1/1, n2#2/1";
        // season_num and num are read by the sheet only. On the page s1 therefore has neither
        // value, falls into season 1 and sorts after s0, whose number is 5.
        QTest::newRow("sheet puts a missing season first")
            << QByteArray(
                   R"({"episodes": [{"id": "s2", "season": 2, "episode_num": 1}, {"id": "s0", "episode_num": 5},
                                           {"id": "s1", "season_num": 1, "num": 1}]})")
            << "Season 1: s0#5/-, s1#-/- | Season 2: s2#1/2"
            << "s0#5/-, s1#1/1, s2#1/2";
        // Five entries become three on the page: the two A with number 1 merge, B differs by
        // title, and the two A without a number merge. The sheet drops all five for want of an id.
        QTest::newRow("episodes without reference: duplicates by season, number and title")
            << QByteArray(R"({"episodes": [{"title": "A", "episode_num": 1}, {"title": "A", "episode_num": 1},
                                           {"title": "B", "episode_num": 1}, {"title": "A"}, {"title": "A"}]})")
            << "Season 1: #1/-, #1/-, #-/-"
            << "";
        QTest::newRow("sheet keeps duplicates")
            << QByteArray(
                   R"({"episodes": {"1": [{"id": "d", "episode_num": 1}, {"id": "d", "episode_num": 1}]}})")
            << "Season 1: d#1/1"
            << "d#1/1, d#1/1";
        QTest::newRow("one season, one episode")
            << QByteArray(R"({"episodes": {"1": [{"id": "only", "episode_num": 1}]}})")
            << "Season 1: only#1/1"
            << "only#1/1";
        // "extras" gives no season, so the page groups the episode under season 1 while both
        // readers leave its own season absent.
        QTest::newRow("season key that is not a number")
            << QByteArray(R"({"episodes": {"extras": [{"id": "z", "episode_num": 1}]}})") << "Season 1: z#1/-"
            << "z#1/-";
        // The inner lists are elements that are not objects, so they are skipped and the episodes
        // inside them are not searched for.
        QTest::newRow("episodes as a list of lists (a panel variant) add nothing")
            << QByteArray(R"({"episodes": [[{"id": "301"}], [{"id": "302"}]]})") << ""
            << "";
        // Season "1" is skipped whole because its value is an object. In season "2" only the last
        // element is an object, and it keeps the season from its key.
        QTest::newRow("season whose value is not a list, elements that are not objects")
            << QByteArray(R"({"episodes": {"1": {"id": "x"}, "2": [1, "two", null, [], {"id": "ok"}]},
                              "seasons": [3, "s", null, {"season_number": 1, "episodes": {"id": "y"}}]})")
            << "Season 2: ok#-/2"
            << "ok#-/2";
        // A season that has a name but no episodes does not appear on the page.
        QTest::newRow("no episodes anywhere")
            << QByteArray(R"({"seasons": [{"season_number": 1, "name": "Empty"}], "episodes": {}})") << ""
            << "";
        QTest::newRow("episodes and seasons of other types")
            << QByteArray(R"({"episodes": "none", "seasons": {"1": []}})") << ""
            << "";
        QTest::newRow("empty answer") << QByteArray("{}") << ""
                                      << "";
    }
    void readers() {
        QFETCH(QByteArray, answer);
        const QJsonObject d = objectOf(answer);
        // Without this check a typo in a row's JSON, or a fixture that could not be read, would
        // give an empty object and pass wherever the expected text is "". Only the literal "{}"
        // may be empty.
        QVERIFY2(!d.isEmpty() || answer == "{}", "the answer must be a JSON object");
        QTEST(describe(parseDetail(d)), "detail");
        QTEST(describe(parseEpisodes(d)), "sheet");
    }

    // Covers the sheet's title and image rules, which describe() does not print. Entry b has an
    // empty title and a null poster, and entry c has two images to choose between.
    void sheetTitlesAndImages() {
        const QList<Episode> list = parseEpisodes(objectOf(R"({"episodes": [
            {"id": "a", "episode_num": 1},
            {"id": "b", "episode_num": 2, "title": "", "name": "Named", "poster": null, "still": "still.jpg"},
            {"id": "c", "episode_num": 3, "name": "By name", "movie_image": "m.jpg", "cover": "c.jpg"}]})"));
        // QCOMPARE leaves the test when it fails, so the size is checked before the list is
        // indexed.
        QCOMPARE(list.size(), 3);
        // With neither title nor name the sheet falls back to a fixed word.
        QCOMPARE(list[0].title, QString("Episode"));
        QCOMPARE(list[0].image, std::nullopt);
        QCOMPARE(list[1].title, QString("")); // the first value that is not null, even empty
        QCOMPARE(list[1].image, std::optional<QString>("still.jpg"));
        QCOMPARE(list[2].title, QString("By name"));
        // movie_image is taken before cover.
        QCOMPARE(list[2].image, std::optional<QString>("m.jpg"));
    }

    void realAnswerKeepsTitlesAndStills() {
        const QList<SeasonVM> seasons = parseDetail(objectOf(fixture("xtream_get_series_info.json")));
        // Guards the indexing below: a missing fixture gives no seasons and must fail here, not
        // crash.
        QCOMPARE(seasons.size(), 1);
        const EpisodeVM& first = seasons[0].episodes[0];
        QCOMPARE(first.title, QString("Small Town Stories - S01E01 - Monday, February 24, 2025"));
        QCOMPARE(first.image,
                 std::optional<QString>("https://example-iptv.com/images/small-town-s01e01.jpg"));
    }

    void subtitles_data() {
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("subtitle");
        // -1: absent
        QTest::newRow("both") << 2 << 5 << "S2 · E5";
        QTest::newRow("number only") << -1 << 5 << "Episode 5";
        QTest::newRow("season only") << 2 << -1 << "Season 2";
        QTest::newRow("neither") << -1 << -1 << "";
    }
    void subtitles() {
        QFETCH(int, season);
        QFETCH(int, number);
        Episode e;
        e.id = "x";
        // Leaving the member unset is what makes it absent. The test is >= 0, so a row with 0
        // would count as a real value.
        if (season >= 0) {
            e.season = season;
        }
        if (number >= 0) {
            e.number = number;
        }
        QTEST(episodeSubtitle(e), "subtitle");
    }
};

// This main creates no GUI application, so the test runs without a display. The .moc include after
// it is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(SeriesDetailReaderTest)
#include "tst_series_detail_reader.moc"
