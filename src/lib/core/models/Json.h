#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace solvane {

// An answer of the service that does not have the shape the caller reads (a list that is
// an object, a count that is a text...). Deliberately not an ApiFailure: the request
// itself succeeded.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message);
    QString message() const { return QString::fromStdString(what()); }
};

// The one set of rules by which records are read from the service's JSON.
namespace json {

// The value's text form: a text unchanged, a number as its digits, true/false, "null" for
// null or a missing key, objects and arrays as compact JSON.
QString text(const QJsonValue& value);
// As text(), but a missing key or null gives the empty text.
QString textOrEmpty(const QJsonValue& value);
// As text(), but a missing key or null gives nothing.
std::optional<QString> optionalText(const QJsonValue& value);

// True only for a number written without fraction or exponent (12, not 12.0).
bool isInteger(const QJsonValue& value);
// A JSON integer unchanged; anything else through its text form; nothing when that does
// not parse as an integer.
std::optional<qint64> flexibleInt(const QJsonValue& value);
// A JSON number as a double; anything else through its text form; nothing when that does
// not parse as a number (a missing key and the empty text included).
std::optional<double> flexibleDouble(const QJsonValue& value);
// Missing or null gives `fallback`; otherwise the value must be a JSON integer.
qint64 strictInt(const QJsonValue& value, qint64 fallback, QStringView what);
// A number as a double, anything else `fallback`.
double numberOr(const QJsonValue& value, double fallback);
// ISO-8601 with "Z" or an offset names that instant; without a zone it is local time.
// Nothing when the text does not parse.
std::optional<QDateTime> isoDateTime(const QJsonValue& value);

// Shape checks that fail with FormatError.
QJsonArray requireArray(const QJsonValue& value, QStringView what);
QJsonObject requireObject(const QJsonValue& value, QStringView what);

// Maps every element of a list (each must be an object) with `read`, keeping the order.
template <typename T, typename Read>
QList<T> mapObjects(const QJsonValue& value, QStringView what, Read read) {
    const QJsonArray array = requireArray(value, what);
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        out.append(read(requireObject(element, what)));
    }
    return out;
}

// Compact JSON text of any value (scalars included), as the service expects it.
QByteArray serialize(const QJsonValue& value);
// Parses JSON text of any value (scalars included). Nothing when the text is not JSON.
std::optional<QJsonValue> parse(const QByteArray& text);

} // namespace json

// A JSON object written with its members in the order they were added. QJsonObject keeps
// its keys sorted, but the service's request bodies have a fixed member order.
class JsonObjectWriter {
public:
    JsonObjectWriter& add(QStringView key, const QJsonValue& value);
    JsonObjectWriter& add(QStringView key, const std::optional<QString>& value);
    // Adds the member only when a value is given: absent members are left out, never null.
    JsonObjectWriter& addIfGiven(QStringView key, const std::optional<QString>& value);
    // `json` must already be valid JSON text (an object or array written earlier).
    JsonObjectWriter& addRaw(QStringView key, const QByteArray& json);
    QByteArray toJson() const;
    bool isEmpty() const { return m_body.isEmpty(); }

private:
    void key(QStringView key);
    QByteArray m_body;
};

} // namespace solvane
