#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace solvane {

// Catalogue records as the service sends them. Each is built once from one JSON object;
// the reading rules live in Json.h and are shared by every record.

struct ChannelModel {
    QString externalId; // "null" when the service left it out
    QString name;
    std::optional<QString> logo;
    // How many days back its archive reaches; 0 without one (and from a service that does
    // not say).
    int catchupDays = 0;

    static ChannelModel fromJson(const QJsonObject& json);
};

struct MovieModel {
    QString externalId; // "null" when the service left it out
    QString title;
    std::optional<qint64> year;
    std::optional<QString> poster;
    std::optional<double> rating;

    static MovieModel fromJson(const QJsonObject& json);
};

struct SeriesModel {
    std::optional<qint64> id; // the numeric id used for the series detail
    QString externalId;       // empty when the service left it out
    QString title;
    std::optional<qint64> year;
    std::optional<QString> poster;

    static SeriesModel fromJson(const QJsonObject& json);
};

struct CategoryModel {
    QString externalId; // "external_id", else "id", else "null"
    QString name;

    static CategoryModel fromJson(const QJsonObject& json);
};

struct ContinueWatchingModel {
    QString itemType = QStringLiteral("movie");
    QString itemRef;
    std::optional<QString> title;
    std::optional<QString> poster;
    qint64 positionSeconds = 0;
    qint64 durationSeconds = 0;
    double progressPercent = 0.0;

    std::chrono::seconds position() const { return std::chrono::seconds(positionSeconds); }

    // Throws FormatError when a count of seconds is neither null nor an integer.
    static ContinueWatchingModel fromJson(const QJsonObject& json);
};

// One page of a paged list, in the service's order.
template <typename T> struct Page {
    QList<T> items;
    int lastPage = 1;
    // How many the whole list holds; -1 when the service does not say.
    int total = -1;
};

} // namespace solvane
