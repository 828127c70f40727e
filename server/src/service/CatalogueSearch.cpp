#include "service/CatalogueSearch.h"

#include "importers/CatalogueWriter.h"
#include "store/Db.h"
#include "store/RawStatement.h"

#include <algorithm>
#include <cstring>

namespace solvane::server {

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Appends folded ASCII text; `space` carries a pending separator between calls.
void foldAscii(QByteArrayView in, QByteArray& out) {
    bool space = false;
    const qsizetype start = out.size();
    for (char c : in) {
        if (isAsciiSpace(c)) {
            space = true;
            continue;
        }
        if (space && out.size() > start) {
            out.append(' ');
        }
        space = false;
        out.append(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
}

bool isAscii(QByteArrayView in) {
    for (char c : in) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray foldForSearch(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        const QByteArray latin = text.toLatin1();
        foldAscii(latin, out);
        return out;
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || c.unicode() == 0x0640) {
            continue; // accents, harakat, hamza marks, tatweel
        }
        kept.append(c);
    }
    const QString folded = kept.toCaseFolded();
    QString collapsed;
    collapsed.reserve(folded.size());
    bool space = false;
    for (QChar c : folded) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !collapsed.isEmpty()) {
            collapsed.append(QLatin1Char(' '));
        }
        space = false;
        collapsed.append(c);
    }
    return collapsed.toUtf8();
}

namespace {

constexpr Sql kNames{"SELECT id, name FROM items WHERE profile_id=? AND kind=? ORDER BY position",
                     "SELECT id, name FROM items WHERE profile_id=$1 AND kind=$2 ORDER BY position"};
constexpr Sql kMemberships{
    "SELECT l.item_id, l.category_id FROM item_categories l JOIN categories k ON k.id=l.category_id "
    "WHERE k.profile_id=? AND k.kind=?",
    "SELECT l.item_id, l.category_id FROM item_categories l JOIN categories k ON k.id=l.category_id "
    "WHERE k.profile_id=$1 AND k.kind=$2"};

} // namespace

std::shared_ptr<const NameIndex> NameIndex::build(Db& db, qint64 profileId, int kind) {
    auto idx = std::make_shared<NameIndex>();
    enum { Id, Name };
    RawStatement& q = db.raw(kNames);
    q.integer(1, profileId);
    q.integer(2, kind);
    while (q.step()) {
        idx->m_ids.push_back(q.int64(Id));
        idx->m_starts.push_back(quint32(idx->m_text.size()));
        const QByteArrayView name = q.utf8(Name);
        if (isAscii(name)) {
            foldAscii(name, idx->m_text);
        } else {
            idx->m_text.append(foldForSearch(QString::fromUtf8(name)));
        }
        idx->m_text.append('\n');
    }
    q.reset();
    idx->m_starts.push_back(quint32(idx->m_text.size()));
    idx->m_text.squeeze();
    for (char c : std::as_const(idx->m_text)) {
        ++idx->m_byteCounts[static_cast<unsigned char>(c)];
    }

    // Category membership, as compressed rows: entry i's categories are
    // m_cats[m_catStarts[i] .. m_catStarts[i + 1]).
    std::vector<std::pair<qint64, quint32>> byId;
    byId.reserve(idx->m_ids.size());
    for (size_t i = 0; i < idx->m_ids.size(); ++i) {
        byId.emplace_back(idx->m_ids[i], quint32(i));
    }
    std::sort(byId.begin(), byId.end());
    std::vector<std::pair<quint32, qint64>> links;
    enum { ItemId, CategoryId };
    RawStatement& c = db.raw(kMemberships);
    const QString kindText = categoryKindName(kind);
    c.integer(1, profileId);
    c.text(2, kindText, false);
    while (c.step()) {
        const qint64 item = c.int64(ItemId);
        const auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(item, quint32(0)));
        if (it != byId.end() && it->first == item) {
            links.emplace_back(it->second, c.int64(CategoryId));
        }
    }
    c.reset();
    if (!links.empty()) {
        std::sort(links.begin(), links.end());
        idx->m_catStarts.assign(idx->m_ids.size() + 1, 0);
        idx->m_cats.reserve(links.size());
        size_t l = 0;
        for (size_t i = 0; i < idx->m_ids.size(); ++i) {
            idx->m_catStarts[i] = quint32(idx->m_cats.size());
            while (l < links.size() && links[l].first == i) {
                idx->m_cats.push_back(links[l].second);
                ++l;
            }
        }
        idx->m_catStarts[idx->m_ids.size()] = quint32(idx->m_cats.size());
    }
    return idx;
}

size_t NameIndex::bytes() const {
    return size_t(m_text.capacity()) + m_starts.capacity() * sizeof(quint32) +
           m_ids.capacity() * sizeof(qint64) + m_catStarts.capacity() * sizeof(quint32) +
           m_cats.capacity() * sizeof(qint64) + sizeof(NameIndex);
}

