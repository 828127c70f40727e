#pragma once

#include "importers/guide/Xmltv.h"

#include <QJsonValue>
#include <QList>

namespace solvane::server {

// The programmes of an Xtream panel's get_simple_data_table or get_short_epg
// answer (`{"epg_listings": [...]}`): titles and descriptions base64-encoded,
// times from start_timestamp/stop_timestamp (Unix seconds; the text times are
// the panel's local time and are only read when the stamps are missing, as UTC).
// `channel` of each programme is the listing's channel_id, else `fallbackChannel`.
QList<XmltvProgramme> parseXtreamEpg(const QJsonValue& answer, const QString& fallbackChannel = {});

} // namespace solvane::server
