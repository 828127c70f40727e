#include "features/notifications/NotificationValues.h"

#include "lib/core/localization/Translations.h"
#include "ui/style/IconTheme.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace solvane::notifications {

std::optional<QDateTime> parseDate(const QJsonValue& value) {
    if (value.isDouble()) {
        double number = value.toDouble();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        if (number <= 1e12) {
            number *= 1000;
        }
        // Outside what a date can hold: treated as no date.
        if (std::abs(number) > 8.64e15) {
            return std::nullopt;
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(number)).toLocalTime();
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid()) {
        date = QDateTime::fromString(value.toString(), Qt::ISODate);
    }
    return date.isValid() ? std::optional<QDateTime>(date.toLocalTime()) : std::nullopt;
}

namespace {
QString dateText(const QDateTime& date) {
    //: Date format of a notification (QLocale format: month, day, year).
    return Translations::locale().toString(date.date(),
                                           QCoreApplication::translate("NotificationValues", "MMM d, yyyy"));
}
} // namespace

QString relativeTime(const std::optional<QDateTime>& date, const QDateTime& now) {
    if (!date) {
        return {};
    }
    const qint64 seconds = date->secsTo(now);
    if (seconds < 60) {
        return QCoreApplication::translate("NotificationValues", "Just now");
    }
    if (seconds < 3600) {
        const int minutes = int(seconds / 60);
        //: Minutes since a notification came.
        return QCoreApplication::translate("NotificationValues", "%nm ago", "", minutes);
    }
    if (seconds < 86400) {
        const int hours = int(seconds / 3600);
        //: Hours since a notification came.
        return QCoreApplication::translate("NotificationValues", "%nh ago", "", hours);
    }
    if (seconds < 7 * 86400) {
        const int days = int(seconds / 86400);
        //: Days since a notification came.
        return QCoreApplication::translate("NotificationValues", "%nd ago", "", days);
    }
    return dateText(date->toLocalTime());
}

QString absoluteTime(const std::optional<QDateTime>& date) {
    if (!date) {
        return {};
    }
    //: Date and time format of a notification (QLocale format).
    return Translations::locale().toString(
        date->toLocalTime(), QCoreApplication::translate("NotificationValues", "MMM d, yyyy h:mm AP"));
}

QString badgeText(int unread) {
    const QLocale locale = Translations::locale();
    return unread >= 100 ? locale.toString(99) + QLatin1Char('+') : locale.toString(unread);
}

TypeLook typeLook(const QString& type) {
    const QString t = type.toLower();
    if (t == QLatin1String("update")) {
        return {SV_ICON("download"), QStringLiteral("primary")};
    }
    if (t == QLatin1String("promo") || t == QLatin1String("promotion") || t == QLatin1String("offer")) {
        return {SV_ICON("tag-symbolic"), QStringLiteral("purple")};
    }
    if (t == QLatin1String("warning") || t == QLatin1String("alert")) {
        return {SV_ICON("dialog-warning-symbolic"), QStringLiteral("orange")};
    }
    if (t == QLatin1String("error") || t == QLatin1String("critical")) {
        return {SV_ICON("dialog-error-symbolic"), QStringLiteral("error")};
    }
    if (t == QLatin1String("success")) {
        return {SV_ICON("object-select-symbolic"), QStringLiteral("green")};
    }
    if (t == QLatin1String("account") || t == QLatin1String("security")) {
        return {SV_ICON("avatar-default-symbolic"), QStringLiteral("primary")};
    }
    return {SV_ICON("notifications"), QStringLiteral("primary")};
}

} // namespace solvane::notifications
