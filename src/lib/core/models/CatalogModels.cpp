#include "lib/core/models/CatalogModels.h"

#include "lib/core/models/Json.h"

#include <algorithm>

namespace solvane {

namespace {
const QString kExternalId = QStringLiteral("external_id");
const QString kName = QStringLiteral("name");
const QString kTitle = QStringLiteral("title");
const QString kYear = QStringLiteral("year");
const QString kPoster = QStringLiteral("poster");

QString referenceOrNull(const QJsonObject& json) {
    const auto it = json.constFind(kExternalId);
    return it == json.constEnd() ? QStringLiteral("null") : json::text(*it);
}
} // namespace

ChannelModel ChannelModel::fromJson(const QJsonObject& json) {
    const qint64 days = json::flexibleInt(json.value(QStringLiteral("catchup_days"))).value_or(0);
    return {referenceOrNull(json), json::textOrEmpty(json.value(kName)),
            json::optionalText(json.value(QStringLiteral("logo"))), int(std::clamp<qint64>(days, 0, 366))};
}

MovieModel MovieModel::fromJson(const QJsonObject& json) {
    return {referenceOrNull(json), json::textOrEmpty(json.value(kTitle)),
            json::flexibleInt(json.value(kYear)), json::optionalText(json.value(kPoster)),
            json::flexibleDouble(json.value(QStringLiteral("rating")))};
}

SeriesModel SeriesModel::fromJson(const QJsonObject& json) {
    return {json::flexibleInt(json.value(QStringLiteral("id"))), json::textOrEmpty(json.value(kExternalId)),
            json::textOrEmpty(json.value(kTitle)), json::flexibleInt(json.value(kYear)),
            json::optionalText(json.value(kPoster))};
}

CategoryModel CategoryModel::fromJson(const QJsonObject& json) {
    QString ref = QStringLiteral("null");
    for (const QString& key : {kExternalId, QStringLiteral("id")}) {
        const QJsonValue value = json.value(key);
        if (!value.isNull() && !value.isUndefined()) {
            ref = json::text(value);
            break;
        }
    }
    return {ref, json::textOrEmpty(json.value(kName))};
}

ContinueWatchingModel ContinueWatchingModel::fromJson(const QJsonObject& json) {
    ContinueWatchingModel m;
    const QJsonValue type = json.value(QStringLiteral("item_type"));
    if (!type.isNull() && !type.isUndefined()) {
        m.itemType = json::text(type);
    }
    m.itemRef = json::textOrEmpty(json.value(QStringLiteral("item_ref")));
    m.title = json::optionalText(json.value(kTitle));
    m.poster = json::optionalText(json.value(kPoster));
    m.positionSeconds =
        json::strictInt(json.value(QStringLiteral("position_seconds")), 0, u"position_seconds");
    m.durationSeconds =
        json::strictInt(json.value(QStringLiteral("duration_seconds")), 0, u"duration_seconds");
    m.progressPercent = json::numberOr(json.value(QStringLiteral("progress_percent")), 0.0);
    return m;
}

} // namespace solvane
