#pragma once

#include "store/RawStatement.h"
#include "store/Sql.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace solvane::server {

class Db;

// One catalogue item as a page shows it, its columns read by name as they are
// asked for (a page of channels never reads what only movies have); the texts
// are valid until the cursor moves on.
class ItemView {
public:
    explicit ItemView(const RawStatement& row) : m_row(row) {}
    qint64 id() const { return m_row.int64(Id); }
    QByteArrayView externalId() const { return m_row.utf8(ExternalId); }
    QByteArrayView name() const { return m_row.utf8(Name); }
    QByteArrayView image() const { return m_row.utf8(Image); }
    std::optional<qint64> year() const {
        return m_row.isNull(Year) ? std::nullopt : std::optional<qint64>(m_row.int64(Year));
    }
    std::optional<double> rating() const {
        return m_row.isNull(Rating) ? std::nullopt : std::optional<double>(m_row.real(Rating));
    }
    QByteArrayView categoryId() const { return m_row.utf8(CategoryId); }
    QByteArrayView epgId() const { return m_row.utf8(EpgId); }
    // Compact JSON of whatever else the source gave.
    QByteArrayView extra() const { return m_row.utf8(Extra); }

    // The columns of the item statements (CatalogueStore.cpp), in this order.
    enum Column { Id, ExternalId, Name, Image, Year, Rating, CategoryId, EpgId, Extra };

private:
    const RawStatement& m_row;
};

// The items a read found, one at a time (the page's own statement: no copies).
class ItemCursor {
public:
    explicit ItemCursor(RawStatement& q) : m_q(&q) {}
    ItemCursor(ItemCursor&& o) noexcept : m_q(std::exchange(o.m_q, nullptr)) {}
    ItemCursor(const ItemCursor&) = delete;
    ItemCursor& operator=(const ItemCursor&) = delete;
    ~ItemCursor() {
        if (m_q) {
            m_q->reset();
        }
    }
    bool next() { return m_q->step(); }
    ItemView item() const { return ItemView(*m_q); }

private:
    RawStatement* m_q;
};

struct CategoryRow {
    QString externalId;
    QString name;
    int count = 0;
};

// A catalogue item with its series, for what a synced record lacks.
struct LinkedItem {
    qint64 id = 0;
    QString name;
    QString image;
    std::optional<qint64> seriesId;
    QString seriesName;
    QString seriesImage;
};

// A series with the profile it belongs to.
struct SeriesRow {
    QString externalId;
    QString name;
    QString image;
    QVariant year;
    QVariant rating;
    QString categoryId;
    QString extra;
    qint64 profileId = 0;
    QString profileUuid;
    QString profileType;
    QString serverUrl;
    QString username;
    QByteArray sealedPassword;
    qint64 generation = 0;
};

struct EpisodeWrite {
    QString externalId;
    QString title;
    QString image;
    QString url;
    QString extra;
    QVariant season;
    QVariant episode;
};

struct EpisodeRow {
    QString externalId;
    QString name;
    QString image;
    QVariant season;
    QVariant episode;
    QByteArray extra;
};

// A profile's catalogue as the endpoints read it: pages by dense positions,
// categories, streams, series and their episodes.
class CatalogueStore {
public:
    explicit CatalogueStore(Db& db) : m_db(db) {}

    // A category of the kind (as categories name kinds: "live", "movie", "series").
    struct CategoryRef {
        qint64 id = 0;
        qint64 count = 0;
    };
    std::optional<CategoryRef> category(qint64 profileId, const QString& kind, const QString& externalId);
    QList<CategoryRow> categories(qint64 profileId, const QString& kind);

    // The items at positions [from, to) of the kind, or of a category.
    ItemCursor pageOfKind(qint64 profileId, ItemKind kind, qint64 from, qint64 to);
    ItemCursor pageOfCategory(qint64 categoryId, qint64 from, qint64 to);
    ItemCursor item(qint64 id);

    // Ids of the items whose names hold `text`, in catalogue order (categoryId 0: any).
    // `ftsMatch` is an FTS5 phrase (SQLite's trigram index), `likePattern` a LIKE
    // pattern with `\` escapes (case-insensitive on both databases).
    std::vector<qint64> searchFts(qint64 profileId, ItemKind kind, qint64 categoryId,
                                  const QString& ftsMatch);
    std::vector<qint64> searchLike(qint64 profileId, ItemKind kind, qint64 categoryId,
                                   const QString& likePattern);

    // Where an item plays from (a path for Xtream profiles) and its extra JSON.
    struct Stream {
        QString url;
        QString extra;
    };
    std::optional<Stream> stream(qint64 profileId, ItemKind kind, const QString& externalId);
    std::optional<LinkedItem> linked(qint64 profileId, ItemKind kind, const QString& externalId);

    // Series and their episodes.
    std::optional<SeriesRow> series(qint64 id, qint64 account);
    bool isSeries(qint64 id);
    bool hasEpisodes(qint64 seriesId);
    std::optional<qint64> seriesFetchedAt(qint64 seriesId);
    QString seriesInfo(qint64 seriesId);
    void storeSeriesInfo(qint64 seriesId, qint64 fetchedAt, const QString& info);
    int nextEpisodePosition(qint64 profileId);
    void writeEpisode(qint64 profileId, qint64 seriesId, int position, const EpisodeWrite& e);
    // Row ids and external ids of the series' episodes.
    QList<std::pair<qint64, QString>> episodeRefs(qint64 seriesId);
    void removeItem(qint64 id);
    // The first `limit` episodes by season, number and position.
    void episodes(qint64 seriesId, int limit, const std::function<void(const EpisodeRow&)>& fn);

private:
    Db& m_db;
};

} // namespace solvane::server
