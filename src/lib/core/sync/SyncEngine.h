#pragma once

#include "lib/core/util/Clock.h"
#include "lib/core/util/Timings.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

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
    // The "attempts" value of a queued operation that is kept but never sent again: the
    // service refused it by name, or its payload cannot be read.
    static constexpr int parkedMark = -1;

    // `connectivity` null: follow the system's. Does not flush at construction.
    SyncEngine(ApiClient* api, AppDatabase* database, SecureStore* store, Timings timings = {},
               Connectivity* connectivity = nullptr, QObject* parent = nullptr);
    ~SyncEngine() override;

    // Returns at once while another flush runs or when no token is stored. Never fails:
    // a failed push leaves the queue as it was, a failed pull is retried next time.
    QCoro::Task<> flush();
    // Starts a flush without waiting for it, unless the engine is disposed or waits out the
    // back-off after a failed push (its retry timer flushes then).
    void flushInBackground();
    // What a new change asks for: a flush at once, also during the back-off when the last push
    // failed on the network or the service and `syncRetryBase` has passed since; the back-off
    // holds back a repeat of the same attempt, not new work. Sooner than that, the retry comes
    // when that time is up. A flush running meanwhile is followed by another.
    void flushForNewWork();
    // What "now" is for the back-off (empty: the system clock).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    bool isBusy() const { return m_busy; }
    // A failed push is retried on a timer, base·2ⁿ up to the maximum; a push that gets
    // through, or connectivity coming back, ends the back-off.
    bool isBackingOff() const;
    int consecutiveFailures() const { return m_failures; }

    // Queues one operation (payload: JSON text of an object) and starts a flush. Returns
    // once the row is stored; database failures reach the caller.
    QCoro::Task<> enqueue(QString type, QString action, QByteArray payload);

    // Each of these issues its queue row before the local copy, so the change is queued even
    // when the program ends right after the call.
    QCoro::Task<> addFavorite(QString profileUuid, QString itemType, QString itemRef,
                              std::optional<QString> poster = std::nullopt,
                              std::optional<QString> title = std::nullopt);
    QCoro::Task<> removeFavorite(QString profileUuid, QString itemType, QString itemRef);
    QCoro::Task<>
    updatePosition(QString profileUuid, QString itemType, QString itemRef, qint64 positionSeconds,
                   qint64 durationSeconds, std::optional<QString> seriesRef = std::nullopt,
                   std::optional<int> season = std::nullopt, std::optional<int> episode = std::nullopt,
                   std::optional<QString> title = std::nullopt, std::optional<QString> poster = std::nullopt);

    // Stops the timers and the connectivity subscription; no flush starts by itself afterwards.
    void dispose();
    // For quitting, while the services it uses are still whole: disposes, then lets a running
    // flush finish. A request still open after `exitFlushWait` is aborted, so this ends.
    void finishForExit();

    // Percent watched (0..100; 0 without a duration) and whether that counts as completed.
    static double progressPercent(qint64 positionSeconds, qint64 durationSeconds);
    static bool isCompleted(double percent) { return percent >= 95.0; }

signals:
    // After a position was stored on this device (before it reaches the service).
    void positionStored(const QString& profileUuid, const QString& itemType, const QString& itemRef,
                        qint64 positionSeconds, double percent);
    // After a favourite was set or cleared on this device.
    void favoriteStored(const QString& profileUuid, const QString& itemType, const QString& itemRef,
                        bool favorite);
    // After every flush that ran (not after one that returned at once because another ran).
    void flushFinished(bool pushed, bool pulled);

private:
    struct QueuedOp {
        QVariant id;
        QString clientOpId;
        QString type;
        QString action;
        QByteArray payload;
    };

    QCoro::Task<> push();
    QCoro::Task<> pushOps(QList<QueuedOp> ops);
    QCoro::Task<> park(QList<QueuedOp> ops, QHash<QString, QString> reasons);
    QCoro::Task<> pull();
    QCoro::Task<> applyRecords(const QJsonObject& data);
    QCoro::Task<> insertQueueRow(QString type, QString action, QByteArray payload);
    QCoro::Task<> insertFavorite(QString profileUuid, QString itemType, QString itemRef,
                                 std::optional<QString> title, std::optional<QString> poster);
    QCoro::Task<> insertContinue(QVariantList values);
    QCoro::Task<> keepNewestOnly(QString table, QString profileUuid, QString itemType, QString itemRef,
                                 qint64 newestId);
    void onConnectivity(bool connected);
    void pushFailed(bool networkOrServer);
    void pushSucceeded();

    ApiClient* m_api;
    AppDatabase* m_database;
    SecureStore* m_store;
    Timings m_timings;
    std::unique_ptr<Connectivity> m_ownConnectivity;
    Connectivity* m_connectivity;
    QMetaObject::Connection m_connectivityConnection;
    QTimer* m_timer;
    QTimer* m_retryTimer;
    std::optional<bool> m_lastConnected;
    int m_failures = 0;
    Clock m_clock;
    QDateTime m_lastFailureAt;
    bool m_lastFailureRetryable = false;
    bool m_flushAgain = false;
    bool m_busy = false;
    bool m_disposed = false;
};

} // namespace solvane
