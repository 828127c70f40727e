#include "lib/services/LocalFileHistory.h"

#include "lib/core/sync/SyncEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace solvane {

ResumePoint LocalFileState::resumePoint() const {
    return ResumePoint{positionSeconds, SyncEngine::progressPercent(positionSeconds, durationSeconds)};
}

namespace local_file_history {

QList<LocalFileState> decode(const QString& stored) {
    QList<LocalFileState> files;
    const QJsonArray array = QJsonDocument::fromJson(stored.toUtf8()).array();
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        LocalFileState s;
        s.path = o.value(QLatin1String("path")).toString();
        if (s.path.isEmpty() || find(files, s.path)) {
            continue;
        }
        s.positionSeconds = std::max<qint64>(0, o.value(QLatin1String("position")).toInteger());
        s.durationSeconds = std::max<qint64>(0, o.value(QLatin1String("duration")).toInteger());
        s.audioTrack = o.value(QLatin1String("audio")).toString();
        s.audioLanguage = o.value(QLatin1String("audio_lang")).toString();
        s.subtitleTrack = o.value(QLatin1String("sub")).toString();
        s.subtitleLanguage = o.value(QLatin1String("sub_lang")).toString();
        files.push_back(s);
        if (files.size() >= limit) {
            break;
        }
    }
    return files;
}

QString encode(const QList<LocalFileState>& files) {
    QJsonArray array;
    for (const LocalFileState& s : files) {
        QJsonObject o{{QLatin1String("path"), s.path},
                      {QLatin1String("position"), s.positionSeconds},
                      {QLatin1String("duration"), s.durationSeconds}};
        const auto add = [&o](const char* key, const QString& value) {
            if (!value.isEmpty()) {
                o.insert(QLatin1String(key), value);
            }
        };
        add("audio", s.audioTrack);
        add("audio_lang", s.audioLanguage);
        add("sub", s.subtitleTrack);
        add("sub_lang", s.subtitleLanguage);
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<LocalFileState> find(const QList<LocalFileState>& files, const QString& path) {
    const auto it =
        std::find_if(files.begin(), files.end(), [&](const LocalFileState& s) { return s.path == path; });
    return it == files.end() ? std::nullopt : std::optional<LocalFileState>(*it);
}

void put(QList<LocalFileState>& files, const LocalFileState& state) {
    files.removeIf([&](const LocalFileState& s) { return s.path == state.path; });
    files.prepend(state);
    while (files.size() > limit) {
        files.removeLast();
    }
}

} // namespace local_file_history

} // namespace solvane
