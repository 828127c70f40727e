#pragma once

#include "features/player/PlaybackServices.h"
#include "lib/core/models/PlayerArgs.h"
#include "lib/services/LocalFileHistory.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace solvane {

// The audio and subtitle choices the player remembers, and where a file of one's own
// stopped. A choice is kept by its language for the profile (a new stream that has a track
// of that language plays it); in a file of one's own also by the track itself, for the next
// time that file plays, with the language as the choice for files that have none; and the
// subtitles' size, for every stream. Read once
// as a screen starts (`loaded` follows), written as the user chooses.
class TrackMemory : public QObject {
    Q_OBJECT
public:
    // A remembered choice: the track's id (same file only; "off" for no subtitles) and its
    // language (or "off").
    struct Choice {
        QString id;
        QString language;
        bool isEmpty() const { return id.isEmpty() && language.isEmpty(); }
    };

    explicit TrackMemory(QObject* parent = nullptr) : QObject(parent) {}

    // What is played decides where its choices are kept.
    void load(std::shared_ptr<PlaybackServices> services, const PlayerArgs& args);
    bool isLoaded() const { return m_loaded; }
    // The path of the file of one's own that plays; empty for anything else.
    QString localFile() const { return m_path; }

    Choice audio() const;
    Choice subtitles() const;
    // The subtitles' size, 1 as the media has it; the same for every stream.
    double subtitleScale() const { return m_subtitleScale; }
    void saveSubtitleScale(double scale);

    // The user chose this track (`track.id` "off" for no subtitles).
    void rememberAudio(const MediaTrack& track);
    void rememberSubtitles(const MediaTrack& track);
    // Where a file of one's own is; nothing for anything else.
    void savePosition(qint64 positionSeconds, qint64 durationSeconds);

    // The track of `type` ("audio", "sub") that a choice asks for among `tracks`: its id, or
    // "off"; nothing when none matches or it is already the one playing.
    static std::optional<QString> pick(const QList<MediaTrack>& tracks, const QString& type,
                                       const Choice& choice);

    static QString audioKey(const QString& profile) {
        return QStringLiteral("player.audio_language.") + profile;
    }
    static QString subtitleScaleKey() { return QStringLiteral("player.subtitle_scale"); }
    static QString subtitleKey(const QString& profile) {
        return QStringLiteral("player.subtitle_language.") + profile;
    }

signals:
    void loaded();

private:
    QCoro::Task<> read(std::shared_ptr<PlaybackServices> services);
    void saveFile();

    std::shared_ptr<PlaybackServices> m_services;
    QString m_profileKey; // the profile, or "local" for files of one's own
    QString m_path;
    QString m_audioLanguage;
    QString m_subtitleLanguage;
    LocalFileState m_file;
    double m_subtitleScale = 1;
    bool m_scaleChosen = false; // changed before the stored size arrived
    bool m_loaded = false;
};

} // namespace solvane
