#include "ui/screen/browse/RecordListModel.h"

namespace solvane {

namespace {
enum CommonRoles { ExternalIdRole = Qt::UserRole + 1, TitleRole, ImageRole, YearRole, RatingRole, IdRole };

QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant(QString());
}
} // namespace

QHash<int, QByteArray> RecordRoles<ChannelModel>::names() {
    return {{ExternalIdRole, "externalId"}, {TitleRole, "name"}, {ImageRole, "logo"}};
}

QVariant RecordRoles<ChannelModel>::value(const ChannelModel& record, int role) {
    switch (role) {
    case ExternalIdRole:
        return record.externalId;
    case TitleRole:
        return record.name;
    case ImageRole:
        return optionalText(record.logo);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordRoles<MovieModel>::names() {
    return {{ExternalIdRole, "externalId"},
            {TitleRole, "title"},
            {ImageRole, "poster"},
            {YearRole, "year"},
            {RatingRole, "rating"}};
}

QVariant RecordRoles<MovieModel>::value(const MovieModel& record, int role) {
    switch (role) {
    case ExternalIdRole:
        return record.externalId;
    case TitleRole:
        return record.title;
    case ImageRole:
        return optionalText(record.poster);
    case YearRole:
        return record.year ? QVariant(*record.year) : QVariant();
    case RatingRole:
        return record.rating ? QVariant(*record.rating) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordRoles<SeriesModel>::names() {
    return {{ExternalIdRole, "externalId"},
            {TitleRole, "title"},
            {ImageRole, "poster"},
            {YearRole, "year"},
            {IdRole, "seriesId"}};
}

QVariant RecordRoles<SeriesModel>::value(const SeriesModel& record, int role) {
    switch (role) {
    case ExternalIdRole:
        return record.externalId;
    case TitleRole:
        return record.title;
    case ImageRole:
        return optionalText(record.poster);
    case YearRole:
        return record.year ? QVariant(*record.year) : QVariant();
    case IdRole:
        return record.id ? QVariant(*record.id) : QVariant();
    default:
        return {};
    }
}

} // namespace solvane
