#pragma once

#include "importers/guide/Xmltv.h"
#include "store/Db.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <stdexcept>

namespace solvane::server {

// Longer programmes are cut to this: a guide's "no information" filler can
// span days, and reads look this far back for programmes still running.
constexpr qint64 kMaxProgrammeSecs = 48 * 3600;

// A live channel of the catalogue, as the guide sees it.
struct GuideChannel {
    QString ref; // the channel's external_id: what clients ask the guide for
    QString name;
    QString epgId;        // tvg-id / epg_channel_id
    qint64 shiftSecs = 0; // tvg-shift
};

// The live channels of a profile's current catalogue, with their tvg-shift.
QList<GuideChannel> guideChannelsOf(Db& db, qint64 profileId);

// "BBC One HD" and "bbc one" alike: case, accents, punctuation and picture
// quality words do not count.
QString normalizedChannelName(const QString& name);

// "+2", "-1.5", "0,5" hours -> seconds (0 for anything unreadable).
qint64 tvgShiftSeconds(const QString& hours);

// More programmes than a guide may hold; the guide in service stays.
struct GuideLimitError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Maps one guide's channel ids to the catalogue's channels: by tvg-id first
// (exactly, then ignoring case), and channels that no tvg-id reaches by
// display name. A guide lists its channels before its programmes; programmes
// of a channel it never listed still find channels by tvg-id.
class GuideMatcher {
public:
    explicit GuideMatcher(const QList<GuideChannel>& channels);
    void addGuideChannel(const QString& id, const QStringList& displayNames);
    // Indexes into the channel list.
    const QList<int>& targets(const QString& guideId);

private:
    void settle();
    const QList<GuideChannel>& m_channels;
    QHash<QString, QList<int>> m_byEpgId; // lower-cased tvg-id -> channels
    QHash<QString, QStringList> m_guideNames;
    QHash<QString, QList<int>> m_targets;
    bool m_settled = false;
};

// Replaces a profile's guide. Programmes are staged in a temporary table while
// the guides are read (no write lock is held meanwhile), then swapped in by one
// short transaction: readers see the old guide until the commit, then the new
// one whole. Times are shifted per channel, programmes outside the window
// [windowStart, windowEnd) dropped, and of two programmes of a channel with the
// same start the first one kept.
class GuideWriter {
public:
    GuideWriter(Db& db, qint64 profileId, QList<GuideChannel> channels, qint64 windowStart, qint64 windowEnd,
                qint64 maxProgrammes);
    ~GuideWriter();

    const QList<GuideChannel>& channels() const { return m_channels; }
    // A programme for catalogue channel `index`, times as the source gives them (before tvg-shift).
    void add(int index, qint64 start, qint64 stop, const QString& title, const QString& description);
    // Reads one XMLTV document into the stage. Returns false if it was not well formed.
    bool addXmltv(QIODevice& in, XmltvStats* stats);
    // How many of the catalogue's channels the last addXmltv() gave programmes to.
    qint64 lastMatched() const { return m_lastMatched; }
    // Swaps the staged programmes in (call with the process's write turn held).
    // False when the profile was deleted meanwhile.
    bool commit();
    qint64 staged() const { return m_staged; }
    // Forgets the programmes staged since staged() was `mark`.
    void dropFrom(qint64 mark);

private:
    void flush(bool all);
    Db& m_db;
    qint64 m_profileId;
    QList<GuideChannel> m_channels;
    qint64 m_windowStart, m_windowEnd, m_maxProgrammes;
    qint64 m_staged = 0;
    qint64 m_lastMatched = 0;
    bool m_pg = false;
    bool m_inTransaction = false;
    QByteArray m_copy; // PostgreSQL: rows in COPY's text format
};

} // namespace solvane::server
