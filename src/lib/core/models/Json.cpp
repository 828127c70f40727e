#include "lib/core/models/Json.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace solvane {

FormatError::FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace json {

namespace {

QString doubleText(double d) {
    if (std::isnan(d)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(d)) {
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(u'.') && !s.contains(u'e')) {
        s += QStringLiteral(".0"); // a fractional value keeps looking fractional
    }
    return s;
}

void appendString(QByteArray& out, QStringView s) {
    out += '"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += "0123456789abcdef"[u >> 4];
                out += "0123456789abcdef"[u & 0xf];
            } else {
                out += QStringView(&c, 1).toUtf8();
            }
        }
    }
    out += '"';
}

} // namespace

bool isInteger(const QJsonValue& value) {
    // Qt keeps a number written without fraction (and integral numbers up to 2^53) as a
    // 64-bit integer; everything else as a double.
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

QString text(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return isInteger(value) ? QString::number(value.toInteger()) : doubleText(value.toDouble());
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(serialize(value));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString textOrEmpty(const QJsonValue& value) {
    return value.isNull() || value.isUndefined() ? QString() : text(value);
}

std::optional<QString> optionalText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return text(value);
}

std::optional<qint64> flexibleInt(const QJsonValue& value) {
    if (isInteger(value)) {
        return value.toInteger();
    }
    if (value.isUndefined()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = text(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<double> flexibleDouble(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const double parsed = text(value).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

qint64 strictInt(const QJsonValue& value, qint64 fallback, QStringView what) {
    if (value.isNull() || value.isUndefined()) {
        return fallback;
    }
    if (!isInteger(value)) {
        throw FormatError(QStringLiteral("%1 must be an integer, got %2").arg(what, text(value)));
    }
    return value.toInteger();
}

double numberOr(const QJsonValue& value, double fallback) {
    return value.isDouble() ? value.toDouble() : fallback;
}

std::optional<QDateTime> isoDateTime(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(text(value).trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

QJsonArray requireArray(const QJsonValue& value, QStringView what) {
    if (!value.isArray()) {
        throw FormatError(QStringLiteral("%1: expected a list").arg(what));
    }
    return value.toArray();
}

QJsonObject requireObject(const QJsonValue& value, QStringView what) {
    if (!value.isObject()) {
        throw FormatError(QStringLiteral("%1: expected an object").arg(what));
    }
    return value.toObject();
}

QByteArray serialize(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::String: {
        QByteArray out;
        appendString(out, value.toString());
        return out;
    }
    case QJsonValue::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QJsonValue::Double:
        if (isInteger(value)) {
            return QByteArray::number(value.toInteger());
        }
        if (!std::isfinite(value.toDouble())) {
            return QByteArrayLiteral("null");
        }
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QByteArrayLiteral("null");
}

std::optional<QJsonValue> parse(const QByteArray& text) {
    // QJsonDocument reads only objects and arrays; wrapping reads any value.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().at(0);
}

} // namespace json

void JsonObjectWriter::key(QStringView key) {
    m_body += m_body.isEmpty() ? '{' : ',';
    json::appendString(m_body, key);
    m_body += ':';
}

JsonObjectWriter& JsonObjectWriter::add(QStringView k, const QJsonValue& value) {
    key(k);
    m_body += json::serialize(value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::add(QStringView k, const std::optional<QString>& value) {
    return add(k, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
}

JsonObjectWriter& JsonObjectWriter::addIfGiven(QStringView k, const std::optional<QString>& value) {
    if (value) {
        add(k, QJsonValue(*value));
    }
    return *this;
}

JsonObjectWriter& JsonObjectWriter::addRaw(QStringView k, const QByteArray& json) {
    key(k);
    m_body += json;
    return *this;
}

QByteArray JsonObjectWriter::toJson() const {
    return m_body.isEmpty() ? QByteArrayLiteral("{}") : m_body + '}';
}

} // namespace solvane
