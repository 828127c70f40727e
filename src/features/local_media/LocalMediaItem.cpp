#include "features/local_media/LocalMediaItem.h"

#include <QJsonValue>

namespace solvane {

namespace {
QString textOf(const QJsonValue& value) {
    return value.isNull() || value.isUndefined() ? QString() : value.toVariant().toString();
}
} // namespace

QJsonObject LocalMediaItem::toJson() const {
    return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("name"), name}};
}

LocalMediaItem LocalMediaItem::fromJson(const QJsonObject& json) {
    return {textOf(json.value(QStringLiteral("path"))), textOf(json.value(QStringLiteral("name")))};
}

bool LocalMediaItem::isAudio() const {
    static const QStringList audio =
        QStringLiteral("mp3 aac flac wav ogg oga m4a opus wma alac aiff aif").split(QLatin1Char(' '));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && audio.contains(name.mid(dot + 1).toLower());
}

} // namespace solvane
