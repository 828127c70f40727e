#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace solvane::server {

// Writes compact JSON straight into a byte buffer. The catalogue pages are the
// busiest answers; building them as QJsonObjects cost more than the queries.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 4096) { m_out.reserve(reserve); }

    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }
    JsonWriter& key(const char* k);

    JsonWriter& string(QByteArrayView utf8);
    JsonWriter& string(const QString& s) { return string(QByteArrayView(s.toUtf8())); }
    JsonWriter& stringOrNull(QByteArrayView utf8) { return utf8.isEmpty() ? null() : string(utf8); }
    JsonWriter& number(qint64 v);
    JsonWriter& number(double v);
    JsonWriter& boolean(bool v);
    JsonWriter& null();
    // An already encoded JSON value.
    JsonWriter& raw(QByteArrayView json);

    QByteArray take() { return std::move(m_out); }

private:
    JsonWriter& open(char c);
    JsonWriter& close(char c);
    void separate();

    QByteArray m_out;
    bool m_needComma = false;
};

} // namespace solvane::server
