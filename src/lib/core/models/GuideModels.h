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

    // What shows at `time`: a programme that has ended goes, and the next one takes its place
    // once it has begun (unless it is over too). Says whether anything moved. Every view that
    // shows now and next keeps it current through this, as time passes and when an answer
    // arrives (the service's clock may be behind ours).
    bool rollOverAt(const QDateTime& time);
    // When what shows changes by itself: the end of the programme on now, else the start of
    // the next; nothing when neither is known.
    std::optional<QDateTime> nextChangeAt() const;

    static NowNextModel fromJson(const QJsonObject& json);
};

// A channel's programmes over a time range, ordered by start.
struct ChannelGuideModel {
    QString channel;
    QList<ProgrammeModel> programmes;

    static ChannelGuideModel fromJson(const QJsonObject& json);
};

} // namespace solvane
