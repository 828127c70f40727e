#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace solvane {

// One request header a stream's server asks for ("User-Agent", "Referer"...).
struct StreamHeader {
    QString name;
    QString value;

    bool operator==(const StreamHeader&) const = default;
};

// What the service hands out for an item: where its stream is and the headers its server
// wants with every request, its segments' included.
struct StreamSource {
    QString url;
    QList<StreamHeader> headers;

    // The longest header value passed on; real ones are a few hundred characters.
    static constexpr qsizetype maxHeaderValue = 1024;
    static constexpr qsizetype maxHeaders = 16;

    // Reads a stream answer's `url` and `headers` (an object of names to values). Headers
    // that could change the request rather than just carry a value are dropped: a name
    // that is not an HTTP token, a value with a line break or another control character, or
    // one too long.
    static StreamSource fromJson(const QJsonObject& answer);
    static bool isValidHeader(const QString& name, const QString& value);

    bool operator==(const StreamSource&) const = default;
};

} // namespace solvane
