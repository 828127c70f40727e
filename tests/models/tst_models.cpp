#include "lib/core/models/CatalogModels.h"
#include "lib/core/models/GuideModels.h"
#include "lib/core/models/IptvProfileModel.h"
#include "lib/core/models/Json.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/core/models/StreamSource.h"

#include <QJsonDocument>
#include <QTest>

using namespace solvane;

namespace {
QJsonObject obj(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
// The value of "v" in a one-member object; a missing member when the text is "{}".
QJsonValue member(const char* text) {
    return obj(text).value(QStringLiteral("v"));
}
} // namespace

using OptInt = std::optional<qint64>;
using OptDouble = std::optional<double>;
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptDouble)
Q_DECLARE_METATYPE(OptText)

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void textRules_data();
    void textRules();
    void flexibleInt_data();
    void flexibleInt();
    void flexibleDouble_data();
    void flexibleDouble();
    void referencesOfRecords();
    void categoryIdFallback_data();
    void categoryIdFallback();
    void continueWatching();
    void continueWatchingRejectsNonIntegerSeconds_data();
    void continueWatchingRejectsNonIntegerSeconds();
    void profileDefaults();
    void profileFields_data();
    void profileFields();
    void profileRejectsNonIntegerCounts_data();
    void profileRejectsNonIntegerCounts();
    void isoDates_data();
    void isoDates();
    void orderedWriter();
    void itemTypeNames_data();
    void itemTypeNames();
    void playerArgsTravelWhole();
    void playerArgsFromLooseMaps_data();
    void playerArgsFromLooseMaps();
    void nowNextRollsOver_data();
    void nowNextRollsOver();
    void streamHeadersKeptOnlyWhenSafe_data();
    void streamHeadersKeptOnlyWhenSafe();
};

void TestModels::textRules_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("orEmpty");
    QTest::addColumn<OptText>("optional");
    QTest::newRow("text") << R"({"v":"abc"})"
                          << "abc"
                          << "abc" << OptText("abc");
    QTest::newRow("integer") << R"({"v":42})"
                             << "42"
                             << "42" << OptText("42");
    QTest::newRow("fraction") << R"({"v":2.5})"
                              << "2.5"
                              << "2.5" << OptText("2.5");
    QTest::newRow("bool") << R"({"v":true})"
                          << "true"
                          << "true" << OptText("true");
    QTest::newRow("null") << R"({"v":null})"
                          << "null"
                          << "" << OptText();
    QTest::newRow("missing") << "{}"
                             << "null"
                             << "" << OptText();
    QTest::newRow("empty text") << R"({"v":""})"
                                << ""
                                << "" << OptText("");
}

void TestModels::textRules() {
    QFETCH(QString, json);
    const QJsonValue v = member(json.toUtf8().constData());
    QTEST(json::text(v), "text");
    QTEST(json::textOrEmpty(v), "orEmpty");
    QTEST(json::optionalText(v), "optional");
}

void TestModels::flexibleInt_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<OptInt>("expected");
    QTest::newRow("integer") << R"({"v":2019})" << OptInt(2019);
    QTest::newRow("text integer") << R"({"v":"2019"})" << OptInt(2019);
    QTest::newRow("negative text") << R"({"v":"-3"})" << OptInt(-3);
    QTest::newRow("fraction") << R"({"v":2019.5})" << OptInt();
    QTest::newRow("text fraction") << R"({"v":"2019.5"})" << OptInt();
    QTest::newRow("word") << R"({"v":"soon"})" << OptInt();
    QTest::newRow("empty text") << R"({"v":""})" << OptInt();
    QTest::newRow("null") << R"({"v":null})" << OptInt();
    QTest::newRow("missing") << "{}" << OptInt();
    QTest::newRow("bool") << R"({"v":true})" << OptInt();
}

void TestModels::flexibleInt() {
    QFETCH(QString, json);
    QTEST(json::flexibleInt(member(json.toUtf8().constData())), "expected");
}

