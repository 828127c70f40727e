#pragma once

#include "store/Db.h"
#include "store/RawStatement.h"
#include "store/Sql.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace solvane::server {

QString categoryKindName(int itemKind); // "live", "movie", "series"

struct ItemRow {
    int kind = KindLive;
    QString externalId;
    QString name;
    QString image;
    QString url;
    QVariant year;   // int or null
    QVariant rating; // double or null
    QString epgId;
    QString extra; // compact JSON of whatever else the source gave
    qint64 seriesId = 0;
    QVariant season;
    QVariant episode;
    QStringList categories; // external ids of categories of the same kind
};

// Thrown by addItem once an import has more entries than the server accepts.
struct ImportLimitError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Longest text kept per field; sources can send anything.
constexpr int kMaxNameChars = 1000;
constexpr int kMaxUrlChars = 8192;
constexpr int kMaxRefChars = 512;
constexpr int kMaxExtraChars = 16384;

// Replaces a profile's catalogue inside one transaction: the old rows go, the
// new ones arrive with dense positions (per kind and per category) so that any
// page is a range lookup, and the name index is rebuilt for the profile.
//
// A series keeps its row, and so its catalogue id (/series/<id>), across
// imports as long as the source still lists it under the same reference;
// clients hold those ids, and Xtream series details are cached by them.
class CatalogueWriter {
public:
    CatalogueWriter(Db& db, qint64 profileId, qint64 maxEntries = 0);

    // Removes the current catalogue, except the rows of series (reused by
    // addItem() when the source lists them again) and, with `keepPanelEpisodes`,
    // the episodes fetched from an Xtream panel for those series (a resumed
    // episode must still play after a refresh; the next view of the series
    // refreshes them). Call inside a transaction.
    void clear(bool keepPanelEpisodes = false);
    // Adds a category unless one with this kind and id exists.
    void addCategory(int itemKind, const QString& externalId, const QString& name);
    // Id of the category of this kind and name, created on first use. For
    // sources that name categories but give them no ids.
    QString categoryByName(int itemKind, const QString& name);
    // Inserts an item and returns its row id. Duplicate references get a suffix.
    qint64 addItem(ItemRow& row);
    // Drops the kept series the source no longer lists (with their episodes and
    // cached details), writes category sizes, the name index and the counts on
    // the profile.
    void finish();

    int count(int kind) const { return m_positions[kind]; }
    // Called with the number of entries added so far after each one, for whoever
    // shows the import's progress.
    void reportProgress(std::function<void(qint64)> onEntries) { m_progress = std::move(onEntries); }

    // Removes a profile's catalogue rows from the name index and the tables.
    static void wipe(Db& db, qint64 profileId);

private:
    void linkCategories(const ItemRow& row, qint64 id);
    // PostgreSQL: rows go by COPY into temporary staging tables while the
    // source is read; finish() swaps them in with a few statements, so the
    // profile's rows are locked only for the swap.
    qint64 nextItemId();
    void flushStaged(bool all);
    void finishPostgres();

    struct Category {
        qint64 rowId;
        int next = 0;
    };
    Db& m_db;
    qint64 m_profileId;
    RawStatement m_insertItem;
    RawStatement m_updateItem;
    RawStatement m_insertLink;
    QHash<QString, qint64> m_keptSeries; // reference -> row id, until reused
    int m_positions[4] = {0, 0, 0, 0};
    int m_categoryPositions[3] = {0, 0, 0};
    // Per category kind (live, movie, series): by external id, and name -> id.
    QHash<QString, Category> m_categories[3];
    QHash<QString, QString> m_categoryNames[3];
    QSet<QString> m_refs[4];
    // Next suffix to try per duplicated reference: duplicates cost O(1) each.
    QHash<QString, int> m_nextSuffix[4];
    qint64 m_maxEntries = 0;
    qint64 m_entries = 0;
    std::function<void(qint64)> m_progress;
    qint64 m_added = 0;

    bool m_pg = false;
    bool m_ftsNames = false; // SQLite with the trigram index
    bool m_keepPanelEpisodes = false;
    std::vector<qint64> m_idPool; // ids taken from the items sequence, not yet used
    QByteArray m_stageItems;
    qint64 m_stagedItems = 0; // rows in m_stageItems
    qint64 m_written = 0;     // new item rows sent to the database so far
    QByteArray m_stageKept;
    QByteArray m_stageLinks;
    struct StagedCategory {
        qint64 rowId;
        int slot;
        QString externalId;
        QString name;
        int position;
    };
    QList<StagedCategory> m_stagedCategories;

    // SQLite: category links wait here and go in at finish() in key order, so
    // the link table's b-tree is appended to instead of split all over; the
    // names for the trigram index wait likewise, to go in by row id without
    // reading the wide item rows back.
    struct Link {
        qint64 categoryRowId;
        qint64 position;
        qint64 itemId;
    };
    std::vector<Link> m_links;
    // SQLite: new items go in kBatchRows at a time through one multi-row
    // INSERT (a tenth fewer instructions for the whole import than a statement
    // per row). Their ids are handed out here, after the highest id there is:
    // the import's transaction holds the write lock from clear() on.
    struct PendingItem {
        qint64 id;
        int kind;
        int position;
        QString externalId, name, image, url;
        QVariant year, rating;
        QString category, epgId, extra;
        qint64 seriesId;
        QVariant season, episode;
    };
    static constexpr int kBatchRows = 100;
    std::vector<PendingItem> m_pending;
    std::unique_ptr<RawStatement> m_insertBatch;
    bool m_noBatch = false;
    qint64 m_lastId = -1; // -1 until read
    void flushItems();
    void bindItem(RawStatement& st, int first, const PendingItem& item);
    std::vector<std::pair<qint64, QString>> m_indexNames;
    void writeLinks();
    void writeNameIndex();
};

} // namespace solvane::server
