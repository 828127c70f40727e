#include "lib/services/LocalFavorites.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/Json.h"
#include "lib/core/util/Async.h"

#include <QJsonObject>

namespace solvane {

QCoro::Task<QSet<QString>> localFavoriteRefs(AppDatabase* database, QString profileUuid, QString itemType) {
    QSet<QString> refs;
    try {
        const QVariantList binds{profileUuid, itemType};
        const SqlResult rows = co_await database->execute(
            QStringLiteral("SELECT \"item_ref\" FROM \"local_favorites\" WHERE \"profile_uuid\" = ? AND "
                           "\"item_type\" = ? AND \"deleted\" = 0"),
            binds);
        for (const QVariantMap& row : rows.rows) {
            const QString ref = row.value(QStringLiteral("item_ref")).toString();
            if (!ref.isEmpty()) {
                refs.insert(ref);
            }
        }
    } catch (...) {
        reportUnhandled("Loading favourites from this device", std::current_exception());
    }
    co_return refs;
}

QCoro::Task<QList<std::pair<QString, bool>>> pendingFavoriteChanges(AppDatabase* database,
                                                                    QString profileUuid, QString itemType) {
    QList<std::pair<QString, bool>> changes;
    try {
        const SqlResult rows = co_await database->execute(QStringLiteral(
            "SELECT \"action\", \"payload\" FROM \"sync_queue\" WHERE \"type\" = 'favorite' AND "
            "\"attempts\" >= 0 ORDER BY \"id\" ASC"));
        for (const QVariantMap& row : rows.rows) {
            const std::optional<QJsonValue> payload =
                json::parse(row.value(QStringLiteral("payload")).toString().toUtf8());
            if (!payload || !payload->isObject()) {
                continue;
            }
            const QJsonObject op = payload->toObject();
            const QString ref = json::textOrEmpty(op.value(QStringLiteral("item_ref")));
            if (ref.isEmpty() || json::textOrEmpty(op.value(QStringLiteral("profile_uuid"))) != profileUuid) {
                continue;
            }
            const QString action = row.value(QStringLiteral("action")).toString();
            // A removal is stored for the reference whatever its type; an addition names its type.
            if (action == QLatin1String("delete")) {
                changes.append({ref, false});
            } else if (json::textOrEmpty(op.value(QStringLiteral("item_type"))) == itemType) {
                changes.append({ref, true});
            }
        }
    } catch (...) {
        reportUnhandled("Loading queued favourite changes", std::current_exception());
    }
    co_return changes;
}

} // namespace solvane
