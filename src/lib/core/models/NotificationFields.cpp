#include "lib/core/models/NotificationFields.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace solvane::notifications {

std::optional<qint64> idOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return qint64(std::trunc(number));
    }
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool isRead(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        return value.toDouble() != 0;
    }
    if (value.isString()) {
        const QString text = value.toString().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("read");
    }
    return false;
}

} // namespace solvane::notifications
