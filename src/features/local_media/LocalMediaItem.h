#pragma once

#include <QJsonObject>
#include <QString>

namespace solvane {

// One recently opened file.
struct LocalMediaItem {
    QString path;
    QString name;

    QJsonObject toJson() const;
    static LocalMediaItem fromJson(const QJsonObject& json);
    // By the extension of the name (any case); everything else, and no extension, is video.
    bool isAudio() const;
    bool operator==(const LocalMediaItem&) const = default;
};

} // namespace solvane