void TestModels::flexibleDouble_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<OptDouble>("expected");
    QTest::newRow("fraction") << R"({"v":7.5})" << OptDouble(7.5);
    QTest::newRow("integer") << R"({"v":8})" << OptDouble(8.0);
    QTest::newRow("text decimal") << R"({"v":"6.25"})" << OptDouble(6.25);
    QTest::newRow("empty text") << R"({"v":""})" << OptDouble();
    QTest::newRow("word") << R"({"v":"good"})" << OptDouble();
    QTest::newRow("null") << R"({"v":null})" << OptDouble();
    QTest::newRow("missing") << "{}" << OptDouble();
}

void TestModels::flexibleDouble() {
    QFETCH(QString, json);
    QTEST(json::flexibleDouble(member(json.toUtf8().constData())), "expected");
}

void TestModels::referencesOfRecords() {
    // Without external_id, channels and movies get the text "null", series the empty text.
    QCOMPARE(ChannelModel::fromJson(obj(R"({"name":"A"})")).externalId, QStringLiteral("null"));
    QCOMPARE(MovieModel::fromJson(obj(R"({"title":"M"})")).externalId, QStringLiteral("null"));
    QCOMPARE(SeriesModel::fromJson(obj(R"({"title":"S"})")).externalId, QString());

    const ChannelModel ch = ChannelModel::fromJson(
        obj(R"({"external_id":101,"name":null,"logo":"http://l/1.png","category_id":3})"));
    QCOMPARE(ch.externalId, QStringLiteral("101"));
    QCOMPARE(ch.name, QString());
    QCOMPARE(ch.logo, OptText("http://l/1.png"));
    QCOMPARE(ch.catchupDays, 0);
    QCOMPARE(ChannelModel::fromJson(obj(R"({"external_id":1,"catchup_days":"3"})")).catchupDays, 3);
    QCOMPARE(ChannelModel::fromJson(obj(R"({"external_id":1,"catchup_days":-2})")).catchupDays, 0);

    const MovieModel m = MovieModel::fromJson(
        obj(R"({"external_id":"m9","title":"T","year":"2019","rating":"7.1","poster":null})"));
    QCOMPARE(m.year, OptInt(2019));
    QCOMPARE(m.rating, OptDouble(7.1));
    QCOMPARE(m.poster, OptText());

    const SeriesModel s =
        SeriesModel::fromJson(obj(R"({"id":"44","external_id":"s1","title":"X","year":2001.5})"));
    QCOMPARE(s.id, OptInt(44));
    QCOMPARE(s.year, OptInt());
}

void TestModels::categoryIdFallback_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("ref");
    QTest::newRow("external id wins") << R"({"external_id":"7","id":12})"
                                      << "7";
    QTest::newRow("only id") << R"({"id":12})"
                             << "12";
    QTest::newRow("null external id") << R"({"external_id":null,"id":12})"
                                      << "12";
    QTest::newRow("neither") << R"({"name":"x"})"
                             << "null";
}

void TestModels::categoryIdFallback() {
    QFETCH(QString, json);
    QTEST(CategoryModel::fromJson(obj(json.toUtf8().constData())).externalId, "ref");
}

void TestModels::continueWatching() {
    const ContinueWatchingModel bare = ContinueWatchingModel::fromJson(obj(R"({"item_ref":"m1"})"));
    QCOMPARE(bare.itemType, QStringLiteral("movie"));
    QCOMPARE(bare.progressPercent, 0.0);
    QCOMPARE(bare.positionSeconds, 0);

    const ContinueWatchingModel full = ContinueWatchingModel::fromJson(obj(
        R"({"item_type":"episode","item_ref":55,"title":"E","position_seconds":120,"duration_seconds":null,"progress_percent":"40"})"));
    QCOMPARE(full.itemType, QStringLiteral("episode"));
    QCOMPARE(full.itemRef, QStringLiteral("55"));
    QCOMPARE(full.position(), std::chrono::seconds(120));
    QCOMPARE(full.durationSeconds, 0);
    QCOMPARE(full.progressPercent, 0.0); // only a number counts
}

void TestModels::continueWatchingRejectsNonIntegerSeconds_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("text position") << R"({"position_seconds":"12"})";
    QTest::newRow("fractional duration") << R"({"duration_seconds":12.5})";
}

