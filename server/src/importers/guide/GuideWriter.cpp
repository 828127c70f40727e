#include "importers/guide/GuideWriter.h"

#include "store/Pg.h"
#include "store/RawStatement.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace solvane::server {

namespace {

constexpr Sql kChannels{
    "SELECT external_id, name, epg_id, extra FROM items WHERE profile_id=? AND kind=" SV_KIND_LIVE
    " ORDER BY position",
    "SELECT external_id, name, epg_id, extra FROM items WHERE profile_id=$1 AND kind=" SV_KIND_LIVE
    " ORDER BY position"};
// PostgreSQL stages through COPY.
constexpr Sql kStage{
    "INSERT INTO guide_stage(seq, channel, start, stop, title, description) VALUES(?,?,?,?,?,?)", nullptr};
constexpr Sql kUnstageFrom{"DELETE FROM guide_stage WHERE seq>=?", "DELETE FROM guide_stage WHERE seq>=$1"};
constexpr Sql kProfileStatus{"SELECT status FROM profiles WHERE id=?",
                             "SELECT status FROM profiles WHERE id=$1"};
constexpr Sql kDropProgrammes{"DELETE FROM programmes WHERE profile_id=?",
                              "DELETE FROM programmes WHERE profile_id=$1"};
// Of two programmes of a channel with one start, the first the guide gave stays.
constexpr Sql kPublish{
    "INSERT OR IGNORE INTO programmes(profile_id, channel, start, stop, title, description) "
    "SELECT CAST(? AS BIGINT), channel, start, stop, title, description FROM guide_stage ORDER BY seq",
    "INSERT INTO programmes(profile_id, channel, start, stop, title, description) "
    "SELECT CAST($1 AS BIGINT), channel, start, stop, title, description FROM guide_stage ORDER BY seq "
    "ON CONFLICT DO NOTHING"};

} // namespace

QList<GuideChannel> guideChannelsOf(Db& db, qint64 profileId) {
    QList<GuideChannel> out;
    enum { ExternalId, Name, EpgId, Extra };
    Query& q = db.run(kChannels, {profileId});
    while (q.next()) {
        GuideChannel c;
        c.ref = q.value(ExternalId).toString();
        c.name = q.value(Name).toString();
        c.epgId = q.value(EpgId).toString().trimmed();
        const QString extra = q.value(Extra).toString();
        if (extra.contains(QLatin1String("tvg_shift"))) {
            c.shiftSecs = tvgShiftSeconds(QJsonDocument::fromJson(extra.toUtf8())
                                              .object()
                                              .value(QLatin1String("tvg_shift"))
                                              .toString());
        }
        out.append(std::move(c));
    }
    q.finish();
    return out;
}

qint64 tvgShiftSeconds(const QString& hours) {
    QString t = hours.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double h = t.toDouble(&ok);
    // More than a day either way is no time zone.
    if (!ok || !(h >= -24 && h <= 24)) {
        return 0;
    }
    return qRound64(h * 3600);
}

QString normalizedChannelName(const QString& name) {
    static const QSet<QString> kQuality = {
        QStringLiteral("hd"),    QStringLiteral("fhd"),  QStringLiteral("uhd"),  QStringLiteral("sd"),
        QStringLiteral("4k"),    QStringLiteral("8k"),   QStringLiteral("hevc"), QStringLiteral("h265"),
        QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("hq"),   QStringLiteral("fullhd")};
    const QString folded = name.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString out;
    QString word;
    auto endWord = [&] {
        if (!word.isEmpty() && !kQuality.contains(word)) {
            out += word;
        }
        word.clear();
    };
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            endWord();
        }
    }
    endWord();
    return out;
}

GuideMatcher::GuideMatcher(const QList<GuideChannel>& channels) : m_channels(channels) {
    for (int i = 0; i < m_channels.size(); ++i) {
        if (!m_channels[i].epgId.isEmpty()) {
            m_byEpgId[m_channels[i].epgId.toLower()].append(i);
        }
    }
}

void GuideMatcher::addGuideChannel(const QString& id, const QStringList& displayNames) {
    if (!m_settled && !m_guideNames.contains(id)) {
        m_guideNames.insert(id, displayNames);
    }
}

void GuideMatcher::settle() {
    m_settled = true;
    // Channels a listed guide id reaches by tvg-id take no programmes by name.
    QSet<int> byId;
    for (auto it = m_guideNames.cbegin(); it != m_guideNames.cend(); ++it) {
        for (int i : m_byEpgId.value(it.key().toLower())) {
            byId.insert(i);
        }
    }
    QHash<QString, QString> byName; // normalized display name -> guide id (the first listed)
    for (auto it = m_guideNames.cbegin(); it != m_guideNames.cend(); ++it) {
        for (const QString& n : it.value()) {
            const QString key = normalizedChannelName(n);
            if (!key.isEmpty() && !byName.contains(key)) {
                byName.insert(key, it.key());
            }
        }
    }
    for (int i = 0; i < m_channels.size(); ++i) {
        if (byId.contains(i)) {
            continue;
        }
        const QString key = normalizedChannelName(m_channels[i].name);
        const auto hit = byName.constFind(key);
        if (hit != byName.constEnd()) {
            m_targets[hit.value()].append(i);
        }
    }
    m_guideNames.clear();
}

