#include "importers/CatalogueWriter.h"

#include "store/Pg.h"
#include "util/Failpoint.h"

#include <QCryptographicHash>

#include <algorithm>

namespace solvane::server {

QString categoryKindName(int itemKind) {
    switch (itemKind) {
    case KindMovie:
        return QStringLiteral("movie");
    case KindSeries:
    case KindEpisode:
        return QStringLiteral("series");
    default:
        return QStringLiteral("live");
    }
}

static int categorySlot(int itemKind) {
    return itemKind == KindEpisode ? KindSeries : itemKind;
}

namespace {

constexpr Sql kInsertItem{
    "INSERT INTO items(id, profile_id, kind, position, external_id, name, image, url, year, rating, "
    "category_id, "
    "epg_id, extra, series_id, season, episode) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
    "INSERT INTO items(id, profile_id, kind, position, external_id, name, image, url, year, rating, "
    "category_id, "
    "epg_id, extra, series_id, season, episode) "
    "VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16)"};
constexpr Sql kUpdateItem{
    "UPDATE items SET position=?, name=?, image=?, url=?, year=?, rating=?, category_id=?, epg_id=?, "
    "extra=?, "
    "season=?, episode=? WHERE id=?",
    "UPDATE items SET position=$1, name=$2, image=$3, url=$4, year=$5, rating=$6, category_id=$7, epg_id=$8, "
    "extra=$9, season=$10, episode=$11 WHERE id=$12"};
constexpr Sql kInsertLink{"INSERT INTO item_categories(category_id, position, item_id) VALUES(?,?,?)",
                          "INSERT INTO item_categories(category_id, position, item_id) VALUES($1,$2,$3)"};

// SQLite's name index (FTS5) is external content: rows leave it by name.
constexpr Sql kUnindexNames{
    "INSERT INTO items_fts(items_fts, rowid, name) SELECT 'delete', id, name FROM items "
    "WHERE profile_id=? AND kind<>" SV_KIND_EPISODE,
    nullptr};
constexpr Sql kIndexName{"INSERT INTO items_fts(rowid, name) VALUES(?,?)", nullptr};
constexpr Sql kDropLinks{
    "DELETE FROM item_categories WHERE category_id IN (SELECT id FROM categories WHERE profile_id=?)",
    "DELETE FROM item_categories WHERE category_id IN (SELECT id FROM categories WHERE profile_id=$1)"};
constexpr Sql kDropCategories{"DELETE FROM categories WHERE profile_id=?",
                              "DELETE FROM categories WHERE profile_id=$1"};
constexpr Sql kDropSeriesInfo{"DELETE FROM series_info WHERE series_id IN (SELECT id FROM items WHERE "
                              "profile_id=? AND kind=" SV_KIND_SERIES ")",
                              "DELETE FROM series_info WHERE series_id IN (SELECT id FROM items WHERE "
                              "profile_id=$1 AND kind=" SV_KIND_SERIES ")"};
constexpr Sql kDropItems{"DELETE FROM items WHERE profile_id=?", "DELETE FROM items WHERE profile_id=$1"};
constexpr Sql kDropProgrammes{"DELETE FROM programmes WHERE profile_id=?",
                              "DELETE FROM programmes WHERE profile_id=$1"};
#define SV_LISTED_KINDS SV_KIND_LIVE "," SV_KIND_MOVIE
constexpr Sql kDropListed{"DELETE FROM items WHERE profile_id=? AND kind IN (" SV_LISTED_KINDS ")",
                          "DELETE FROM items WHERE profile_id=$1 AND kind IN (" SV_LISTED_KINDS ")"};
constexpr Sql kDropListedAndEpisodes{
    "DELETE FROM items WHERE profile_id=? AND kind IN (" SV_LISTED_KINDS "," SV_KIND_EPISODE ")",
    "DELETE FROM items WHERE profile_id=$1 AND kind IN (" SV_LISTED_KINDS "," SV_KIND_EPISODE ")"};
#undef SV_LISTED_KINDS
// Kept series step out of the dense positions until the source lists them again.
constexpr Sql kUnplaceSeries{"UPDATE items SET position=-id WHERE profile_id=? AND kind=" SV_KIND_SERIES,
                             "UPDATE items SET position=-id WHERE profile_id=$1 AND kind=" SV_KIND_SERIES};
enum { SeriesExternalId, SeriesId };
constexpr Sql kSeriesIds{"SELECT external_id, id FROM items WHERE profile_id=? AND kind=" SV_KIND_SERIES,
                         "SELECT external_id, id FROM items WHERE profile_id=$1 AND kind=" SV_KIND_SERIES};
constexpr Sql kNextCategoryId{nullptr, "SELECT nextval('categories_id_seq')"};
constexpr Sql kInsertCategory{
    "INSERT INTO categories(profile_id, kind, external_id, name, position) VALUES(?,?,?,?,?)",
    "INSERT INTO categories(profile_id, kind, external_id, name, position) VALUES($1,$2,$3,$4,$5) RETURNING "
    "id"};
constexpr Sql kLastItemId{"SELECT coalesce(max(id), 0) FROM items", "SELECT coalesce(max(id), 0) FROM items"};
constexpr Sql kNextItemIds{nullptr, "SELECT nextval('items_id_seq') FROM generate_series(1, 1000)"};
constexpr Sql kDropUnlistedSeriesInfo{"DELETE FROM series_info WHERE series_id IN (SELECT id FROM items "
                                      "WHERE profile_id=? AND kind=" SV_KIND_SERIES " AND position<0)",
                                      "DELETE FROM series_info WHERE series_id IN (SELECT id FROM items "
                                      "WHERE profile_id=$1 AND kind=" SV_KIND_SERIES " AND position<0)"};
constexpr Sql kDropUnlistedSeries{
    "DELETE FROM items WHERE profile_id=? AND kind=" SV_KIND_SERIES " AND position<0",
    "DELETE FROM items WHERE profile_id=$1 AND kind=" SV_KIND_SERIES " AND position<0"};
constexpr Sql kDropOrphanEpisodes{"DELETE FROM items WHERE profile_id=? AND kind=" SV_KIND_EPISODE
                                  " AND series_id NOT IN (SELECT id FROM items "
                                  "WHERE profile_id=? AND kind=" SV_KIND_SERIES ")",
                                  "DELETE FROM items WHERE profile_id=$1 AND kind=" SV_KIND_EPISODE
                                  " AND series_id NOT IN (SELECT id FROM items "
                                  "WHERE profile_id=$2 AND kind=" SV_KIND_SERIES ")"};
constexpr Sql kCountCategory{"UPDATE categories SET item_count=? WHERE id=?",
                             "UPDATE categories SET item_count=$1 WHERE id=$2"};
constexpr Sql kDropEmptyCategories{"DELETE FROM categories WHERE profile_id=? AND item_count=0",
                                   "DELETE FROM categories WHERE profile_id=$1 AND item_count=0"};
constexpr Sql kCounts{"UPDATE profiles SET channels=?, movies=?, series=? WHERE id=?",
                      "UPDATE profiles SET channels=$1, movies=$2, series=$3 WHERE id=$4"};

} // namespace

CatalogueWriter::CatalogueWriter(Db& db, qint64 profileId, qint64 maxEntries)
    : m_db(db), m_profileId(profileId), m_insertItem(db, kInsertItem), m_updateItem(db, kUpdateItem),
      m_insertLink(db, kInsertLink), m_maxEntries(maxEntries), m_pg(db.isPostgres()),
      m_ftsNames(!m_pg && db.hasTrigramSearch()) {}

void CatalogueWriter::wipe(Db& db, qint64 profileId) {
    if (!db.isPostgres() && db.hasTrigramSearch()) {
        db.run(kUnindexNames, {profileId});
    }
    db.run(kDropLinks, {profileId});
    db.run(kDropCategories, {profileId});
    db.run(kDropSeriesInfo, {profileId});
    db.run(kDropItems, {profileId});
    db.run(kDropProgrammes, {profileId});
}

void CatalogueWriter::clear(bool keepPanelEpisodes) {
    if (m_pg) {
        // Nothing of the live catalogue changes until finish(); readers and other
        // writers go on meanwhile.
        m_keepPanelEpisodes = keepPanelEpisodes;
        m_db.exec(QStringLiteral(
            "CREATE TEMP TABLE stage_items(id BIGINT, profile_id BIGINT, kind BIGINT, position BIGINT, "
            "external_id TEXT, name TEXT, image TEXT, url TEXT, year BIGINT, rating DOUBLE PRECISION, "
            "category_id TEXT, epg_id TEXT, extra TEXT, series_id BIGINT, season BIGINT, episode BIGINT) "
            "ON COMMIT DROP; "
            "CREATE TEMP TABLE stage_kept(id BIGINT, position BIGINT, name TEXT, image TEXT, url TEXT, "
            "year BIGINT, rating DOUBLE PRECISION, category_id TEXT, epg_id TEXT, extra TEXT, season BIGINT, "
            "episode BIGINT) ON COMMIT DROP; "
            "CREATE TEMP TABLE stage_links(category_id BIGINT, position BIGINT, item_id BIGINT) "
            "ON COMMIT DROP"));
        Query& q = m_db.run(kSeriesIds, {m_profileId});
        while (q.next()) {
            m_keptSeries.insert(q.value(SeriesExternalId).toString(), q.value(SeriesId).toLongLong());
        }
        q.finish();
        return;
    }
    if (!m_db.isPostgres() && m_db.hasTrigramSearch()) {
        m_db.run(kUnindexNames, {m_profileId});
    }
    m_db.run(kDropLinks, {m_profileId});
    m_db.run(kDropCategories, {m_profileId});
    m_db.run(keepPanelEpisodes ? kDropListed : kDropListedAndEpisodes, {m_profileId});
    m_db.run(kUnplaceSeries, {m_profileId});
    Query& q = m_db.run(kSeriesIds, {m_profileId});
    while (q.next()) {
        m_keptSeries.insert(q.value(SeriesExternalId).toString(), q.value(SeriesId).toLongLong());
    }
    q.finish();
}

void CatalogueWriter::addCategory(int itemKind, const QString& externalId, const QString& name) {
    const int slot = categorySlot(itemKind);
    QHash<QString, Category>& categories = m_categories[slot];
    if (categories.contains(externalId)) {
        return;
    }
    if (m_pg) {
        const qint64 id = m_db.scalar(kNextCategoryId).toLongLong();
        m_stagedCategories.append(StagedCategory{id, slot, externalId, name, m_categoryPositions[slot]++});
        categories.insert(externalId, Category{id, 0});
        return;
    }
    // Playlists name thousands of groups: the statement's own handle, not a query per group.
    RawStatement& insert = m_db.raw(kInsertCategory);
    insert.integer(1, m_profileId);
    insert.text(2, categoryKindName(slot), false);
    insert.text(3, externalId, false);
    insert.text(4, name, false);
    insert.integer(5, m_categoryPositions[slot]++);
    categories.insert(externalId, Category{insert.exec(), 0});
}

QString CatalogueWriter::categoryByName(int itemKind, const QString& name) {
    const int slot = categorySlot(itemKind);
    auto it = m_categoryNames[slot].constFind(name);
    if (it != m_categoryNames[slot].constEnd()) {
        return it.value();
    }
    // A short id derived from the name, so it stays the same across imports.
    QString id = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
    while (m_categories[slot].contains(id)) {
        id += QLatin1Char('x');
    }
    addCategory(slot, id, name);
    m_categoryNames[slot].insert(name, id);
    return id;
}

qint64 CatalogueWriter::addItem(ItemRow& row) {
    if (m_maxEntries > 0 && ++m_entries > m_maxEntries) {
        throw ImportLimitError("too many entries");
    }
    ++m_added;
    if (m_progress) {
        m_progress(m_added);
    }
    auto clip = [](QString& s, int max) {
        if (s.size() > max) {
            s.truncate(max);
        }
    };
    clip(row.externalId, kMaxRefChars);
    clip(row.name, kMaxNameChars);
    clip(row.image, kMaxUrlChars);
    clip(row.url, kMaxUrlChars);
    clip(row.epgId, kMaxRefChars);
    if (row.extra.size() > kMaxExtraChars) {
        row.extra.clear(); // truncated JSON would not parse
    }
    if (row.categories.size() > 64) {
        row.categories = row.categories.mid(0, 64);
    }
    QSet<QString>& refs = m_refs[row.kind];
    if (refs.contains(row.externalId)) {
        // The next free suffix for this reference, remembered: a playlist of n
        // copies of one line costs O(n), not O(n^2).
        int& n = m_nextSuffix[row.kind][row.externalId];
        if (n < 2) {
            n = 2;
        }
        QString candidate;
        do {
            candidate = row.externalId + QLatin1Char('~') + QString::number(n++);
        } while (refs.contains(candidate));
        row.externalId = candidate;
    }
    refs.insert(row.externalId);
    const QString primary = row.categories.isEmpty() ? QString() : row.categories.first();
    const qint64 kept = row.kind == KindSeries ? m_keptSeries.take(row.externalId) : 0;
    if (kept && m_pg) {
        QByteArray& b = m_stageKept;
        copyField(b, kept);
        copyField(b, qint64(m_positions[row.kind]++));
        copyField(b, row.name, false);
        copyField(b, row.image);
        copyField(b, row.url);
        copyField(b, row.year);
        copyField(b, row.rating);
        copyField(b, primary);
        copyField(b, row.epgId);
        copyField(b, row.extra);
        copyField(b, row.season);
        copyField(b, row.episode);
        copyEndRow(b);
        linkCategories(row, kept);
        return kept;
    }
    if (m_pg) {
        const qint64 id = nextItemId();
        QByteArray& b = m_stageItems;
        copyField(b, id);
        copyField(b, m_profileId);
        copyField(b, qint64(row.kind));
        copyField(b, qint64(m_positions[row.kind]++));
        copyField(b, row.externalId, false);
        copyField(b, row.name, false);
        copyField(b, row.image);
        copyField(b, row.url);
        copyField(b, row.year);
        copyField(b, row.rating);
        copyField(b, primary);
        copyField(b, row.epgId);
        copyField(b, row.extra);
        if (row.seriesId) {
            copyField(b, row.seriesId);
        } else {
            copyNull(b);
        }
        copyField(b, row.season);
        copyField(b, row.episode);
        copyEndRow(b);
        ++m_stagedItems;
        linkCategories(row, id);
        flushStaged(false);
        return id;
    }
    if (kept) {
        RawStatement& up = m_updateItem;
        up.integer(1, m_positions[row.kind]++);
        up.text(2, row.name, false);
        up.text(3, row.image);
        up.text(4, row.url);
        up.variant(5, row.year);
        up.variant(6, row.rating);
        up.text(7, primary);
        up.text(8, row.epgId);
        up.text(9, row.extra);
        up.variant(10, row.season);
        up.variant(11, row.episode);
        up.integer(12, kept);
        up.exec();
        if (m_ftsNames) {
            m_indexNames.emplace_back(kept, row.name);
        }
        linkCategories(row, kept);
        return kept;
    }
    if (m_lastId < 0) {
        m_lastId = m_db.scalar(kLastItemId).toLongLong();
    }
    const qint64 id = ++m_lastId;
    m_pending.push_back(PendingItem{id, row.kind, m_positions[row.kind]++, row.externalId, row.name,
                                    row.image, row.url, row.year, row.rating, primary, row.epgId, row.extra,
                                    row.seriesId, row.season, row.episode});
    if (m_ftsNames && row.kind != KindEpisode) {
        m_indexNames.emplace_back(id, row.name);
    }
    linkCategories(row, id);
    if (m_pending.size() >= size_t(kBatchRows)) {
        flushItems();
    }
    return id;
}

void CatalogueWriter::bindItem(RawStatement& st, int first, const PendingItem& item) {
    st.integer(first, item.id);
    st.integer(first + 1, m_profileId);
    st.integer(first + 2, item.kind);
    st.integer(first + 3, item.position);
    st.text(first + 4, item.externalId, false);
    st.text(first + 5, item.name, false);
    st.text(first + 6, item.image);
    st.text(first + 7, item.url);
    st.variant(first + 8, item.year);
    st.variant(first + 9, item.rating);
    st.text(first + 10, item.category);
    st.text(first + 11, item.epgId);
    st.text(first + 12, item.extra);
    if (item.seriesId) {
        st.integer(first + 13, item.seriesId);
    } else {
        st.null(first + 13);
    }
    st.variant(first + 14, item.season);
    st.variant(first + 15, item.episode);
}

void CatalogueWriter::flushItems() {
    constexpr int kColumns = 16;
    if (m_pending.size() == size_t(kBatchRows) && !m_noBatch) {
        if (!m_insertBatch) {
            QByteArray sql =
                "INSERT INTO items(id, profile_id, kind, position, external_id, name, image, url, year, "
                "rating, category_id, epg_id, extra, series_id, season, episode) VALUES";
            for (int r = 0; r < kBatchRows; ++r) {
                sql += r ? ",(?" : "(?";
                for (int c = 1; c < kColumns; ++c) {
                    sql += ",?";
                }
                sql += ')';
            }
            try {
                // SQLite only (PostgreSQL imports go through COPY), so its dialect as built here.
                m_insertBatch = std::make_unique<RawStatement>(m_db, sql.constData());
            } catch (const DbError&) {
                // An SQLite built with a low limit on parameters: a row at a time.
                m_noBatch = true;
                flushItems();
                return;
            }
        }
        for (int r = 0; r < kBatchRows; ++r) {
            bindItem(*m_insertBatch, 1 + r * kColumns, m_pending[size_t(r)]);
        }
        m_insertBatch->exec();
    } else {
        for (const PendingItem& item : m_pending) {
            bindItem(m_insertItem, 1, item);
            m_insertItem.exec();
        }
    }
    m_written += qint64(m_pending.size());
    m_pending.clear();
    failpoint("import.rows-written", m_written);
}

void CatalogueWriter::linkCategories(const ItemRow& row, qint64 id) {
    if (row.kind == KindEpisode) {
        return;
    }
    QHash<QString, Category>& categories = m_categories[categorySlot(row.kind)];
    for (const QString& cat : std::as_const(row.categories)) {
        auto it = categories.find(cat);
        if (it == categories.end()) {
            continue; // an item naming a category the source never listed
        }
        if (m_pg) {
            copyField(m_stageLinks, it->rowId);
            copyField(m_stageLinks, qint64(it->next++));
            copyField(m_stageLinks, id);
            copyEndRow(m_stageLinks);
            continue;
        }
        m_links.push_back(Link{it->rowId, it->next++, id});
    }
}

void CatalogueWriter::writeLinks() {
    std::sort(m_links.begin(), m_links.end(), [](const Link& a, const Link& b) {
        return a.categoryRowId != b.categoryRowId ? a.categoryRowId < b.categoryRowId
                                                  : a.position < b.position;
    });
    // Many rows to a statement: a link is so small that running a statement
    // for each costs more than writing it.
    constexpr size_t kRows = 100;
    QByteArray sql = "INSERT INTO item_categories(category_id, position, item_id) VALUES(?,?,?)";
    for (size_t r = 1; r < kRows; ++r) {
        sql += ",(?,?,?)";
    }
    RawStatement batch(m_db, sql.constData()); // SQLite only
    size_t i = 0;
    for (; i + kRows <= m_links.size(); i += kRows) {
        for (size_t r = 0; r < kRows; ++r) {
            const Link& l = m_links[i + r];
            batch.integer(int(r * 3 + 1), l.categoryRowId);
            batch.integer(int(r * 3 + 2), l.position);
            batch.integer(int(r * 3 + 3), l.itemId);
        }
        batch.exec();
    }
    for (; i < m_links.size(); ++i) {
        const Link& l = m_links[i];
        m_insertLink.integer(1, l.categoryRowId);
        m_insertLink.integer(2, l.position);
        m_insertLink.integer(3, l.itemId);
        m_insertLink.exec();
    }
    m_links.clear();
    m_links.shrink_to_fit();
}

void CatalogueWriter::writeNameIndex() {
    // In rowid order: the index appends then instead of flushing at every step back.
    std::sort(m_indexNames.begin(), m_indexNames.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // One row to a statement: a multi-row INSERT into the virtual table is
    // gathered into a temporary table first, and takes twice as long.
    RawStatement insert(m_db, kIndexName);
    for (const auto& [id, name] : m_indexNames) {
        insert.integer(1, id);
        insert.text(2, name, false);
        insert.exec();
    }
    m_indexNames.clear();
    m_indexNames.shrink_to_fit();
}

qint64 CatalogueWriter::nextItemId() {
    if (m_idPool.empty()) {
        // A round trip per thousand rows rather than per row.
        Query& q = m_db.run(kNextItemIds);
        while (q.next()) {
            m_idPool.push_back(q.value(0).toLongLong());
        }
        q.finish();
        std::reverse(m_idPool.begin(), m_idPool.end());
    }
    const qint64 id = m_idPool.back();
    m_idPool.pop_back();
    return id;
}

void CatalogueWriter::flushStaged(bool all) {
    constexpr qsizetype kFlushBytes = 4 << 20;
    PgConnection& pg = m_db.pg();
    if (!m_stageItems.isEmpty() && (all || m_stageItems.size() >= kFlushBytes)) {
        pg.copyIn("COPY stage_items(id, profile_id, kind, position, external_id, name, image, url, year, "
                  "rating, category_id, epg_id, extra, series_id, season, episode) FROM STDIN",
                  m_stageItems);
        m_stageItems.clear();
        m_written += m_stagedItems;
        m_stagedItems = 0;
        failpoint("import.rows-written", m_written);
    }
    if (!m_stageLinks.isEmpty() && (all || m_stageLinks.size() >= kFlushBytes)) {
        pg.copyIn("COPY stage_links(category_id, position, item_id) FROM STDIN", m_stageLinks);
        m_stageLinks.clear();
    }
    if (all && !m_stageKept.isEmpty()) {
        pg.copyIn("COPY stage_kept(id, position, name, image, url, year, rating, category_id, epg_id, extra, "
                  "season, episode) FROM STDIN",
                  m_stageKept);
        m_stageKept.clear();
    }
}

void CatalogueWriter::finishPostgres() {
    flushStaged(true);
    QByteArray categories;
    for (const StagedCategory& c : std::as_const(m_stagedCategories)) {
        copyField(categories, c.rowId);
        copyField(categories, m_profileId);
        copyField(categories, categoryKindName(c.slot), false);
        copyField(categories, c.externalId, false);
        copyField(categories, c.name, false);
        copyField(categories, qint64(c.position));
        copyField(categories, qint64(m_categories[c.slot].value(c.externalId).next));
        copyEndRow(categories);
    }
    // The swap: everything below is one short stretch at the end of the
    // import's transaction. Other writers of this profile (episode refreshes)
    // wait on its row; other profiles and accounts never do.
    m_db.lockProfile(m_profileId);
    m_db.run(kDropLinks, {m_profileId});
    m_db.run(kDropCategories, {m_profileId});
    m_db.run(m_keepPanelEpisodes ? kDropListed : kDropListedAndEpisodes, {m_profileId});
    m_db.run(kUnplaceSeries, {m_profileId});
    if (!categories.isEmpty()) {
        m_db.pg().copyIn(
            "COPY categories(id, profile_id, kind, external_id, name, position, item_count) FROM STDIN",
            categories);
    }
    m_db.exec(QStringLiteral(
        "UPDATE items i SET position=s.position, name=s.name, image=s.image, url=s.url, year=s.year, "
        "rating=s.rating, category_id=s.category_id, epg_id=s.epg_id, extra=s.extra, season=s.season, "
        "episode=s.episode FROM stage_kept s WHERE i.id=s.id"));
    m_db.exec(
        QStringLiteral("INSERT INTO items(id, profile_id, kind, position, external_id, name, image, url, "
                       "year, rating, category_id, epg_id, extra, series_id, season, episode) "
                       "SELECT * FROM stage_items"));
    m_db.exec(QStringLiteral("INSERT INTO item_categories SELECT * FROM stage_links"));
    m_db.exec(QStringLiteral("DROP TABLE stage_items, stage_kept, stage_links"));
}

void CatalogueWriter::finish() {
    if (m_pg) {
        finishPostgres();
    } else {
        // Everything below reads the new rows.
        flushItems();
        writeLinks();
    }
    if (!m_keptSeries.isEmpty()) {
        // Series the source no longer lists, and their cached details.
        m_db.run(kDropUnlistedSeriesInfo, {m_profileId});
        m_db.run(kDropUnlistedSeries, {m_profileId});
        m_keptSeries.clear();
    }
    // Episodes whose series is gone (kept panel episodes are the only ones that can be).
    m_db.run(kDropOrphanEpisodes, {m_profileId, m_profileId});
    for (int slot = 0; slot < 3 && !m_pg; ++slot) {
        for (const Category& c : std::as_const(m_categories[slot])) {
            RawStatement& count = m_db.raw(kCountCategory);
            count.integer(1, c.next);
            count.integer(2, c.rowId);
            count.exec();
        }
    }
    // Sources list categories that hold nothing; they would only be clutter.
    m_db.run(kDropEmptyCategories, {m_profileId});
    if (m_ftsNames) {
        writeNameIndex();
    }
    m_db.run(kCounts, {m_positions[KindLive], m_positions[KindMovie], m_positions[KindSeries], m_profileId});
}

} // namespace solvane::server
