#include "features/player/TrackMemory.h"

#include "features/player/TrackNames.h"
#include "lib/core/util/Async.h"
#include "lib/player/StreamAddress.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace solvane {

namespace {
const QString off = QStringLiteral("off");

// Written after reading what is stored, so the other files' entries stay as they are; this
// file's entry is the screen's whole state of it, so the newest write has every change. The
// last write happens as the screen closes: it holds only the services and the values.
QCoro::Task<> writeFile(std::shared_ptr<PlaybackServices> services, LocalFileState state) {
    const QString key = QString::fromLatin1(local_file_history::setting);
    const std::optional<QString> stored = co_await services->setting(key);
    QList<LocalFileState> files = local_file_history::decode(stored.value_or(QString()));
    local_file_history::put(files, state);
    services->saveSetting(key, local_file_history::encode(files));
}
} // namespace

void TrackMemory::load(std::shared_ptr<PlaybackServices> services, const PlayerArgs& args) {
    m_services = services;
    const QString address = args.streamUrl.value_or(QString());
    if (!address.isEmpty() && stream_address::isLocalPath(address)) {
        m_path = QFileInfo(address).absoluteFilePath();
        m_file.path = m_path;
    }
    const QString profile = args.profileUuid.value_or(QString());
    m_profileKey = !profile.isEmpty() ? profile : QStringLiteral("local");
    runDetached(this, read(std::move(services)), "Reading the remembered tracks");
}

QCoro::Task<> TrackMemory::read(std::shared_ptr<PlaybackServices> services) {
    QPointer<TrackMemory> self(this);
    QString audio;
    QString subtitles;
    std::optional<LocalFileState> file;
    std::optional<QString> scale;
    try {
        scale = co_await services->setting(subtitleScaleKey());
        audio = (co_await services->setting(audioKey(m_profileKey))).value_or(QString());
        subtitles = (co_await services->setting(subtitleKey(m_profileKey))).value_or(QString());
        if (!m_path.isEmpty()) {
            const auto stored = co_await services->setting(QString::fromLatin1(local_file_history::setting));
            file = local_file_history::find(local_file_history::decode(stored.value_or(QString())), m_path);
        }
    } catch (const std::exception&) {
        // Nothing remembered: the stream's own defaults play.
    }
    if (!self) {
        co_return;
    }
    m_audioLanguage = audio;
    m_subtitleLanguage = subtitles;
    bool ok = false;
    const double stored = scale.value_or(QString()).toDouble(&ok);
    if (ok && !m_scaleChosen) {
        m_subtitleScale = std::clamp(stored, 0.5, 2.0);
    }
    if (file) {
        // A choice made before the stored one arrived stays.
        const LocalFileState now = m_file;
        m_file = *file;
        if (!now.audioTrack.isEmpty()) {
            m_file.audioTrack = now.audioTrack;
            m_file.audioLanguage = now.audioLanguage;
        }
        if (!now.subtitleTrack.isEmpty()) {
            m_file.subtitleTrack = now.subtitleTrack;
            m_file.subtitleLanguage = now.subtitleLanguage;
        }
    }
    m_loaded = true;
    emit loaded();
}

TrackMemory::Choice TrackMemory::audio() const {
    if (!m_file.audioTrack.isEmpty()) {
        return {m_file.audioTrack, m_file.audioLanguage};
    }
    return {QString(), m_audioLanguage};
}

TrackMemory::Choice TrackMemory::subtitles() const {
    if (!m_file.subtitleTrack.isEmpty()) {
        return {m_file.subtitleTrack, m_file.subtitleLanguage};
    }
    return {QString(), m_subtitleLanguage};
}

void TrackMemory::rememberAudio(const MediaTrack& track) {
    if (!m_services) {
        return;
    }
    if (!track.lang.isEmpty() && track.lang != m_audioLanguage) {
        m_audioLanguage = track.lang;
        m_services->saveSetting(audioKey(m_profileKey), track.lang);
    }
    if (!m_path.isEmpty() && !track.external) {
        m_file.audioTrack = track.id;
        m_file.audioLanguage = track.lang;
        saveFile();
    }
}

void TrackMemory::rememberSubtitles(const MediaTrack& track) {
    if (!m_services) {
        return;
    }
    const QString language = track.id == off ? off : track.lang;
    if (!language.isEmpty() && language != m_subtitleLanguage) {
        m_subtitleLanguage = language;
        m_services->saveSetting(subtitleKey(m_profileKey), language);
    }
    // A subtitle file added by hand is not there when the file plays again.
    if (!m_path.isEmpty() && !track.external) {
        m_file.subtitleTrack = track.id;
        m_file.subtitleLanguage = language;
        saveFile();
    }
}

void TrackMemory::saveSubtitleScale(double scale) {
    m_scaleChosen = true;
    if (m_services && scale != m_subtitleScale) {
        m_subtitleScale = scale;
        m_services->saveSetting(subtitleScaleKey(), QString::number(scale, 'f', 2));
    }
}

void TrackMemory::savePosition(qint64 positionSeconds, qint64 durationSeconds) {
    if (m_path.isEmpty() || !m_services || durationSeconds <= 0) {
        return;
    }
    m_file.positionSeconds = positionSeconds;
    m_file.durationSeconds = durationSeconds;
    saveFile();
}

void TrackMemory::saveFile() {
    runDetached(this, writeFile(m_services, m_file), "Remembering a local file");
}

std::optional<QString> TrackMemory::pick(const QList<MediaTrack>& tracks, const QString& type,
                                         const Choice& choice) {
    QList<MediaTrack> mine;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(mine),
                 [&](const MediaTrack& t) { return t.type == type; });
    const bool noneShown =
        std::none_of(mine.begin(), mine.end(), [](const MediaTrack& t) { return t.selected; });
    const auto chosen = [&](const MediaTrack& t) -> std::optional<QString> {
        return t.selected ? std::nullopt : std::optional<QString>(t.id);
    };
    if (type == QLatin1String("sub") &&
        (choice.id == off || (choice.id.isEmpty() && choice.language == off))) {
        return noneShown ? std::nullopt : std::optional<QString>(off);
    }
    if (!choice.id.isEmpty()) {
        const auto it =
            std::find_if(mine.begin(), mine.end(), [&](const MediaTrack& t) { return t.id == choice.id; });
        // The same track, if the file still has it and it is still of that language.
        if (it != mine.end() && (choice.language.isEmpty() || it->lang == choice.language)) {
            return chosen(*it);
        }
    }
    const QLocale::Language wanted = track_names::languageOf(choice.language);
    if (wanted == QLocale::AnyLanguage) {
        return std::nullopt;
    }
    // A full subtitle track before one for the foreign lines only.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const MediaTrack& a, const MediaTrack& b) { return a.forced < b.forced; });
    const auto best = std::find_if(mine.begin(), mine.end(), [&](const MediaTrack& t) {
        return track_names::languageOf(t.lang) == wanted;
    });
    if (best == mine.end()) {
        return std::nullopt;
    }
    // One like it already plays (another track of that language, as full or forced): it stays.
    const bool alike = std::any_of(mine.begin(), mine.end(), [&](const MediaTrack& m) {
        return m.selected && track_names::languageOf(m.lang) == wanted && m.forced == best->forced;
    });
    return alike ? std::nullopt : chosen(*best);
}

} // namespace solvane
