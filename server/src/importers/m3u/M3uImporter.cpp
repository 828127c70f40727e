#include "importers/m3u/M3uImporter.h"

#include "importers/m3u/M3uClassifier.h"
#include "util/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace solvane::server {

namespace {

QStringList splitGroups(const QString& group) {
    QStringList out;
    if (group.isEmpty()) {
        return out;
    }
    if (!group.contains(QLatin1Char(';'))) {
        const QString t = group.trimmed();
        if (!t.isEmpty()) {
            out.append(t);
        }
        return out;
    }
    for (const QString& g : group.split(QLatin1Char(';'))) {
        const QString t = g.trimmed();
        if (!t.isEmpty() && !out.contains(t)) {
            out.append(t);
        }
    }
    return out;
}

QString extraOf(const M3uEntry& e) {
    QJsonObject o;
    if (!e.userAgent.isEmpty()) {
        o.insert(QStringLiteral("user_agent"), e.userAgent);
    }
    if (!e.referrer.isEmpty()) {
        o.insert(QStringLiteral("referrer"), e.referrer);
    }
    if (!e.origin.isEmpty()) {
        o.insert(QStringLiteral("origin"), e.origin);
    }
    if (!e.cookie.isEmpty()) {
        o.insert(QStringLiteral("cookie"), e.cookie);
    }
    const std::pair<const char*, const QString*> catchup[] = {{"catchup", &e.catchup},
                                                              {"catchup_days", &e.catchupDays},
                                                              {"catchup_source", &e.catchupSource},
                                                              {"tvg_shift", &e.tvgShift}};
    for (const auto& [key, value] : catchup) {
        if (!value->isEmpty()) {
            o.insert(QLatin1String(key), *value);
        }
    }
    return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

namespace {

// What the parsing thread hands over for one entry: everything that does not
// need the database, worked out beside the writer.
struct PreparedEntry {
    M3uEntry entry;
    Classified kind;
    QStringList groups;
    QString extra;
    QString externalId;
    QString seriesKey; // episodes: lower-cased, simplified series name
};

// A bounded hand-over from the parsing thread to the writing one: the parser
// waits when the writer is behind, so memory stays at a few batches.
class EntryQueue {
public:
    using Batch = std::vector<PreparedEntry>;

    // Parser side; false once the writer has given up. Hands back a batch the
    // writer is done with, to be freed on this thread: strings freed on the
    // thread that made them keep the allocator from contending.
    bool push(Batch&& batch, Batch* spent) {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_batches.size() < kMaxBatches || m_cancelled; });
        if (m_cancelled) {
            return false;
        }
        m_batches.push_back(std::move(batch));
        if (!m_spent.empty()) {
            *spent = std::move(m_spent.back());
            m_spent.pop_back();
        }
        m_ready.notify_one();
        return true;
    }
    // Writer side: a batch written.
    void giveBack(Batch&& batch) {
        std::lock_guard lock(m_mutex);
        if (m_spent.size() < kMaxBatches) {
            m_spent.push_back(std::move(batch));
        }
    }
    void close(std::exception_ptr error = nullptr) {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_error = error;
        m_ready.notify_one();
    }
    // Writer side; false at the end of the playlist.
    bool pop(Batch* out) {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty()) {
            if (m_error) {
                std::rethrow_exception(m_error);
            }
            return false;
        }
        *out = std::move(m_batches.front());
        m_batches.pop_front();
        m_space.notify_one();
        return true;
    }
    void cancel() {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_batches.clear();
        m_spent.clear();
        m_space.notify_all();
    }

private:
    static constexpr size_t kMaxBatches = 8;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<Batch> m_batches;
    std::vector<Batch> m_spent;
    bool m_closed = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
};

constexpr size_t kBatchEntries = 256;

void prepare(M3uEntry&& e, PreparedEntry* out) {
    out->kind = classifyEntry(e);
    out->groups = splitGroups(e.group);
    out->extra = extraOf(e);
    out->externalId = json::stableId(e.url);
    if (out->kind.kind == EntryKind::Episode) {
        out->seriesKey = out->kind.seriesName.toLower().simplified();
    }
    out->entry = std::move(e);
}

} // namespace