void TestModels::continueWatchingRejectsNonIntegerSeconds() {
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(FormatError, ContinueWatchingModel::fromJson(obj(json.toUtf8().constData())));
}

void TestModels::profileDefaults() {
    const IptvProfileModel p = IptvProfileModel::fromJson(obj(R"({"uuid":"u-1"})"));
    QCOMPARE(p.uuid, QStringLiteral("u-1"));
    QCOMPARE(p.name, QStringLiteral("Profile"));
    QCOMPARE(p.type, QStringLiteral("xtream"));
    QCOMPARE(p.status, QStringLiteral("active"));
    QVERIFY(!p.isDefault);
    QVERIFY(!p.lastSyncAt);
    QCOMPARE(p.channelCount + p.movieCount + p.seriesCount, 0);
}

void TestModels::profileFields_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<qint64>("channels");
    QTest::addColumn<qint64>("movies");
    QTest::addColumn<QString>("name");
    QTest::newRow("is_default 1 is not default")
        << R"({"uuid":"u","is_default":1})" << false << 0ll << 0ll << "Profile";
    QTest::newRow("is_default text") << R"({"uuid":"u","is_default":"true"})" << false << 0ll << 0ll
                                     << "Profile";
    QTest::newRow("is_default true") << R"({"uuid":"u","is_default":true})" << true << 0ll << 0ll
                                     << "Profile";
    QTest::newRow("counts array") << R"({"uuid":"u","counts":[1,2]})" << false << 0ll << 0ll << "Profile";
    QTest::newRow("null count") << R"({"uuid":"u","counts":{"channels":null,"movies":12}})" << false << 0ll
                                << 12ll << "Profile";
    QTest::newRow("numeric name") << R"({"uuid":"u","name":5})" << false << 0ll << 0ll << "5";
}

void TestModels::profileFields() {
    QFETCH(QString, json);
    const IptvProfileModel p = IptvProfileModel::fromJson(obj(json.toUtf8().constData()));
    QTEST(p.isDefault, "isDefault");
    QTEST(p.channelCount, "channels");
    QTEST(p.movieCount, "movies");
    QTEST(p.name, "name");
}

void TestModels::profileRejectsNonIntegerCounts_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("fraction") << R"({"uuid":"u","counts":{"movies":12.5}})";
    QTest::newRow("text") << R"({"uuid":"u","counts":{"series":"3"}})";
}

void TestModels::profileRejectsNonIntegerCounts() {
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(FormatError, IptvProfileModel::fromJson(obj(json.toUtf8().constData())));
}

void TestModels::isoDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date
    const QDateTime utc(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC);
    QTest::newRow("zulu") << "2024-03-01T10:20:30Z" << utc;
    QTest::newRow("offset") << "2024-03-01T12:20:30+02:00" << utc;
    QTest::newRow("fraction") << "2024-03-01T10:20:30.000000Z" << utc;
    QTest::newRow("local") << "2024-03-01T10:20:30"
                           << QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::LocalTime);
    QTest::newRow("no date") << "yesterday" << QDateTime();
    QTest::newRow("bad month") << "2024-13-01T00:00:00Z" << QDateTime();
}

