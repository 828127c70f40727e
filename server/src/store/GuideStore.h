#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace solvane::server {

class Db;

// One programme as read; the texts are valid during the call it is handed to.
struct Programme {
    qint64 start = 0;
    qint64 stop = 0;
    QByteArrayView title;
    QByteArrayView description;
};

// How one guide source of a profile read at its last import.
struct GuideResultRow {
    qint64 profileId = 0;
    QString origin; // "user" or the source's own
    QString url;
    QString state; // "read", "unreachable" or "not_guide"
    QString reason;
    qint64 channels = 0;
    qint64 programmes = 0;
    QString checkedAt;
};

// A profile's programme guide as the endpoints read it. Every read sees one
// state of the guide, never half of a swap by an import.
class GuideStore {
public:
    explicit GuideStore(Db& db) : m_db(db) {}

    // For each channel of `channels`, in order: the programme on at `now` and
    // the first one starting at or after its end (or after now); null for none.
    using NowNext = std::function<void(int channel, const Programme* now, const Programme* next)>;
    void nowNext(qint64 profileId, const QStringList& channels, qint64 now, const NowNext& fn);

    // The programmes overlapping [from, to), channel by channel in the order
    // of `channels`, each channel's by start.
    using InRange = std::function<void(int channel, const Programme& p)>;
    void range(qint64 profileId, const QStringList& channels, qint64 from, qint64 to, const InRange& fn);

    // The last import's results of one profile, or of all the account's when
    // `profileId` is 0, by profile and in the order the sources were read.
    QList<GuideResultRow> results(qint64 account, qint64 profileId);
    // Replaces the profile's results (`profileId` of the rows is not read).
    void setResults(qint64 profileId, const QList<GuideResultRow>& rows);

private:
    Db& m_db;
};

} // namespace solvane::server
