#include "util/Json.h"

#include <cmath>

namespace solvane::server::json {

QString text(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return QString::number(qint64(d));
        }
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

namespace {

// Whole numbers beyond +-2^53 are not exact in JSON, and beyond the range of
// qint64 converting them is undefined behaviour: such numbers are refused.
constexpr double kMaxExact = 9007199254740992.0;

bool inRange(double d) {
    return std::isfinite(d) && std::fabs(d) <= kMaxExact;
}

} // namespace

qint64 integer(const QJsonValue& v, qint64 fallback, bool* ok) {
    bool good = false;
    qint64 out = fallback;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (inRange(d)) {
            out = qint64(d);
            good = true;
        }
    } else if (v.isString()) {
        const QString s = v.toString().trimmed();
        const qint64 x = s.toLongLong(&good);
        if (good) {
            out = x;
        } else {
            const double d = s.toDouble(&good);
            if (good && inRange(d)) {
                out = qint64(d);
            } else {
                good = false;
            }
        }
    }
    if (ok) {
        *ok = good;
    }
    return out;
}

QVariant decimal(const QJsonValue& v) {
    if (v.isDouble()) {
        return v.toDouble();
    }
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) {
            return d;
        }
    }
    return {};
}

QJsonValue orNull(const QString& s) {
    return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

QJsonValue orNull(const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        return QJsonValue::Null;
    }
    return QJsonValue::fromVariant(v);
}

QString stableId(QStringView s) {
    quint64 h = 1469598103934665603ULL;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        h ^= quint64(u & 0xff);
        h *= 1099511628211ULL;
        h ^= quint64(u >> 8);
        h *= 1099511628211ULL;
    }
    return QString::number(h, 16).rightJustified(16, QLatin1Char('0'));
}

} // namespace solvane::server::json