void TestModels::isoDates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const IptvProfileModel p = IptvProfileModel::fromJson(
        QJsonObject{{QStringLiteral("uuid"), QStringLiteral("u")}, {QStringLiteral("last_sync_at"), text}});
    QCOMPARE(p.lastSyncAt.has_value(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(p.lastSyncAt->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }
}

void TestModels::orderedWriter() {
    const QByteArray nested = "{\"k\":[1]}";
    const QString quoted = QStringLiteral("say \"hi\"\n") + QChar(1);
    JsonObjectWriter w;
    w.add(u"z", QJsonValue(1));
    w.add(u"a", std::optional<QString>());
    w.addIfGiven(u"skip", std::nullopt);
    w.add(u"q", QJsonValue(quoted));
    w.addRaw(u"o", nested);
    const QByteArray expected = "{\"z\":1,\"a\":null,\"q\":\"say \\\"hi\\\"\\n\\u0001\",\"o\":{\"k\":[1]}}";
    QCOMPARE(w.toJson(), expected);
    QVERIFY(QJsonDocument::fromJson(w.toJson()).isObject());
}

// The words are what the service and the local database store: they never change.
void TestModels::itemTypeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type"); // -1: no type
    QTest::newRow("channel") << "channel" << int(ItemType::Channel);
    QTest::newRow("movie") << "movie" << int(ItemType::Movie);
    QTest::newRow("episode") << "episode" << int(ItemType::Episode);
    QTest::newRow("series") << "series" << int(ItemType::Series);
    QTest::newRow("another case") << "Movie" << -1;
    QTest::newRow("a word of another screen") << "live" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestModels::itemTypeNames() {
    QFETCH(QString, name);
    QFETCH(int, type);
    const std::optional<ItemType> parsed = itemTypeFromName(name);
    QCOMPARE(parsed ? int(*parsed) : -1, type);
    if (parsed) {
        QCOMPARE(itemTypeName(*parsed), name);
    }
}

void TestModels::playerArgsTravelWhole() {
    PlayerArgs episode;
    episode.title = QStringLiteral("Show • Pilot");
    episode.profileUuid = QStringLiteral("p-1");
    episode.itemType = ItemType::Episode;
    episode.itemRef = QStringLiteral("301");
    episode.poster = QStringLiteral("http://img/301.jpg");
    episode.startAt = std::chrono::seconds(95);
    episode.seriesRef = QStringLiteral("30");
    episode.season = 1;
    episode.episode = 0; // a number that is zero is still a number
    QVERIFY(PlayerArgs::fromVariantMap(episode.toVariantMap()) == episode);

    PlayerArgs channel;
    channel.title = QStringLiteral("Two");
    channel.profileUuid = QStringLiteral("p-1");
    channel.itemRef = QStringLiteral("c1");
    channel.channels = {{"c0", "One", "http://img/c0.png"}, {"c1", "Two", QString()}};
    channel.channelIndex = 1;
    const QVariantMap map = channel.toVariantMap();
    QVERIFY(PlayerArgs::fromVariantMap(map) == channel);
    // The route holds plain values, and the type by the word the service knows.
    QCOMPARE(map.value("itemType").toString(), QString("channel"));
    QCOMPARE(map.value("channels").toList().at(1).toMap().keys(), QStringList({"name", "ref"}));

    PlayerArgs local;
    local.title = QStringLiteral("clip.mkv");
    local.streamUrl = QStringLiteral("/home/me/clip.mkv");
    local.itemType = ItemType::Movie;
    QCOMPARE(local.toVariantMap().keys(), QStringList({"itemType", "startAt", "streamUrl", "title"}));
    QVERIFY(PlayerArgs::fromVariantMap(local.toVariantMap()) == local);
}

void TestModels::playerArgsFromLooseMaps_data() {
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<bool>("resolves");
    QTest::newRow("nothing: a channel from the service")
        << QVariantMap{} << int(ItemType::Channel) << -1 << true;
    QTest::newRow("an unknown type") << QVariantMap{{"itemType", "radio"}} << int(ItemType::Channel) << -1
                                     << true;
    QTest::newRow("an empty address")
        << QVariantMap{{"streamUrl", ""}, {"itemType", "movie"}} << int(ItemType::Movie) << -1 << true;
    QTest::newRow("an index that is no number")
        << QVariantMap{{"channelIndex", "x"}, {"streamUrl", "http://a/b.ts"}} << int(ItemType::Channel) << -1
        << false;
}

void TestModels::playerArgsFromLooseMaps() {
    QFETCH(QVariantMap, map);
    const PlayerArgs args = PlayerArgs::fromVariantMap(map);
    QTEST(int(args.itemType), "type");
    QTEST(args.channelIndex, "channelIndex");
    QTEST(args.needsStreamResolution(), "resolves");
    QVERIFY(!args.season && !args.episode && !args.itemRef);
    QCOMPARE(args.startAt.count(), 0);
}

namespace {
QDateTime at(int hour, int minute) {
    return QDateTime(QDate(2027, 1, 3), QTime(hour, minute), Qt::UTC);
}
ProgrammeModel show(const char* title, int fromHour, int fromMinute, int toHour, int toMinute) {
    return ProgrammeModel{QString::fromLatin1(title), QString(), at(fromHour, fromMinute),
                          at(toHour, toMinute)};
}
} // namespace

// What shows as the clock moves, and when it changes again by itself.
void TestModels::nowNextRollsOver_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("gap"); // the next programme starts 10 minutes after the first ends
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("shown"); // "now|next"
    QTest::addColumn<QDateTime>("due");
    QTest::newRow("during the first") << at(20, 10) << false << false << "News|Weather" << at(21, 0);
    QTest::newRow("as it ends") << at(21, 0) << false << true << "Weather|" << at(21, 30);
    QTest::newRow("in the gap") << at(21, 5) << true << true << "|Weather" << at(21, 10);
    QTest::newRow("after the gap") << at(21, 15) << true << true << "Weather|" << at(21, 40);
    QTest::newRow("both over") << at(22, 0) << false << true << "|" << QDateTime();
}

