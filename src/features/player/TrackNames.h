#pragma once

#include "lib/player/PlayerTypes.h"

#include <QLocale>
#include <QString>

namespace solvane {

// Tracks as people name them in a picker: the language in the display language, what the
// stream's title adds, then the format ("English · AC-3 5.1", "Arabic · SRT"); a track that
// says nothing of itself by its number ("Track 2 · AAC stereo").
namespace track_names {

// The name of a track in the display language.
QString label(const MediaTrack& track);

// The language a tag stands for ("en", "eng", "en-GB", "fre" and "fra" alike); AnyLanguage
// for none, an undetermined one ("und") or one that is not known.
QLocale::Language languageOf(const QString& tag);

// The language's name in the display language; empty for AnyLanguage.
QString languageName(QLocale::Language language);

// A decoder's name as players print it ("ac3" → "AC-3", "subrip" → "SRT").
QString codecName(const QString& codec);

// An audio layout as people say it ("5.1", "stereo"); empty when unknown.
QString channelLayout(const QString& layout, int channelCount);

} // namespace track_names

} // namespace solvane