M3uImportStats importM3u(QIODevice& in, const QUrl& base, CatalogueWriter& writer, int maxLineBytes) {
    M3uImportStats stats;
    // Lower-cased series name -> row id, the name kept as two independent
    // 64-bit hashes (seeded per process): a playlist of a series of its own per
    // entry would otherwise hold every name. Names whose first hash matches
    // and second does not go to an exact map.
    struct SeriesSlot {
        quint64 check;
        qint64 id;
    };
    QHash<quint64, SeriesSlot> seriesIds;
    QHash<QString, qint64> collidedSeries;
    const size_t seed = QHashSeed::globalSeed();
    const size_t checkSeed = seed ^ size_t(0x9e3779b97f4a7c15ULL);
    auto write = [&](PreparedEntry& p) {
        const M3uEntry& e = p.entry;
        const Classified& c = p.kind;
        ItemRow row;
        row.url = e.url;
        row.image = e.logo;
        row.extra = p.extra;
        if (c.kind == EntryKind::Episode) {
            const quint64 hash = qHash(p.seriesKey, seed);
            const quint64 check = qHash(p.seriesKey, checkSeed);
            const auto slot = seriesIds.constFind(hash);
            const bool collided = slot != seriesIds.constEnd() && slot->check != check;
            qint64 seriesId = collided                       ? collidedSeries.value(p.seriesKey)
                              : slot != seriesIds.constEnd() ? slot->id
                                                             : 0;
            if (!seriesId) {
                ItemRow s;
                s.kind = KindSeries;
                s.externalId = json::stableId(QStringLiteral("series:") + p.seriesKey);
                s.name = c.seriesName;
                s.image = e.logo;
                for (const QString& g : std::as_const(p.groups)) {
                    s.categories.append(writer.categoryByName(KindSeries, g));
                }
                seriesId = writer.addItem(s);
                if (collided) {
                    collidedSeries.insert(p.seriesKey, seriesId);
                } else {
                    seriesIds.insert(hash, SeriesSlot{check, seriesId});
                }
                ++stats.series;
            }
            row.kind = KindEpisode;
            row.externalId = p.externalId;
            row.name = c.episodeTitle.isEmpty() ? e.name : c.episodeTitle;
            row.seriesId = seriesId;
            row.season = c.season;
            row.episode = c.episode > 0 ? QVariant(c.episode) : QVariant();
            writer.addItem(row);
            ++stats.episodes;
            return;
        }
        row.kind = c.kind == EntryKind::Movie ? KindMovie : KindLive;
        row.externalId = p.externalId;
        row.name = e.name;
        row.epgId = e.tvgId;
        if (c.year > 0) {
            row.year = c.year;
        }
        for (const QString& g : std::as_const(p.groups)) {
            row.categories.append(writer.categoryByName(row.kind, g));
        }
        writer.addItem(row);
        ++(row.kind == KindMovie ? stats.movies : stats.live);
    };

    // The playlist is read, parsed and classified on a thread of its own while
    // this one writes: the database is the slower half, and it never waits for
    // the text.
    EntryQueue queue;
    M3uStats parserStats;
    std::thread reader([&] {
        try {
            EntryQueue::Batch batch;
            batch.reserve(kBatchEntries);
            bool open = true;
            M3uParser parser(base, [&](M3uEntry&& e) {
                if (!open) {
                    return;
                }
                batch.emplace_back();
                prepare(std::move(e), &batch.back());
                if (batch.size() >= kBatchEntries) {
                    EntryQueue::Batch spent;
                    open = queue.push(std::move(batch), &spent);
                    spent.clear();
                    batch = std::move(spent);
                    batch.reserve(kBatchEntries);
                }
            });
            parser.setMaxLineBytes(maxLineBytes);
            QByteArray buf(256 * 1024, Qt::Uninitialized);
            while (open) {
                const qint64 n = in.read(buf.data(), buf.size());
                if (n <= 0) {
                    break;
                }
                parser.feed(QByteArrayView(buf.constData(), n));
            }
            if (open) {
                parser.finish();
                if (!batch.empty()) {
                    EntryQueue::Batch spent;
                    queue.push(std::move(batch), &spent);
                }
            }
            parserStats = parser.stats();
            queue.close();
        } catch (...) {
            queue.close(std::current_exception());
        }
    });
    try {
        EntryQueue::Batch batch;
        while (queue.pop(&batch)) {
            for (PreparedEntry& p : batch) {
                write(p);
            }
            queue.giveBack(std::move(batch));
            batch = {};
        }
    } catch (...) {
        queue.cancel();
        reader.join();
        throw;
    }
    reader.join();
    stats.parser = parserStats;
    return stats;
}

} // namespace solvane::server
