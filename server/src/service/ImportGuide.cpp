#include "importers/guide/GuideSource.h"
#include "importers/guide/GuideWriter.h"
#include "importers/guide/XtreamEpg.h"
#include "service/ImportManager.h"
#include "store/GuideStore.h"
#include "store/ProfileStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcGuide, "solvane.server.guide")

namespace solvane::server {

namespace {

// Downloads to a temporary file so the guide is parsed from disk: a slow
// source never holds anything but this job.
bool download(Fetcher& fetcher, const QUrl& url, QTemporaryFile& file, QString* error) {
    FetchError fe;
    bool stored = false;
    if (!file.open() || !fetcher.saveTo(url, file, &fe, &stored)) {
        *error = stored ? fe.message : QStringLiteral("the server could not store the guide");
        return false;
    }
    file.seek(0);
    return true;
}

// Addresses carry a panel's password in the query: logs get the host only.
QString forLog(const QUrl& url) {
    return url.scheme() + QStringLiteral("://") + url.host() + url.path();
}

// What one guide source gave; kept per profile until the next refresh.
using SourceResult = GuideResultRow;

// The address as its owner sees it: the addresses a source names go without their
// query (a panel's and many playlists' carry the account's password there).
QString shown(const QUrl& url, const QString& origin) {
    return origin == QLatin1String("user") ? url.toString() : url.adjusted(QUrl::RemoveQuery).toString();
}

void record(Db& db, QMutex& writeLock, qint64 profileId, const QList<SourceResult>& results) {
    try {
        WriteTurn writing(db, writeLock);
        Transaction tx(db);
        // A profile deleted meanwhile keeps none.
        const std::optional<QString> status = ProfileStore(db).status(profileId);
        if (!status || *status == QLatin1String("deleted")) {
            return;
        }
        QList<GuideResultRow> rows = results;
        const QString now = nowIso();
        for (GuideResultRow& r : rows) {
            r.checkedAt = now;
        }
        GuideStore(db).setResults(profileId, rows);
        tx.commit();
    } catch (const std::exception& e) {
        qCWarning(lcGuide) << "profile" << profileId << "guide results not kept:" << e.what();
    }
}

} // namespace

void ImportManager::refreshGuide(Db& db, qint64 profileId, const GuideSources& given) {
    QElapsedTimer timer;
    timer.start();
    QList<SourceResult> results;
    // Recorded however the refresh ends.
    struct Recorder {
        Db& db;
        QMutex& lock;
        qint64 id;
        QList<SourceResult>& results;
        ~Recorder() { record(db, lock, id, results); }
    } recorder{db, m_writeLock, profileId, results};
    try {
        GuideSources sources = given;
        {
            QStringList own;
            for (const GuideUrlRow& u : ProfileStore(db).guideUrls(0, profileId)) {
                own.append(u.url);
            }
            if (!own.isEmpty()) {
                // The user's addresses replace the source's own, the panel's too.
                sources.xmltvUrls = own;
                sources.origin = QStringLiteral("user");
                sources.panel = nullptr;
            }
        }
        const QList<GuideChannel> channels = guideChannelsOf(db, profileId);
        // The window kept: from the start of yesterday (UTC) to a week ahead.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 windowStart = (now / 86400 - 1) * 86400;
        const qint64 windowEnd = now + 7 * 86400;
        GuideWriter writer(db, profileId, channels, windowStart, windowEnd, m_config.maxGuideProgrammes);

        // Every download of the guide together has a budget of its own.
        const QDeadlineTimer budget(qint64(m_config.guideBudgetSeconds) * 1000);
        FetchPolicy policy = fetchPolicy();
        policy.deadline = budget;
        policy.maxBytes = m_config.maxGuideBytes;
        Fetcher fetcher(policy);
        QDir().mkpath(m_config.dataDir + QStringLiteral("/tmp"));
        int usable = 0;
        int tried = 0;
        // A catalogue without live channels has no use for a guide: nothing is
        // downloaded, and an old guide goes.
        const QStringList addresses = channels.isEmpty() ? QStringList() : sources.xmltvUrls;
        for (const QString& address : addresses) {
            const QUrl url(address);
            ++tried;
            SourceResult& result = results.emplaceBack();
            result.origin = sources.origin.isEmpty() ? QStringLiteral("playlist") : sources.origin;
            result.url = shown(url, result.origin);
            result.state = QStringLiteral("unreachable");
            QTemporaryFile file(m_config.dataDir + QStringLiteral("/tmp/guide-XXXXXX"));
            QString error;
            if (budget.hasExpired()) {
                qCWarning(lcGuide).noquote()
                    << "profile" << profileId << "guide" << forLog(url) << "not read: the guide's time is up";
                result.reason = QStringLiteral("The guides took longer than this server allows.");
                continue;
            }
            if (!download(fetcher, url, file, &error)) {
                qCWarning(lcGuide).noquote()
                    << "profile" << profileId << "guide" << forLog(url) << "not read:" << error;
                result.reason = error;
                continue;
            }
            const qint64 before = writer.staged();
            GuideSource xml(file, 4 * m_config.maxGuideBytes);
            XmltvStats st;
            const bool wellFormed = writer.addXmltv(xml, &st);
            if (!wellFormed || xml.failed()) {
                // A cut or broken guide adds nothing rather than half a week.
                writer.dropFrom(before);
                qCWarning(lcGuide).noquote()
                    << "profile" << profileId << "guide" << forLog(url) << "not used:"
                    << (xml.failed() ? QStringLiteral("damaged, cut short or too large") : st.error);
                result.state = QStringLiteral("not_guide");
                result.reason = xml.failed()
                                    ? QStringLiteral("The guide is damaged, cut short or too large.")
                                    : QStringLiteral("This address does not lead to an XMLTV guide.");
                continue;
            }
            if (st.channels == 0 && st.programmes == 0) {
                result.state = QStringLiteral("not_guide");
                result.reason = QStringLiteral("This address does not lead to an XMLTV guide.");
                continue;
            }
            result.state = QStringLiteral("read");
            result.channels = writer.lastMatched();
            result.programmes = writer.staged() - before;
            ++usable;
        }
        if (sources.panel && writer.staged() == 0 && !channels.isEmpty()) {
            // No usable xmltv.php: ask the panel stream by stream, once per guide
            // id (channels sharing one share its programmes), for a bounded number.
            FetchPolicy panelPolicy = fetchPolicy();
            panelPolicy.deadline = budget;
            panelPolicy.maxBytes = qMin(panelPolicy.maxBytes, m_config.maxPanelBytes);
            Fetcher panelFetcher(panelPolicy);
            XtreamClient client(panelFetcher, *sources.panel);
            QHash<QString, QList<int>> byGuideId;
            QList<QString> order;
            for (int i = 0; i < channels.size(); ++i) {
                const QString key = channels[i].epgId.toLower();
                if (key.isEmpty()) {
                    continue;
                }
                if (!byGuideId.contains(key)) {
                    order.append(key);
                }
                byGuideId[key].append(i);
            }
            int asked = 0;
            int answered = 0;
            int withProgrammes = 0;
            qint64 matchedChannels = 0;
            for (const QString& key : std::as_const(order)) {
                if (asked >= kMaxStreamGuides) {
                    break;
                }
                ++asked;
                const QList<int>& targets = byGuideId[key];
                QJsonValue answer;
                QString error;
                if (!client.fetchStreamEpg(channels[targets.first()].ref, &answer, &error)) {
                    if (answered == 0 && asked >= 3) {
                        qCWarning(lcGuide).noquote()
                            << "profile" << profileId << "panel guide not read:" << error;
                        break; // a panel that answers none of the first few answers none
                    }
                    continue;
                }
                ++answered;
                const QList<XmltvProgramme> programmes = parseXtreamEpg(answer);
                withProgrammes += !programmes.isEmpty();
                matchedChannels += programmes.isEmpty() ? 0 : targets.size();
                for (const XmltvProgramme& p : programmes) {
                    for (int i : targets) {
                        writer.add(i, p.start, p.stop, p.title, p.description);
                    }
                }
                if (asked >= 3 && withProgrammes == 0) {
                    break; // a panel without a guide for the first few has none
                }
            }
            SourceResult& result = results.emplaceBack();
            result.origin = QStringLiteral("panel_streams");
            result.url = QUrl(sources.panel->server).adjusted(QUrl::RemoveQuery).toString();
            if (answered > 0) {
                ++usable;
                result.state = QStringLiteral("read");
                result.channels = matchedChannels;
                result.programmes = writer.staged();
            } else {
                result.state = QStringLiteral("unreachable");
                result.reason = QStringLiteral("The panel gave no guide for its channels.");
            }
        }
        if (usable == 0 && (tried > 0 || (sources.panel && !channels.isEmpty()))) {
            qCWarning(lcGuide) << "profile" << profileId << "has no guide it could read; the old one stays";
            return;
        }
        WriteTurn writing(db, m_writeLock);
        if (!writer.commit()) {
            return;
        }
        qCInfo(lcGuide).noquote() << "profile" << profileId << "guide:" << writer.staged()
                                  << "programmes from" << usable << "source(s) in" << timer.elapsed() << "ms";
    } catch (const GuideLimitError&) {
        qCWarning(lcGuide).noquote() << "profile" << profileId << "guide has more than"
                                     << m_config.maxGuideProgrammes << "programmes; the old one stays";
    } catch (const std::exception& e) {
        qCWarning(lcGuide) << "profile" << profileId << "guide not refreshed:" << e.what();
    }
}

} // namespace solvane::server
