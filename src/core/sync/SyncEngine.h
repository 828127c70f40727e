#pragma once

#include "core/util/Timings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QVariantList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QTimer;

namespace solvane {

class ApiClient;
class AppDatabase;
class Connectivity;
class SecureStore;

// Carries favourites and watch progress to the service and back. Every change is written
// locally, queued in sync_queue and followed by a flush; a flush pushes one batch of the
// oldest queued operations and then pulls what changed since the last sync version.
// Flushes also run on a timer and whenever connectivity returns; one runs at a time.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int batchSize = 200;
    // A batch the service refused this many times is parked: its rows stay in the table but
    // are no longer sent, so they cannot hold back later operations.
    static constexpr int maxAttempts = 10;

    // `connectivity` null: follow the system's. Does not flush at construction.
    SyncEngine(ApiClient* api, AppDatabase* database, SecureStore* store, Timings timings = {},
               Connectivity* connectivity = nullptr, QObject* parent = nullptr);
    ~SyncEngine() override;

    // Returns at once while another flush runs or when no token is stored. Never fails:
    // a failed push leaves the queue as it was, a failed pull is retried next time.
    QCoro::Task<> flush();
    // Starts a flush without waiting for it.
    void flushInBackground();
    bool isBusy() const { return m_busy; }

    // Queues one operation (payload: JSON text of an object) and starts a flush. Returns
    // once the row is stored; database failures reach the caller.
    QCoro::Task<> enqueue(QString type, QString action, QByteArray payload);

    QCoro::Task<> addFavorite(QString profileUuid, QString itemType, QString itemRef,
                              std::optional<QString> poster = std::nullopt, std::optional<QString> title = std::nullopt);
    QCoro::Task<> removeFavorite(QString profileUuid, QString itemType, QString itemRef);
    QCoro::Task<> updatePosition(QString profileUuid, QString itemType, QString itemRef, qint64 positionSeconds,
                                 qint64 durationSeconds, std::optional<QString> seriesRef = std::nullopt,
                                 std::optional<int> season = std::nullopt, std::optional<int> episode = std::nullopt,
                                 std::optional<QString> title = std::nullopt,
                                 std::optional<QString> poster = std::nullopt);

    // Stops the timer and the connectivity subscription.
    void dispose();

    // Percent watched (0..100; 0 without a duration) and whether that counts as completed.
    static double progressPercent(qint64 positionSeconds, qint64 durationSeconds);
    static bool isCompleted(double percent) { return percent >= 95.0; }

signals:
    // After every flush that ran (not after one that returned at once because another ran).
    void flushFinished(bool pushed, bool pulled);

private:
    QCoro::Task<> push();
    QCoro::Task<> pull();
    QCoro::Task<> applyRecords(const QJsonObject& data);
    QCoro::Task<> insertFavorite(QString profileUuid, QString itemType, QString itemRef, std::optional<QString> title,
                                 std::optional<QString> poster);
    QCoro::Task<> insertContinue(QVariantList values);
    QCoro::Task<> keepNewestOnly(QString table, QString profileUuid, QString itemType, QString itemRef, qint64 newestId);
    void onConnectivity(bool connected);

    ApiClient* m_api;
    AppDatabase* m_database;
    SecureStore* m_store;
    Timings m_timings;
    std::unique_ptr<Connectivity> m_ownConnectivity;
    Connectivity* m_connectivity;
    QMetaObject::Connection m_connectivityConnection;
    QTimer* m_timer;
    std::optional<bool> m_lastConnected;
    bool m_busy = false;
};

} // namespace solvane
