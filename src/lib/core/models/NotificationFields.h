#pragma once

#include <QJsonValue>

#include <optional>

namespace solvane::notifications {

// The service sends notifications as loose JSON; these read the fields that say which one it
// is and whether it was read, the forgiving way.

// An integer; another number truncated; a text of decimal digits; else none.
std::optional<qint64> idOf(const QJsonValue& value);
// true / non-zero / "true", "1", "read" in any case; everything else (and missing) is unread.
bool isRead(const QJsonValue& value);

} // namespace solvane::notifications
