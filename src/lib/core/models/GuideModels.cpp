#include "lib/core/models/GuideModels.h"

#include "lib/core/localization/Translations.h"
#include "lib/core/models/Json.h"

#include <algorithm>

namespace solvane {

namespace {
QDateTime requireTime(const QJsonValue& value, QStringView what) {
    const std::optional<QDateTime> time = json::isoDateTime(value);
    if (!time) {
        throw FormatError(
            QStringLiteral("programme %1 must be an ISO-8601 time, got %2").arg(what, json::text(value)));
    }
    return time->toUTC();
}
} // namespace

QString ProgrammeModel::clockText(const QDateTime& time) {
    return Translations::locale().toString(time.toLocalTime(), QStringLiteral("HH:mm"));
}

QString ProgrammeModel::timeRangeText() const {
    return clockText(start) + QStringLiteral(" \u2013 ") + clockText(end);
}

double ProgrammeModel::progressAt(const QDateTime& time) const {
    const qint64 length = start.msecsTo(end);
    if (length <= 0) {
        return 0.0;
    }
    return std::clamp(double(start.msecsTo(time)) / double(length), 0.0, 1.0);
}

ProgrammeModel ProgrammeModel::fromJson(const QJsonObject& json) {
    ProgrammeModel programme;
    programme.title = json::textOrEmpty(json.value(QStringLiteral("title")));
    programme.description = json::textOrEmpty(json.value(QStringLiteral("description")));
    programme.start = requireTime(json.value(QStringLiteral("start")), u"start");
    programme.end = requireTime(json.value(QStringLiteral("end")), u"end");
    if (programme.end <= programme.start) {
        throw FormatError(QStringLiteral("programme end must be after its start"));
    }
    return programme;
}

std::optional<ProgrammeModel> ProgrammeModel::optionalFromJson(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return fromJson(json::requireObject(value, u"programme"));
}

bool NowNextModel::rollOverAt(const QDateTime& time) {
    bool moved = false;
    if (now && now->hasEndedAt(time)) {
        now.reset();
        moved = true;
    }
    if (!now && next && next->start <= time) {
        now = std::move(next);
        next.reset();
        moved = true;
        if (now->hasEndedAt(time)) {
            now.reset();
        }
    }
    return moved;
}

std::optional<QDateTime> NowNextModel::nextChangeAt() const {
    if (now) {
        return now->end;
    }
    if (next) {
        return next->start;
    }
    return std::nullopt;
}

NowNextModel NowNextModel::fromJson(const QJsonObject& json) {
    return {json::textOrEmpty(json.value(QStringLiteral("channel"))),
            ProgrammeModel::optionalFromJson(json.value(QStringLiteral("now"))),
            ProgrammeModel::optionalFromJson(json.value(QStringLiteral("next")))};
}

ChannelGuideModel ChannelGuideModel::fromJson(const QJsonObject& json) {
    const QJsonValue programmes = json.value(QStringLiteral("programmes"));
    return {json::textOrEmpty(json.value(QStringLiteral("channel"))),
            programmes.isNull() || programmes.isUndefined()
                ? QList<ProgrammeModel>()
                : json::mapObjects<ProgrammeModel>(programmes, u"programmes", &ProgrammeModel::fromJson)};
}

} // namespace solvane
