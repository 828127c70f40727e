#include "features/player/TrackPicker.h"

#include "ui/screen/DialogRequest.h"

#include <QCoreApplication>

namespace solvane {

TrackPicker::TrackPicker(QObject* parent) : QObject(parent) {}

void TrackPicker::refresh(const MediaPlayerEngine& engine) {
    const QList<MediaTrack> tracks = engine.tracks();
    m_audio.setTracks(tracks);
    m_subtitles.setTracks(tracks);
}

DialogRequest* TrackPicker::audioSheet(const MediaPlayerEngine& engine) {
    refresh(engine);
    return m_audio.count() > 0 ? sheetFor(m_audio, QT_TRANSLATE_NOOP("PlayerController", "Audio")) : nullptr;
}

DialogRequest* TrackPicker::subtitleSheet(const MediaPlayerEngine& engine, QObject* player) {
    refresh(engine);
    DialogRequest* sheet = sheetFor(m_subtitles, QT_TRANSLATE_NOOP("PlayerController", "Subtitles"));
    sheet->setDetail(QStringLiteral("player"), QVariant::fromValue(player));
    return sheet;
}

DialogRequest* TrackPicker::sheetFor(TracksModel& model, const char* title) {
    auto* sheet = new DialogRequest(QStringLiteral("tracks"));
    sheet->setDetail(QStringLiteral("tracks"), QVariant::fromValue<QObject*>(&model))
        ->setWords([title](DialogRequest* r) {
            r->setTitle(QCoreApplication::translate("PlayerController", title));
        });
    TracksModel* tracks = &model;
    connect(sheet, &DialogRequest::actionTriggered, this, [this, sheet, tracks](const QString& id) {
        if (tracks->hasRow(id)) {
            emit chosen(tracks->kind(), id);
        }
        sheet->accept();
    });
    connect(sheet, &DialogRequest::finished, this, &TrackPicker::closed);
    return sheet;
}

} // namespace solvane
