#pragma once

#include "fetch/Fetcher.h"
#include "importers/CatalogueWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace solvane::server {

struct XtreamSource {
    QString server; // scheme://host[:port][/path], without a trailing slash
    QString username;
    QString password;
};

// "http://host:8080/player_api.php?..." or "host:8080/" -> "http://host:8080".
QString normalizeXtreamServer(const QString& input);

struct XtreamCatalogue {
    QJsonArray liveCategories, vodCategories, seriesCategories;
    QJsonArray live, vod, series;
    QString liveExtension = QStringLiteral("ts");
    QString panelTimeZone; // the login answer's server_info.timezone
};

// The same six lists as the panel sent them, on disk: each is read back one
// entry at a time, so no list is ever held (or parsed) whole.
struct XtreamCatalogueFiles {
    std::unique_ptr<QTemporaryFile> liveCategories, vodCategories, seriesCategories;
    std::unique_ptr<QTemporaryFile> live, vod, series;
    QString liveExtension = QStringLiteral("ts");
    QString panelTimeZone;
};

struct XtreamImportStats {
    int live = 0;
    int movies = 0;
    int series = 0;
    int skipped = 0; // entries without an id
};

// Talks to an Xtream Codes panel's player_api.php. Every answer is read
// tolerantly: numbers as text, "" for 0, null names, [] where an object belongs.
class XtreamClient {
public:
    XtreamClient(Fetcher& fetcher, XtreamSource source) : m_fetcher(fetcher), m_source(std::move(source)) {}

    // Checks the credentials; returns the account facts.
    bool login(QJsonObject* userInfo, QString* error);
    bool fetchCatalogue(XtreamCatalogue* out, QString* error);
    // Downloads the six lists into files in `tempDir`.
    bool downloadCatalogue(XtreamCatalogueFiles* out, const QString& tempDir, QString* error);
    // The answer read as a stream (through a file in `tempDir`): "info" and
    // "seasons" as they are, and at most `maxEpisodes` episodes in the answer's
    // own shape; every one of them bounded in size.
    bool fetchSeriesInfo(const QString& seriesId, QJsonObject* out, QString* error, const QString& tempDir,
                         int maxEpisodes);
    // The programmes of one stream the panel has (get_simple_data_table): its
    // whole window, base64 texts as the panel sends them.
    bool fetchStreamEpg(const QString& streamId, QJsonValue* out, QString* error);
    // The panel's whole guide as XMLTV.
    QUrl xmltvUrl() const;

    QUrl apiUrl(const QString& action, const QString& extraKey = {}, const QString& extraValue = {}) const;

private:
    bool call(const QUrl& url, QJsonValue* out, QString* error);
    bool list(const QString& action, QJsonArray* out, QString* error);

    Fetcher& m_fetcher;
    XtreamSource m_source;
    QJsonObject m_userInfo;
    // The zone the panel reads archive start times in.
    QString m_timeZone;
};

XtreamImportStats writeXtreamCatalogue(const XtreamCatalogue& catalogue, CatalogueWriter& writer);
// The same from the lists on disk, one entry at a time. `error` is set when a
// list is not valid JSON (what came before it is written all the same: the
// caller rolls back).
XtreamImportStats writeXtreamCatalogue(XtreamCatalogueFiles& files, CatalogueWriter& writer, QString* error);

// Base of stream addresses: "<server>/<kind>/<user>/<password>/" with kind
// "live", "movie" or "series".
QString xtreamStreamBase(const XtreamSource& source, int itemKind);

// Turns a get_series_info answer into the season list and the episode rows.
struct XtreamEpisode {
    QString id;
    QString title;
    int season = 0;
    QVariant number;
    QString image;
    QString extension;
    QVariant durationSeconds;
    QString plot;
};
struct XtreamSeriesInfo {
    QJsonObject info;   // plot, genre, cast, cover...
    QJsonArray seasons; // {"season_number", "name", "episode_count", "cover"}
    QList<XtreamEpisode> episodes;
};
// At most `maxEpisodes` episodes are taken (in the panel's order); every one has a
// title (a missing or non-text one becomes "Episode <n>") and fields cut to size.
XtreamSeriesInfo parseXtreamSeriesInfo(const QJsonObject& answer, int maxEpisodes = 5000);

} // namespace solvane::server