std::vector<qint64> NameIndex::find(const QByteArray& needle, qint64 categoryRow) const {
    std::vector<qint64> out;
    auto wanted = [&](size_t entry) {
        if (!categoryRow) {
            return true;
        }
        if (m_catStarts.empty()) {
            return false;
        }
        for (quint32 i = m_catStarts[entry]; i < m_catStarts[entry + 1]; ++i) {
            if (m_cats[i] == categoryRow) {
                return true;
            }
        }
        return false;
    };
    if (needle.isEmpty()) {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            if (wanted(i)) {
                out.push_back(m_ids[i]);
            }
        }
        return out;
    }
    const char* text = m_text.constData();
    const size_t length = size_t(m_text.size());
    const size_t needleLength = size_t(needle.size());
    // The needle's rarest byte in this text: looking for it first (memchr) and
    // comparing the whole needle around it has nothing to set up per call, so it
    // stays cheap when hits are many, where a general substring search restarted
    // at every name pays its set-up each time (measured: p99 1.0 ms against 2.5
    // ms of glibc memmem over 150,000 names).
    size_t anchor = 0;
    for (size_t i = 1; i < needleLength; ++i) {
        if (m_byteCounts[static_cast<unsigned char>(needle[qsizetype(i)])] <
            m_byteCounts[static_cast<unsigned char>(needle[qsizetype(anchor)])]) {
            anchor = i;
        }
    }
    const char anchorByte = needle[qsizetype(anchor)];
    auto next = [&](size_t from) -> const char* {
        if (from + needleLength > length) {
            return nullptr;
        }
        const char* p = text + from + anchor;
        const char* end = text + length;
        while (p < end) {
            const char* a = static_cast<const char*>(memchr(p, anchorByte, size_t(end - p)));
            if (!a) {
                return nullptr;
            }
            const char* start = a - anchor;
            if (size_t(end - start) >= needleLength && memcmp(start, needle.constData(), needleLength) == 0) {
                return start;
            }
            p = a + 1;
        }
        return nullptr;
    };
    size_t pos = 0;
    size_t entry = 0; // no hit can lie in an entry before this one
    while (pos < length) {
        const char* hit = next(pos);
        if (!hit) {
            break;
        }
        const quint32 at = quint32(hit - text);
        // Hits mostly land in the next few names; look there before searching.
        if (m_starts[entry + 1] <= at) {
            entry = size_t(std::upper_bound(m_starts.begin() + qsizetype(entry) + 1, m_starts.end(), at) -
                           m_starts.begin()) -
                    1;
        }
        if (wanted(entry)) {
            out.push_back(m_ids[entry]);
        }
        // A folded needle holds no '\n', so a hit never spans two names; go on
        // with the next name.
        pos = m_starts[entry + 1];
        ++entry;
        if (entry >= m_ids.size()) {
            break;
        }
    }
    return out;
}

CatalogueSearch& CatalogueSearch::instance() {
    static CatalogueSearch search;
    return search;
}

void CatalogueSearch::setBudgetBytes(qint64 bytes) {
    QMutexLocker lock(&m_mutex);
    m_budget = bytes;
    trimLocked();
}

qint64 CatalogueSearch::budgetBytes() const {
    QMutexLocker lock(&m_mutex);
    return m_budget;
}

std::shared_ptr<const NameIndex> CatalogueSearch::index(Db& db, const QString& dbPath, qint64 profileId,
                                                        qint64 generation, int kind) {
    const QString key = dbPath + QStringLiteral("|%1|%2|%3").arg(profileId).arg(generation).arg(kind);
    std::shared_ptr<std::promise<std::shared_ptr<const NameIndex>>> promise;
    Future future;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_byKey.find(key);
        if (it != m_byKey.end()) {
            m_lru.splice(m_lru.begin(), m_lru, it.value());
            future = it.value()->future;
        } else {
            promise = std::make_shared<std::promise<std::shared_ptr<const NameIndex>>>();
            future = promise->get_future().share();
            m_lru.push_front(Entry{key, profileId, dbPath, future, 0});
            m_byKey.insert(key, m_lru.begin());
        }
    }
    if (promise) {
        try {
            std::shared_ptr<const NameIndex> built = NameIndex::build(db, profileId, kind);
            promise->set_value(built);
            QMutexLocker lock(&m_mutex);
            auto it = m_byKey.find(key);
            if (it != m_byKey.end()) {
                it.value()->bytes = built->bytes();
                m_bytes += qint64(built->bytes());
                trimLocked();
            }
            return built;
        } catch (...) {
            promise->set_exception(std::current_exception());
            QMutexLocker lock(&m_mutex);
            auto it = m_byKey.find(key);
            if (it != m_byKey.end()) {
                m_lru.erase(it.value());
                m_byKey.erase(it);
            }
            throw;
        }
    }
    return future.get();
}

void CatalogueSearch::warm(Db& db, const QString& dbPath, qint64 profileId, qint64 generation) {
    if (budgetBytes() <= 0) {
        return;
    }
    for (int kind : {KindLive, KindMovie, KindSeries}) {
        index(db, dbPath, profileId, generation, kind);
    }
}

void CatalogueSearch::forget(const QString& dbPath, qint64 profileId) {
    QMutexLocker lock(&m_mutex);
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        // One still being built is left to finish; it ages out like any other.
        if (it->profileId == profileId && it->dbPath == dbPath && it->bytes > 0) {
            m_bytes -= qint64(it->bytes);
            m_byKey.remove(it->key);
            it = m_lru.erase(it);
        } else {
            ++it;
        }
    }
}

CatalogueSearch::Stats CatalogueSearch::stats() const {
    QMutexLocker lock(&m_mutex);
    return Stats{int(m_lru.size()), m_bytes};
}

void CatalogueSearch::trimLocked() {
    // The most recently used index always stays, even when it alone is over the budget.
    while (m_bytes > m_budget && m_lru.size() > 1) {
        auto victim = m_lru.end();
        for (auto it = std::prev(m_lru.end()); it != m_lru.begin(); --it) {
            if (it->bytes > 0) {
                victim = it;
                break;
            }
        }
        if (victim == m_lru.end()) {
            return;
        }
        m_bytes -= qint64(victim->bytes);
        m_byKey.remove(victim->key);
        m_lru.erase(victim);
    }
}

} // namespace solvane::server
