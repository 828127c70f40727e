#pragma once

#include <QJsonObject>

namespace solvane::server {

class Db;

// The request headers a profile's stream is played with: the ones its playlist entry names
// (`extra`, the item's stored facts), then the profile's own user agent and referrer where the
// entry names none. Every value is checked again on the way out.
QJsonObject streamHeaders(Db& db, qint64 profileId, const QJsonObject& extra);

} // namespace solvane::server