const QList<int>& GuideMatcher::targets(const QString& guideId) {
    if (!m_settled) {
        settle();
        // Name matches were filed first; the tvg-id ones join them below.
        for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
            it.value() = m_byEpgId.value(it.key().toLower()) + it.value();
        }
    }
    auto it = m_targets.find(guideId);
    if (it == m_targets.end()) {
        it = m_targets.insert(guideId, m_byEpgId.value(guideId.toLower()));
    }
    return it.value();
}

GuideWriter::GuideWriter(Db& db, qint64 profileId, QList<GuideChannel> channels, qint64 windowStart,
                         qint64 windowEnd, qint64 maxProgrammes)
    : m_db(db), m_profileId(profileId), m_channels(std::move(channels)), m_windowStart(windowStart),
      m_windowEnd(windowEnd), m_maxProgrammes(maxProgrammes), m_pg(db.isPostgres()) {
    // A temporary table is the connection's own: staging takes no lock on the
    // guide in service, and another process's stage never meets this one.
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS guide_stage"));
    if (!m_pg) {
        // The stage on disk, not in memory: a guide may stage millions of rows,
        // and the memory it takes stays the page cache's.
        m_db.exec(QStringLiteral("PRAGMA temp_store=FILE"));
    }
    m_db.exec(QStringLiteral("CREATE TEMP TABLE guide_stage(seq BIGINT, channel TEXT, start BIGINT, "
                             "stop BIGINT, title TEXT, description TEXT)"));
    if (!m_pg) {
        // A deferred transaction that writes only the temporary table: rows go in
        // fast and the database's write lock is not taken.
        m_db.exec(QStringLiteral("BEGIN"));
        m_inTransaction = true;
    }
}

GuideWriter::~GuideWriter() {
    try {
        if (m_inTransaction) {
            m_db.rollback();
        }
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS guide_stage"));
        if (!m_pg) {
            m_db.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        }
    } catch (...) {
    }
}

void GuideWriter::add(int index, qint64 start, qint64 stop, const QString& title,
                      const QString& description) {
    const GuideChannel& c = m_channels[index];
    start += c.shiftSecs;
    stop += c.shiftSecs;
    if (stop <= start) {
        return;
    }
    stop = qMin(stop, start + kMaxProgrammeSecs);
    if (stop <= m_windowStart || start >= m_windowEnd) {
        return;
    }
    if (m_maxProgrammes > 0 && m_staged >= m_maxProgrammes) {
        throw GuideLimitError("too many programmes");
    }
    const qint64 seq = m_staged++;
    if (m_pg) {
        copyField(m_copy, seq);
        copyField(m_copy, c.ref, false);
        copyField(m_copy, start);
        copyField(m_copy, stop);
        copyField(m_copy, title, false);
        copyField(m_copy, description);
        copyEndRow(m_copy);
        flush(false);
        return;
    }
    RawStatement& st = m_db.raw(kStage);
    st.integer(1, seq);
    st.text(2, c.ref, false);
    st.integer(3, start);
    st.integer(4, stop);
    st.text(5, title, false);
    st.text(6, description);
    st.exec();
}

void GuideWriter::flush(bool all) {
    if (!m_copy.isEmpty() && (all || m_copy.size() >= (4 << 20))) {
        m_db.pg().copyIn("COPY guide_stage(seq, channel, start, stop, title, description) FROM STDIN",
                         m_copy);
        m_copy.clear();
    }
}

void GuideWriter::dropFrom(qint64 mark) {
    if (mark >= m_staged) {
        return;
    }
    if (m_pg) {
        flush(true);
    }
    m_db.run(kUnstageFrom, {mark});
    m_staged = mark;
}

bool GuideWriter::addXmltv(QIODevice& in, XmltvStats* stats) {
    GuideMatcher matcher(m_channels);
    // A programme without a stop time ends where the channel's next one starts.
    QHash<QString, XmltvProgramme> openEnded;
    QSet<int> matched;
    auto deliver = [&](const XmltvProgramme& p) {
        for (int i : matcher.targets(p.channel)) {
            matched.insert(i);
            add(i, p.start, p.stop, p.title, p.description);
        }
    };
    const bool ok = readXmltv(
        in, [&](const QString& id, const QStringList& names) { matcher.addGuideChannel(id, names); },
        [&](XmltvProgramme&& p) {
            if (matcher.targets(p.channel).isEmpty()) {
                return; // a channel the catalogue does not have
            }
            auto pending = openEnded.find(p.channel);
            if (pending != openEnded.end()) {
                pending->stop = p.start;
                deliver(*pending);
                openEnded.erase(pending);
            }
            if (p.stop == 0) {
                openEnded.insert(p.channel, std::move(p));
                return;
            }
            deliver(p);
        },
        stats);
    m_lastMatched = matched.size();
    return ok;
}

bool GuideWriter::commit() {
    if (m_pg) {
        flush(true);
        Transaction tx(m_db);
        m_db.lockProfile(m_profileId);
        const QVariant status = m_db.scalar(kProfileStatus, {m_profileId});
        if (!status.isValid() || status.toString() == QLatin1String("deleted")) {
            return false;
        }
        m_db.run(kDropProgrammes, {m_profileId});
        m_db.run(kPublish, {m_profileId});
        tx.commit();
        return true;
    }
    m_db.commit();
    m_inTransaction = false;
    Transaction tx(m_db);
    const QVariant status = m_db.scalar(kProfileStatus, {m_profileId});
    if (!status.isValid() || status.toString() == QLatin1String("deleted")) {
        return false;
    }
    m_db.run(kDropProgrammes, {m_profileId});
    m_db.run(kPublish, {m_profileId});
    tx.commit();
    return true;
}

} // namespace solvane::server
