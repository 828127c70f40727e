#include "lib/core/sync/SyncEngine.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"
#include "lib/core/sync/Connectivity.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSync, "solvane.sync")

namespace solvane {

namespace {

// g++ 12 cannot build std::initializer_list temporaries inside coroutines, so bind lists
// are made here.
template <typename... Args> QVariantList binds(Args&&... args) {
    QVariantList list;
    list.reserve(sizeof...(Args));
    (list.append(QVariant::fromValue(std::forward<Args>(args))), ...);
    return list;
}

QVariant nullable(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

QJsonValue jsonOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOrNull(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString placeholders(qsizetype count) {
    QString out;
    out.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    }
    return out;
}

QString textOrEmptyOf(const QJsonObject& record, const QString& key) {
    return json::textOrEmpty(record.value(key));
}

// The operations a service answer names as refused, with the reason it gave: the
// "rejected" list of a push answer, or of the "details" of a 4xx error, each element
// {"client_op_id": text, "reason": text}.
QHash<QString, QString> refusedOps(const QJsonValue& list) {
    QHash<QString, QString> out;
    if (!list.isArray()) {
        return out;
    }
    for (const QJsonValue& element : list.toArray()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue id = entry.value(QStringLiteral("client_op_id"));
        if (!id.isString() || id.toString().isEmpty()) {
            continue;
        }
        const QString reason = json::optionalText(entry.value(QStringLiteral("reason"))).value_or(QString());
        out.insert(id.toString(), reason.isEmpty() ? QStringLiteral("refused by the service") : reason);
    }
    return out;
}

// Answers that say nothing about the operations themselves: the same batch may succeed later.
bool isTransient(const ApiFailure& failure) {
    const int status = failure.status();
    return status < 400 || status >= 500 || status == 401 || status == 408 || status == 429;
}

const QString kFavorites = QStringLiteral("local_favorites");
const QString kContinue = QStringLiteral("local_continue_watching");

const QString kSelectBatch =
    QStringLiteral("SELECT \"id\", \"client_op_id\", \"type\", \"action\", \"payload\" FROM \"sync_queue\" "
                   "WHERE \"attempts\" >= 0 ORDER BY \"id\" ASC LIMIT ?");
const QString kInsertOp = QStringLiteral(
    "INSERT INTO \"sync_queue\" (\"client_op_id\", \"type\", \"action\", \"payload\") VALUES (?, ?, ?, ?)");
const QString kInsertFavorite = QStringLiteral(
    "INSERT INTO \"local_favorites\" (\"profile_uuid\", \"item_type\", \"item_ref\", \"title\", \"poster\") "
    "VALUES (?, ?, ?, ?, ?)");
const QString kDeleteFavorites =
    QStringLiteral("DELETE FROM \"local_favorites\" WHERE \"profile_uuid\" = ? AND \"item_ref\" = ?");
const QString kInsertContinueLocal =
    QStringLiteral("INSERT INTO \"local_continue_watching\" (\"profile_uuid\", \"item_type\", \"item_ref\", "
                   "\"title\", \"poster\", "
                   "\"position_seconds\", \"duration_seconds\", \"progress_percent\", \"completed\") VALUES "
                   "(?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

SyncEngine::SyncEngine(ApiClient* api, AppDatabase* database, SecureStore* store, Timings timings,
                       Connectivity* connectivity, QObject* parent)
    : QObject(parent), m_api(api), m_database(database), m_store(store), m_timings(timings),
      m_connectivity(connectivity), m_timer(new QTimer(this)), m_retryTimer(new QTimer(this)) {
    if (!m_connectivity) {
        m_ownConnectivity = Connectivity::fromSystem();
        m_connectivity = m_ownConnectivity.get();
    }
    m_connectivityConnection =
        connect(m_connectivity, &Connectivity::changed, this, &SyncEngine::onConnectivity);
    connect(m_timer, &QTimer::timeout, this, &SyncEngine::flushInBackground);
    m_timer->start(m_timings.syncPeriod);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed) {
            [[maybe_unused]] auto task = flush();
        }
    });
}

SyncEngine::~SyncEngine() {
    dispose();
}

void SyncEngine::dispose() {
    m_disposed = true;
    m_timer->stop();
    m_retryTimer->stop();
    disconnect(m_connectivityConnection);
}

void SyncEngine::finishForExit() {
    dispose();
    if (!m_busy) {
        return;
    }
    // The main loop has ended; this short local loop lets the flush's own steps run while
    // every service it uses still exists.
    QEventLoop wait;
    connect(this, &SyncEngine::flushFinished, &wait, &QEventLoop::quit);
    QTimer abortTimer;
    abortTimer.setSingleShot(true);
    connect(&abortTimer, &QTimer::timeout, &wait, [this] {
        qCInfo(lcSync) << "Quitting: the running sync request is abandoned";
        m_api->abortRequests();
    });
    abortTimer.start(m_timings.exitFlushWait);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &wait, &QEventLoop::quit);
    giveUp.start(m_timings.exitFlushWait * 2);
    if (m_busy) {
        wait.exec();
    }
    if (m_busy) {
        qCWarning(lcSync) << "A sync flush was still running when the program quit";
    }
}

