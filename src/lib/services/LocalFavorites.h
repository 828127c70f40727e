#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <utility>

namespace solvane {

class AppDatabase;

// This device's copy of a profile's favourites of one item type: its own marks, stored
// before they reach the service, and what the last sync brought. Empty when the database
// cannot be read (the failure is logged).
QCoro::Task<QSet<QString>> localFavoriteRefs(AppDatabase* database, QString profileUuid, QString itemType);

// The marks set or cleared on this device that the service has not taken yet, oldest
// first: (reference, set). The service's list leaves them out until they are pushed.
QCoro::Task<QList<std::pair<QString, bool>>> pendingFavoriteChanges(AppDatabase* database,
                                                                    QString profileUuid, QString itemType);

} // namespace solvane
