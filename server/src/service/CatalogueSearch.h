#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <future>
#include <list>
#include <memory>
#include <vector>

namespace solvane::server {

class Db;

// Text as search compares it: compatibility-decomposed with the combining marks
// dropped (é -> e, Arabic hamza and harakat forms -> the bare letter), case-folded,
// Arabic tatweel removed, runs of white space as one space, UTF-8. Names and
// queries go through the same folding, so a match is a plain substring match.
QByteArray foldForSearch(const QString& text);

// The names of one kind of one profile's catalogue, as imported by one import
// generation: folded, in catalogue order, in one block of memory. A search is
// one pass over that block, so it costs the same for one letter or ten and
// needs no per-query cache to stay fast.
class NameIndex {
public:
    // Loads the names of the profile's items of `kind` (0 live, 1 movie, 2 series)
    // with the categories they are in.
    static std::shared_ptr<const NameIndex> build(Db& db, qint64 profileId, int kind);

    size_t size() const { return m_ids.size(); }
    size_t bytes() const;
    // Item ids whose folded name contains `needle` (already folded), in catalogue
    // order; with `categoryRow` not 0, only items in that category.
    std::vector<qint64> find(const QByteArray& needle, qint64 categoryRow = 0) const;

private:
    QByteArray m_text;                // folded names, each followed by '\n'
    quint32 m_byteCounts[256] = {};   // how often each byte occurs in m_text
    std::vector<quint32> m_starts;    // where each name starts; one more entry: the end
    std::vector<qint64> m_ids;        // item id of each name
    std::vector<quint32> m_catStarts; // categories of entry i: m_cats[m_catStarts[i] .. m_catStarts[i+1])
    std::vector<qint64> m_cats;       // category row ids
};

// The process's name indexes, shared by the request threads, kept within a
// memory budget (least recently used first out). An index belongs to one
// import generation of a profile; a newer import makes a new one and the old
// one ages out. Two requests that need the same missing index wait for one
// build.
class CatalogueSearch {
public:
    static CatalogueSearch& instance();

    void setBudgetBytes(qint64 bytes);
    qint64 budgetBytes() const;

    // The index for this profile, kind and generation, built with `db` (the
    // caller's connection) when missing.
    std::shared_ptr<const NameIndex> index(Db& db, const QString& dbPath, qint64 profileId, qint64 generation,
                                           int kind);
    // Builds the three indexes of a profile ahead of the first search (after an import).
    void warm(Db& db, const QString& dbPath, qint64 profileId, qint64 generation);
    // Forgets every index of a profile (deleted, or re-imported).
    void forget(const QString& dbPath, qint64 profileId);

    struct Stats {
        int indexes = 0;
        qint64 bytes = 0;
    };
    Stats stats() const;

private:
    using Future = std::shared_future<std::shared_ptr<const NameIndex>>;
    struct Entry {
        QString key;
        qint64 profileId = 0;
        QString dbPath;
        Future future;
        size_t bytes = 0; // 0 while building
    };
    void trimLocked();

    mutable QMutex m_mutex;
    std::list<Entry> m_lru; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_byKey;
    qint64 m_budget = qint64(256) << 20;
    qint64 m_bytes = 0;
};

} // namespace solvane::server
