#include "core/sync/SyncEngine.h"

#include "core/sync/Connectivity.h"
#include "core/database/AppDatabase.h"
#include "core/database/SecureStore.h"
#include "core/models/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/Endpoints.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSync, "solvane.sync")

namespace solvane {

namespace {

// g++ 12 cannot build std::initializer_list temporaries inside coroutines, so bind lists
// are made here.
template <typename... Args>
QVariantList binds(Args&&... args) {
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

const QString kFavorites = QStringLiteral("local_favorites");
const QString kContinue = QStringLiteral("local_continue_watching");

const QString kSelectBatch = QStringLiteral(
    "SELECT \"id\", \"client_op_id\", \"type\", \"action\", \"payload\" FROM \"sync_queue\" "
    "WHERE \"attempts\" < ? ORDER BY \"id\" ASC LIMIT ?");
const QString kInsertOp = QStringLiteral(
    "INSERT INTO \"sync_queue\" (\"client_op_id\", \"type\", \"action\", \"payload\") VALUES (?, ?, ?, ?)");
const QString kInsertFavorite = QStringLiteral(
    "INSERT INTO \"local_favorites\" (\"profile_uuid\", \"item_type\", \"item_ref\", \"title\", \"poster\") "
    "VALUES (?, ?, ?, ?, ?)");
const QString kDeleteFavorites =
    QStringLiteral("DELETE FROM \"local_favorites\" WHERE \"profile_uuid\" = ? AND \"item_ref\" = ?");
const QString kInsertContinueLocal = QStringLiteral(
    "INSERT INTO \"local_continue_watching\" (\"profile_uuid\", \"item_type\", \"item_ref\", \"title\", \"poster\", "
    "\"position_seconds\", \"duration_seconds\", \"progress_percent\", \"completed\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

SyncEngine::SyncEngine(ApiClient* api, AppDatabase* database, SecureStore* store, Timings timings,
                       Connectivity* connectivity, QObject* parent)
    : QObject(parent), m_api(api), m_database(database), m_store(store), m_timings(timings),
      m_connectivity(connectivity), m_timer(new QTimer(this)) {
    if (!m_connectivity) {
        m_ownConnectivity = Connectivity::fromSystem();
        m_connectivity = m_ownConnectivity.get();
    }
    m_connectivityConnection =
        connect(m_connectivity, &Connectivity::changed, this, &SyncEngine::onConnectivity);
    connect(m_timer, &QTimer::timeout, this, &SyncEngine::flushInBackground);
    m_timer->start(m_timings.syncPeriod);
}

SyncEngine::~SyncEngine() { dispose(); }

void SyncEngine::dispose() {
    m_timer->stop();
    disconnect(m_connectivityConnection);
}

void SyncEngine::onConnectivity(bool connected) {
    if (m_lastConnected == connected) {
        return; // a repeat of the state we already know
    }
    m_lastConnected = connected;
    if (connected) {
        qCDebug(lcSync) << "Connectivity returned; flushing";
        flushInBackground();
    }
}

void SyncEngine::flushInBackground() {
    // flush() never throws, so nothing is lost by not awaiting it.
    [[maybe_unused]] auto task = flush();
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
            } catch (const std::exception& e) {
                qCInfo(lcSync) << "Push failed, the batch stays queued:" << e.what();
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
    emit flushFinished(pushed, pulled);
}

QCoro::Task<> SyncEngine::push() {
    const QVariantList selectBinds = binds(maxAttempts, batchSize);
    const SqlResult batch = co_await m_database->execute(kSelectBatch, selectBinds);
    if (batch.rows.isEmpty()) {
        co_return;
    }
    QVariantList ids;
    QVariantList broken;
    QByteArray ops = "[";
    for (const QVariantMap& row : batch.rows) {
        const QByteArray payload = row.value(QStringLiteral("payload")).toString().toUtf8();
        const std::optional<QJsonValue> parsed = json::parse(payload);
        if (!parsed || !parsed->isObject()) {
            broken.append(row.value(QStringLiteral("id")));
            continue;
        }
        JsonObjectWriter op;
        op.add(u"client_op_id", QJsonValue(row.value(QStringLiteral("client_op_id")).toString()))
            .add(u"type", QJsonValue(row.value(QStringLiteral("type")).toString()))
            .add(u"action", QJsonValue(row.value(QStringLiteral("action")).toString()))
            .addRaw(u"payload", payload); // stored in key order already
        if (ops.size() > 1) {
            ops += ',';
        }
        ops += op.toJson();
        ids.append(row.value(QStringLiteral("id")));
    }
    ops += ']';

    if (!broken.isEmpty()) {
        // A payload that is not an object can never be sent; park it rather than block the queue.
        qCWarning(lcSync) << "Parking" << broken.size() << "queued operations with unreadable payloads";
        QVariantList parkBinds = binds(maxAttempts);
        parkBinds += broken;
        co_await m_database->execute(QStringLiteral("UPDATE \"sync_queue\" SET \"attempts\" = ? WHERE \"id\" IN (") +
                                         placeholders(broken.size()) + u')',
                                     parkBinds);
    }
    if (ids.isEmpty()) {
        co_return;
    }

    JsonObjectWriter body;
    body.addRaw(u"ops", ops);
    JsonBody request{body.toJson()};
    QJsonValue data;
    std::optional<ApiFailure> refused;
    try {
        data = co_await m_api->post(Endpoints::sync, std::move(request));
    } catch (const ApiFailure& failure) {
        if (!failure.isServiceError()) {
            throw; // offline or an unreadable answer: try the same batch again later
        }
        refused = failure;
    }
    if (refused) {
        co_await m_database->execute(QStringLiteral("UPDATE \"sync_queue\" SET \"attempts\" = \"attempts\" + 1 "
                                                    "WHERE \"id\" IN (") +
                                         placeholders(ids.size()) + u')',
                                     ids);
        throw *refused;
    }

    const qint64 version =
        data.isObject() ? json::strictInt(data.toObject().value(QStringLiteral("sync_version")), 0, u"sync_version") : 0;
    if (version > 0) {
        co_await m_store->setSyncVersion(version);
    }
    co_await m_database->execute(
        QStringLiteral("DELETE FROM \"sync_queue\" WHERE \"id\" IN (") + placeholders(ids.size()) + u')', ids);
    qCDebug(lcSync) << "Pushed" << ids.size() << "operations";
}

QCoro::Task<> SyncEngine::pull() {
    const qint64 since = co_await m_store->syncVersion();
    Query query;
    query.append({QStringLiteral("since"), QString::number(since)});
    const Envelope envelope = co_await m_api->getEnvelope(Endpoints::sync, query);
    const qint64 newVersion = json::strictInt(envelope.meta.value(QStringLiteral("sync_version")), since, u"sync_version");
    if (envelope.data.isObject()) {
        co_await applyRecords(envelope.data.toObject());
    }
    if (newVersion > since) {
        co_await m_store->setSyncVersion(newVersion);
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
        const qint64 position = json::strictInt(record.value(QStringLiteral("position_seconds")), 0, u"position_seconds");
        const qint64 duration = json::strictInt(record.value(QStringLiteral("duration_seconds")), 0, u"duration_seconds");
        const double percent = json::numberOr(record.value(QStringLiteral("progress_percent")), 0.0);
        co_await insertContinue(binds(textOrEmptyOf(record, QStringLiteral("profile_uuid")),
                                      json::text(record.value(QStringLiteral("item_type"))),
                                      json::text(record.value(QStringLiteral("item_ref"))),
                                      nullable(json::optionalText(record.value(QStringLiteral("title")))),
                                      nullable(json::optionalText(record.value(QStringLiteral("poster")))), position,
                                      duration, percent, 0));
    }
}

QCoro::Task<> SyncEngine::keepNewestOnly(QString table, QString profileUuid, QString itemType, QString itemRef,
                                         qint64 newestId) {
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

QCoro::Task<> SyncEngine::enqueue(QString type, QString action, QByteArray payload) {
    const QString clientOpId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QVariantList insertBinds = binds(clientOpId, type, action, QString::fromUtf8(payload));
    co_await m_database->execute(kInsertOp, insertBinds);
    flushInBackground();
}

QCoro::Task<> SyncEngine::addFavorite(QString profileUuid, QString itemType, QString itemRef,
                                      std::optional<QString> poster, std::optional<QString> title) {
    co_await insertFavorite(profileUuid, itemType, itemRef, title, poster);
    JsonObjectWriter payload;
    payload.add(u"profile_uuid", QJsonValue(profileUuid))
        .add(u"item_type", QJsonValue(itemType))
        .add(u"item_ref", QJsonValue(itemRef))
        .add(u"title", jsonOrNull(title))
        .add(u"poster", jsonOrNull(poster));
    co_await enqueue(QStringLiteral("favorite"), QStringLiteral("upsert"), payload.toJson());
}

QCoro::Task<> SyncEngine::removeFavorite(QString profileUuid, QString itemType, QString itemRef) {
    const QVariantList deleteBinds = binds(profileUuid, itemRef);
    co_await m_database->execute(kDeleteFavorites, deleteBinds);
    JsonObjectWriter payload;
    payload.add(u"profile_uuid", QJsonValue(profileUuid))
        .add(u"item_type", QJsonValue(itemType))
        .add(u"item_ref", QJsonValue(itemRef));
    co_await enqueue(QStringLiteral("favorite"), QStringLiteral("delete"), payload.toJson());
}

QCoro::Task<> SyncEngine::updatePosition(QString profileUuid, QString itemType, QString itemRef,
                                         qint64 positionSeconds, qint64 durationSeconds,
                                         std::optional<QString> seriesRef, std::optional<int> season,
                                         std::optional<int> episode, std::optional<QString> title,
                                         std::optional<QString> poster) {
    const double percent = progressPercent(positionSeconds, durationSeconds);
    co_await insertContinue(binds(profileUuid, itemType, itemRef, nullable(title), nullable(poster), positionSeconds,
                                  durationSeconds, percent, isCompleted(percent) ? 1 : 0));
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
    co_await enqueue(QStringLiteral("continue_watching"), QStringLiteral("upsert"), payload.toJson());
}

} // namespace solvane
