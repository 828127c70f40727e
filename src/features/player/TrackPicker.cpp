#include "features/player/TrackPicker.h"

#include "ui/screen/DialogRequest.h"

#include <QCoreApplication>

namespace solvane {

TrackPicker::TrackPicker(QObject* parent) : QObject(parent) {}

DialogRequest* TrackPicker::audioSheet(const MediaPlayerEngine& engine) {
    m_audio.setTracks(engine.audioTracks());
    return m_audio.count() > 0 ? sheetFor(m_audio, QT_TRANSLATE_NOOP("PlayerController", "Audio")) : nullptr;
}

DialogRequest* TrackPicker::subtitleSheet(const MediaPlayerEngine& engine) {
    m_subtitles.setTracks(engine.subtitleTracks());
    return sheetFor(m_subtitles, QT_TRANSLATE_NOOP("PlayerController", "Subtitles"));
}

DialogRequest* TrackPicker::sheetFor(TracksModel& model, const char* title) {
    auto* sheet = new DialogRequest(QStringLiteral("tracks"));
    sheet->setDetail(QStringLiteral("tracks"), QVariant::fromValue<QObject*>(&model))
        ->setWords([title](DialogRequest* r) {
            r->setTitle(QCoreApplication::translate("PlayerController", title));
        });
    TracksModel* tracks = &model;
    connect(sheet, &DialogRequest::actionTriggered, this, [this, sheet, tracks](const QString& id) {
        if (const std::optional<TrackOption> option = tracks->option(id)) {
            emit chosen(tracks->kind(), *option);
        }
        sheet->accept();
    });
    connect(sheet, &DialogRequest::finished, this, &TrackPicker::closed);
    return sheet;
}

} // namespace solvane