void TestModels::nowNextRollsOver() {
    QFETCH(QDateTime, time);
    QFETCH(bool, gap);
    NowNextModel entry{QStringLiteral("c1"), show("News", 20, 0, 21, 0),
                       gap ? show("Weather", 21, 10, 21, 40) : show("Weather", 21, 0, 21, 30)};
    QTEST(entry.rollOverAt(time), "moved");
    QTEST(QStringLiteral("%1|%2").arg(entry.now ? entry.now->title : QString(),
                                      entry.next ? entry.next->title : QString()),
          "shown");
    QTEST(entry.nextChangeAt().value_or(QDateTime()), "due");
    QVERIFY(!entry.rollOverAt(time)); // a second look at the same time moves nothing
}

void TestModels::streamHeadersKeptOnlyWhenSafe_data() {
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("kept"); // name=value, ';' between
    QTest::newRow("plain") << QByteArray(R"({"User-Agent":" Box/1.0 ","Referer":"http://r/"})")
                           << "Referer=http://r/;User-Agent=Box/1.0";
    QTest::newRow("line breaks") << QByteArray(R"({"User-Agent":"a\r\nX-Evil: 1","Referer":"http://r/\n"})")
                                 << "";
    QTest::newRow("other control characters")
        << QByteArray(R"({"Cookie":"a\u0000b","Origin":"x\u007f"})") << "";
    QTest::newRow("name that is no token") << QByteArray(R"({"X Evil":"1","X:Y":"2","":"3"})") << "";
    QTest::newRow("not text") << QByteArray(R"({"User-Agent":5,"Referer":["x"]})") << "";
    QTest::newRow("not an object") << QByteArray(R"("User-Agent: x")") << "";
    QTest::newRow("10 KB value") << "{\"User-Agent\":\"" + QByteArray(10 * 1024, 'a') + "\"}"
                                 << "";
}

void TestModels::streamHeadersKeptOnlyWhenSafe() {
    QFETCH(QByteArray, headers);
    const QJsonObject answer =
        QJsonDocument::fromJson(R"({"url":"http://a/b","headers":)" + headers + "}").object();
    QVERIFY(!answer.isEmpty());
    const StreamSource source = StreamSource::fromJson(answer);
    QCOMPARE(source.url, QStringLiteral("http://a/b"));
    QStringList kept;
    for (const StreamHeader& h : source.headers) {
        kept << h.name + "=" + h.value;
    }
    QTEST(kept.join(';'), "kept");
}

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
