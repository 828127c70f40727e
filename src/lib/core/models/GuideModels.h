#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace solvane {

// One programme of a channel's guide. Times are UTC; a programme runs over [start, end).
struct ProgrammeModel {
    QString title;
    QString description;
    QDateTime start;
    QDateTime end;

    bool isOnAt(const QDateTime& time) const { return start <= time && time < end; }
    bool hasEndedAt(const QDateTime& time) const { return end <= time; }
    // The share of the programme gone by at `time`, from 0 to 1.
    double progressAt(const QDateTime& time) const;
    // "06:50 – 07:20" in the local time zone, as guides and the player show it.
    QString timeRangeText() const;
    // "06:50": a time of day in the local time zone.
    static QString clockText(const QDateTime& time);

    // Throws FormatError when start or end is not an ISO-8601 time, or end is not after start.
    static ProgrammeModel fromJson(const QJsonObject& json);
    // Null (or missing) is no programme.
    static std::optional<ProgrammeModel> optionalFromJson(const QJsonValue& value);
};

// What a channel shows now and next; either may be unknown.
struct NowNextModel {
    QString channel;
    std::optional<ProgrammeModel> now;
    std::optional<ProgrammeModel> next;

    static NowNextModel fromJson(const QJsonObject& json);
};

// A channel's programmes over a time range, ordered by start.
struct ChannelGuideModel {
    QString channel;
    QList<ProgrammeModel> programmes;

    static ChannelGuideModel fromJson(const QJsonObject& json);
};

} // namespace solvane
