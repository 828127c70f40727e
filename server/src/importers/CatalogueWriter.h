#pragma once

#include "store/Db.h"
#include "store/RawStatement.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace solvane::server {

enum ItemKind { KindLive = 0, KindMovie = 1, KindSeries = 2, KindEpisode = 3 };

QString categoryKindName(int itemKind);  // "live", "movie", "series"

struct ItemRow {
    int kind = KindLive;
    QString externalId;
    QString name;
    QString image;
    QString url;
    QVariant year;    // int or null
    QVariant rating;  // double or null
    QString epgId;
    QString extra;    // compact JSON of whatever else the source gave
    qint64 seriesId = 0;
    QVariant season;
    QVariant episode;
    QStringList categories;  // external ids of categories of the same kind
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
class CatalogueWriter {
public:
    CatalogueWriter(Db& db, qint64 profileId, qint64 maxEntries = 0);

    // Removes the current catalogue. Call inside a transaction.
    void clear();
    // Adds a category unless one with this kind and id exists.
    void addCategory(int itemKind, const QString& externalId, const QString& name);
    // Id of the category of this kind and name, created on first use. For
    // sources that name categories but give them no ids.
    QString categoryByName(int itemKind, const QString& name);
    // Inserts an item and returns its row id. Duplicate references get a suffix.
    qint64 addItem(ItemRow& row);
    // Writes category sizes, the name index and the counts on the profile.
    void finish();

    int count(int kind) const { return m_positions[kind]; }

    // Removes a profile's catalogue rows from the name index and the tables.
    static void wipe(Db& db, qint64 profileId);

private:
    struct Category {
        qint64 rowId;
        int next = 0;
    };
    Db& m_db;
    qint64 m_profileId;
    RawStatement m_insertItem;
    RawStatement m_insertLink;
    int m_positions[4] = {0, 0, 0, 0};
    int m_categoryPositions[3] = {0, 0, 0};
    QHash<QString, Category> m_categories;  // key: kind + '\x1f' + external id
    QHash<QString, QString> m_categoryNames;
    QSet<QString> m_refs[4];
    // Next suffix to try per duplicated reference: duplicates cost O(1) each.
    QHash<QString, int> m_nextSuffix[4];
    qint64 m_maxEntries = 0;
    qint64 m_entries = 0;
};

} // namespace solvane::server