bool SyncEngine::isBackingOff() const {
    return m_retryTimer->isActive();
}

void SyncEngine::pushFailed(bool networkOrServer) {
    ++m_failures;
    m_lastFailureAt = nowFrom(m_clock);
    m_lastFailureRetryable = networkOrServer;
    if (m_disposed) {
        return;
    }
    const auto base = m_timings.syncRetryBase.count();
    const auto delay =
        std::clamp<long long>(base << std::min(m_failures - 1, 20), base, m_timings.syncRetryMax.count());
    qCInfo(lcSync) << "Next sync attempt in" << delay << "ms";
    m_retryTimer->start(std::chrono::milliseconds(delay));
}

void SyncEngine::pushSucceeded() {
    m_failures = 0;
    m_retryTimer->stop();
}

void SyncEngine::onConnectivity(bool connected) {
    if (m_lastConnected == connected) {
        return; // a repeat of the state we already know
    }
    m_lastConnected = connected;
    if (connected && !m_disposed) {
        qCDebug(lcSync) << "Connectivity returned; flushing";
        m_retryTimer->stop(); // whatever failed before may well work now
        flushInBackground();
    }
}

void SyncEngine::flushInBackground() {
    if (m_disposed || m_retryTimer->isActive()) {
        return;
    }
    // flush() never throws, so nothing is lost by not awaiting it.
    [[maybe_unused]] auto task = flush();
}

void SyncEngine::flushForNewWork() {
    if (m_disposed) {
        return;
    }
    if (m_busy) {
        // The running flush may have read the queue before this change was stored.
        m_flushAgain = true;
        return;
    }
    if (m_retryTimer->isActive() && m_lastFailureRetryable) {
        const qint64 since = m_lastFailureAt.msecsTo(nowFrom(m_clock));
        const qint64 gap = m_timings.syncRetryBase.count();
        if (since >= gap) {
            m_retryTimer->stop();
        } else if (m_retryTimer->remainingTime() > gap - since) {
            m_retryTimer->start(std::chrono::milliseconds(gap - std::max<qint64>(since, 0)));
        }
    }
    flushInBackground();
}

double SyncEngine::progressPercent(qint64 positionSeconds, qint64 durationSeconds) {
    if (durationSeconds < 1) {
        return 0.0;
    }
    return std::clamp(100.0 * double(positionSeconds) / double(durationSeconds), 0.0, 100.0);
}

