#pragma once

#include "lib/core/models/NotificationFields.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace solvane::notifications {

// The service sends notifications as loose JSON; these read its fields the forgiving way,
// so that a number sent as text or a date sent as epoch seconds still works.

// Epoch milliseconds (above 10^12) or seconds, or an ISO-8601 text; in local time.
std::optional<QDateTime> parseDate(const QJsonValue& value);
// "Just now", "5m ago", "3h ago", "6d ago", else the date ("Mar 4, 2025"); in the display
// language and its digits.
QString relativeTime(const std::optional<QDateTime>& date, const QDateTime& now);
// The date and the time of day ("Mar 4, 2025 5:07 PM"), or "" without a date.
QString absoluteTime(const std::optional<QDateTime>& date);
// The count on the unread badge: the number up to 99, then "99+", in the display locale's digits.
QString badgeText(int unread);

// How a type is drawn: a glyph and a colour name the view maps to the theme
// ("primary", "purple", "orange", "error", "green"). Types are compared without case.
struct TypeLook {
    QString icon;
    QString color;
};
TypeLook typeLook(const QString& type);

} // namespace solvane::notifications