QCoro::Task<> SyncEngine::flush() {
    if (m_busy) {
        co_return;
    }
    m_busy = true; // before the first suspension, so a second flush returns at once
    bool pushed = false;
    bool pulled = false;
    try {
        const std::optional<QString> token = co_await m_store->authToken();
        if (token && !token->isEmpty()) {
            try {
                co_await push();
                pushed = true;
                pushSucceeded();
            } catch (const ApiFailure& e) {
                qCInfo(lcSync) << "Push failed, the batch stays queued:" << e.what();
                pushFailed(e.isNetwork() || e.status() == 0 || e.status() >= 500);
            } catch (const std::exception& e) {
                qCInfo(lcSync) << "Push failed, the batch stays queued:" << e.what();
                pushFailed(false);
            }
            if (pushed) {
                try {
                    co_await pull();
                    pulled = true;
                } catch (const std::exception& e) {
                    qCInfo(lcSync) << "Pull failed:" << e.what();
                }
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcSync) << "Flush failed:" << e.what();
    }
    m_busy = false;
    const bool again = std::exchange(m_flushAgain, false);
    emit flushFinished(pushed, pulled);
    if (again && pushed && !m_disposed) {
        flushForNewWork();
    }
}

QCoro::Task<> SyncEngine::push() {
    const QVariantList selectBinds = binds(batchSize);
    const SqlResult batch = co_await m_database->execute(kSelectBatch, selectBinds);
    QList<QueuedOp> ops;
    QList<QueuedOp> broken;
    for (const QVariantMap& row : batch.rows) {
        QueuedOp op{row.value(QStringLiteral("id")), row.value(QStringLiteral("client_op_id")).toString(),
                    row.value(QStringLiteral("type")).toString(),
                    row.value(QStringLiteral("action")).toString(),
                    row.value(QStringLiteral("payload")).toString().toUtf8()};
        const std::optional<QJsonValue> parsed = json::parse(op.payload);
        if (!parsed || !parsed->isObject()) {
            broken.append(op);
        } else {
            ops.append(op);
        }
    }
    if (!broken.isEmpty()) {
        // A payload that is not an object can never be sent; park it rather than block the queue.
        QHash<QString, QString> reasons;
        for (const QueuedOp& op : broken) {
            reasons.insert(op.clientOpId, QStringLiteral("unreadable payload"));
        }
        co_await park(broken, reasons);
    }
    if (!ops.isEmpty()) {
        co_await pushOps(ops);
    }
}

QCoro::Task<> SyncEngine::pushOps(QList<QueuedOp> ops) {
    QByteArray list = "[";
    QVariantList ids;
    for (const QueuedOp& op : ops) {
        JsonObjectWriter writer;
        writer.add(u"client_op_id", QJsonValue(op.clientOpId))
            .add(u"type", QJsonValue(op.type))
            .add(u"action", QJsonValue(op.action))
            .addRaw(u"payload", op.payload); // stored in key order already
        if (list.size() > 1) {
            list += ',';
        }
        list += writer.toJson();
        ids.append(op.id);
    }
    list += ']';

    JsonObjectWriter body;
    body.addRaw(u"ops", list);
    JsonBody request{body.toJson()};
    QJsonValue data;
    std::optional<ApiFailure> failure;
    try {
        data = co_await m_api->post(Endpoints::sync, std::move(request));
    } catch (const ApiFailure& f) {
        failure = f;
    }

    if (failure) {
        if (failure->status() == 413) {
            // Too large for the service in one go: halves go one after the other. An
            // operation too large on its own can never be sent.
            if (ops.size() == 1) {
                QHash<QString, QString> reasons;
                reasons.insert(ops.first().clientOpId, QStringLiteral("too large for the service"));
                co_await park(ops, reasons);
                co_return;
            }
            const qsizetype half = ops.size() / 2;
            co_await pushOps(ops.mid(0, half));
            co_await pushOps(ops.mid(half));
            co_return;
        }
        if (!isTransient(*failure)) {
            // Only operations the service names are refused; the others go again at once.
            const QHash<QString, QString> named =
                refusedOps(failure->details().value(QStringLiteral("rejected")));
            QList<QueuedOp> refused;
            QList<QueuedOp> rest;
            for (const QueuedOp& op : ops) {
                (named.contains(op.clientOpId) ? refused : rest).append(op);
            }
            if (!refused.isEmpty()) {
                co_await park(refused, named);
                if (!rest.isEmpty()) {
                    co_await pushOps(rest);
                }
                co_return;
            }
        }
        // An outage, a server fault, an expired session or a refusal that names nothing:
        // the operations stay as they are and go again after the back-off.
        throw *failure;
    }

    // Operations the service took in but did not apply are kept aside, not sent again.
    const QHash<QString, QString> rejected =
        data.isObject() ? refusedOps(data.toObject().value(QStringLiteral("rejected")))
                        : QHash<QString, QString>();
    QList<QueuedOp> refused;
    QVariantList done;
    for (const QueuedOp& op : ops) {
        if (rejected.contains(op.clientOpId)) {
            refused.append(op);
        } else {
            done.append(op.id);
        }
    }
    if (!refused.isEmpty()) {
        co_await park(refused, rejected);
    }
    // The version a push answers is not stored: changes other devices made since the last
    // pull would be skipped. The pull that follows advances it.
    if (!done.isEmpty()) {
        co_await m_database->execute(QStringLiteral("DELETE FROM \"sync_queue\" WHERE \"id\" IN (") +
                                         placeholders(done.size()) + u')',
                                     done);
    }
    qCDebug(lcSync) << "Pushed" << done.size() << "operations";
}

QCoro::Task<> SyncEngine::park(QList<QueuedOp> ops, QHash<QString, QString> reasons) {
    QVariantList parkBinds = binds(parkedMark);
    for (const QueuedOp& op : ops) {
        qCWarning(lcSync).noquote() << "Parked queued operation" << op.clientOpId
                                    << QStringLiteral("(%1 %2):").arg(op.type, op.action)
                                    << reasons.value(op.clientOpId, QStringLiteral("refused by the service"));
        parkBinds.append(op.id);
    }
    co_await m_database->execute(
        QStringLiteral("UPDATE \"sync_queue\" SET \"attempts\" = ? WHERE \"id\" IN (") +
            placeholders(ops.size()) + u')',
        parkBinds);
}

// The service answers a page of changes at a time ("has_more"). When it no
// longer keeps the deletions since our version ("full"), it sends every record
// instead: the favourites held here are replaced by them, and the version is
// kept only once the last page is in (an interrupted pull then starts over).
QCoro::Task<> SyncEngine::pull() {
    constexpr int kMaxPages = 10000;
    qint64 since = co_await m_store->syncVersion();
    bool full = false;
    for (int page = 0; page < kMaxPages; ++page) {
        Query query;
        query.append({QStringLiteral("since"), QString::number(since)});
        if (full) {
            query.append({QStringLiteral("full"), QStringLiteral("1")});
        }
        const Envelope envelope = co_await m_api->getEnvelope(Endpoints::sync, query);
        const qint64 newVersion =
            json::strictInt(envelope.meta.value(QStringLiteral("sync_version")), since, u"sync_version");
        if (!full && envelope.meta.value(QStringLiteral("full")) == QJsonValue(true)) {
            full = true;
            co_await m_database->execute(QStringLiteral("DELETE FROM \"local_favorites\""), QVariantList());
        }
        if (envelope.data.isObject()) {
            co_await applyRecords(envelope.data.toObject());
        }
        const bool more =
            envelope.meta.value(QStringLiteral("has_more")) == QJsonValue(true) && newVersion > since;
        if (newVersion > since && (!full || !more)) {
            co_await m_store->setSyncVersion(newVersion);
        }
        if (!more) {
            break;
        }
        since = newVersion;
    }
}

QCoro::Task<> SyncEngine::applyRecords(const QJsonObject& data) {
    const auto listOf = [&data](const QString& key) {
        const QJsonValue value = data.value(key);
        return value.isNull() || value.isUndefined() ? QJsonArray() : json::requireArray(value, key);
    };
    const QJsonArray favorites = listOf(QStringLiteral("favorite"));
    const QJsonArray progress = listOf(QStringLiteral("continue_watching"));

    for (const QJsonValue& element : favorites) {
        const QJsonObject record = json::requireObject(element, u"favorite record");
        const QString profile = textOrEmptyOf(record, QStringLiteral("profile_uuid"));
        const QString ref = json::text(record.value(QStringLiteral("item_ref")));
        if (record.value(QStringLiteral("deleted")) == QJsonValue(true)) {
            const QVariantList deleteBinds = binds(profile, ref);
            co_await m_database->execute(kDeleteFavorites, deleteBinds);
        } else {
            co_await insertFavorite(profile, json::text(record.value(QStringLiteral("item_type"))), ref,
                                    json::optionalText(record.value(QStringLiteral("title"))),
                                    json::optionalText(record.value(QStringLiteral("poster"))));
        }
    }
    for (const QJsonValue& element : progress) {
        const QJsonObject record = json::requireObject(element, u"continue-watching record");
        if (record.value(QStringLiteral("deleted")) == QJsonValue(true)) {
            continue;
        }
        const qint64 position =
            json::strictInt(record.value(QStringLiteral("position_seconds")), 0, u"position_seconds");
        const qint64 duration =
            json::strictInt(record.value(QStringLiteral("duration_seconds")), 0, u"duration_seconds");
        const double percent = json::numberOr(record.value(QStringLiteral("progress_percent")), 0.0);
        co_await insertContinue(binds(textOrEmptyOf(record, QStringLiteral("profile_uuid")),
                                      json::text(record.value(QStringLiteral("item_type"))),
                                      json::text(record.value(QStringLiteral("item_ref"))),
                                      nullable(json::optionalText(record.value(QStringLiteral("title")))),
                                      nullable(json::optionalText(record.value(QStringLiteral("poster")))),
                                      position, duration, percent, 0));
    }
}

QCoro::Task<> SyncEngine::keepNewestOnly(QString table, QString profileUuid, QString itemType,
                                         QString itemRef, qint64 newestId) {
    // Inserting first and then removing the older copies keeps exactly one row per item,
    // whatever order overlapping writers of the same item run in.
    const QVariantList deleteBinds = binds(profileUuid, itemType, itemRef, newestId);
    co_await m_database->execute(QStringLiteral("DELETE FROM \"") + table +
                                     QStringLiteral("\" WHERE \"profile_uuid\" = ? AND \"item_type\" = ? AND "
                                                    "\"item_ref\" = ? AND \"id\" < ?"),
                                 deleteBinds);
}

QCoro::Task<> SyncEngine::insertFavorite(QString profileUuid, QString itemType, QString itemRef,
                                         std::optional<QString> title, std::optional<QString> poster) {
    const QVariantList insertBinds = binds(profileUuid, itemType, itemRef, nullable(title), nullable(poster));
    const SqlResult inserted = co_await m_database->execute(kInsertFavorite, insertBinds);
    co_await keepNewestOnly(kFavorites, profileUuid, itemType, itemRef, inserted.lastInsertId);
}

QCoro::Task<> SyncEngine::insertContinue(QVariantList values) {
    const SqlResult inserted = co_await m_database->execute(kInsertContinueLocal, values);
    co_await keepNewestOnly(kContinue, values.value(0).toString(), values.value(1).toString(),
                            values.value(2).toString(), inserted.lastInsertId);
}

QCoro::Task<> SyncEngine::insertQueueRow(QString type, QString action, QByteArray payload) {
    const QString clientOpId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QVariantList insertBinds = binds(clientOpId, type, action, QString::fromUtf8(payload));
    co_await m_database->execute(kInsertOp, insertBinds);
}

QCoro::Task<> SyncEngine::enqueue(QString type, QString action, QByteArray payload) {
    co_await insertQueueRow(std::move(type), std::move(action), std::move(payload));
    flushForNewWork();
}

QCoro::Task<> SyncEngine::addFavorite(QString profileUuid, QString itemType, QString itemRef,
                                      std::optional<QString> poster, std::optional<QString> title) {
    JsonObjectWriter payload;
    payload.add(u"profile_uuid", QJsonValue(profileUuid))
        .add(u"item_type", QJsonValue(itemType))
        .add(u"item_ref", QJsonValue(itemRef))
        .add(u"title", jsonOrNull(title))
        .add(u"poster", jsonOrNull(poster));
    // The queue row is issued first, before this call returns to its caller: statements run in
    // the order issued and closing the database finishes them, so a quit cannot lose it.
    co_await insertQueueRow(QStringLiteral("favorite"), QStringLiteral("upsert"), payload.toJson());
    co_await insertFavorite(profileUuid, itemType, itemRef, title, poster);
    emit favoriteStored(profileUuid, itemType, itemRef, true);
    flushForNewWork();
}

QCoro::Task<> SyncEngine::removeFavorite(QString profileUuid, QString itemType, QString itemRef) {
    JsonObjectWriter payload;
    payload.add(u"profile_uuid", QJsonValue(profileUuid))
        .add(u"item_type", QJsonValue(itemType))
        .add(u"item_ref", QJsonValue(itemRef));
    co_await insertQueueRow(QStringLiteral("favorite"), QStringLiteral("delete"), payload.toJson());
    const QVariantList deleteBinds = binds(profileUuid, itemRef);
    co_await m_database->execute(kDeleteFavorites, deleteBinds);
    emit favoriteStored(profileUuid, itemType, itemRef, false);
    flushForNewWork();
}

QCoro::Task<> SyncEngine::updatePosition(QString profileUuid, QString itemType, QString itemRef,
                                         qint64 positionSeconds, qint64 durationSeconds,
                                         std::optional<QString> seriesRef, std::optional<int> season,
                                         std::optional<int> episode, std::optional<QString> title,
                                         std::optional<QString> poster) {
    JsonObjectWriter payload;
    payload.add(u"profile_uuid", QJsonValue(profileUuid))
        .add(u"item_type", QJsonValue(itemType))
        .add(u"item_ref", QJsonValue(itemRef))
        .add(u"series_ref", jsonOrNull(seriesRef))
        .add(u"season", jsonOrNull(season))
        .add(u"episode", jsonOrNull(episode))
        .add(u"title", jsonOrNull(title))
        .add(u"poster", jsonOrNull(poster))
        .add(u"position_seconds", QJsonValue(positionSeconds))
        .add(u"duration_seconds", QJsonValue(durationSeconds));
    // The last position is often reported as the player closes on quit: the queue row goes first.
    co_await insertQueueRow(QStringLiteral("continue_watching"), QStringLiteral("upsert"), payload.toJson());
    const double percent = progressPercent(positionSeconds, durationSeconds);
    co_await insertContinue(binds(profileUuid, itemType, itemRef, nullable(title), nullable(poster),
                                  positionSeconds, durationSeconds, percent, isCompleted(percent) ? 1 : 0));
    emit positionStored(profileUuid, itemType, itemRef, positionSeconds, percent);
    flushForNewWork();
}

} // namespace solvane
