#include "features/player/TrackNames.h"

#include "lib/core/localization/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace solvane::track_names {

namespace {
// The languages whose names are translated; the others keep Qt's English name.
[[maybe_unused]] const char* const translatedLanguages[] = {
    QT_TRANSLATE_NOOP("TrackNames", "Arabic"),     QT_TRANSLATE_NOOP("TrackNames", "English"),
    QT_TRANSLATE_NOOP("TrackNames", "French"),     QT_TRANSLATE_NOOP("TrackNames", "German"),
    QT_TRANSLATE_NOOP("TrackNames", "Spanish"),    QT_TRANSLATE_NOOP("TrackNames", "Italian"),
    QT_TRANSLATE_NOOP("TrackNames", "Portuguese"), QT_TRANSLATE_NOOP("TrackNames", "Russian"),
    QT_TRANSLATE_NOOP("TrackNames", "Turkish"),    QT_TRANSLATE_NOOP("TrackNames", "Persian"),
    QT_TRANSLATE_NOOP("TrackNames", "Urdu"),       QT_TRANSLATE_NOOP("TrackNames", "Hindi"),
    QT_TRANSLATE_NOOP("TrackNames", "Hebrew"),     QT_TRANSLATE_NOOP("TrackNames", "Kurdish"),
    QT_TRANSLATE_NOOP("TrackNames", "Chinese"),    QT_TRANSLATE_NOOP("TrackNames", "Japanese"),
    QT_TRANSLATE_NOOP("TrackNames", "Korean"),     QT_TRANSLATE_NOOP("TrackNames", "Dutch"),
    QT_TRANSLATE_NOOP("TrackNames", "Greek"),      QT_TRANSLATE_NOOP("TrackNames", "Polish"),
    QT_TRANSLATE_NOOP("TrackNames", "Swedish"),    QT_TRANSLATE_NOOP("TrackNames", "Indonesian"),
    QT_TRANSLATE_NOOP("TrackNames", "Malay"),      QT_TRANSLATE_NOOP("TrackNames", "Bengali"),
    QT_TRANSLATE_NOOP("TrackNames", "Ukrainian"),  QT_TRANSLATE_NOOP("TrackNames", "Thai"),
    QT_TRANSLATE_NOOP("TrackNames", "Vietnamese"), QT_TRANSLATE_NOOP("TrackNames", "Somali"),
    QT_TRANSLATE_NOOP("TrackNames", "Amharic"),    QT_TRANSLATE_NOOP("TrackNames", "Tamil"),
};

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QLocale::Language languageOf(const QString& tag) {
    const QString primary = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed();
    if (primary.size() < 2 || primary.size() > 3) {
        return QLocale::AnyLanguage;
    }
    const QLocale::Language language = QLocale::codeToLanguage(primary.toLower());
    return language == QLocale::C ? QLocale::AnyLanguage : language;
}

QString languageName(QLocale::Language language) {
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return {};
    }
    const QByteArray english = QLocale::languageToString(language).toUtf8();
    return QCoreApplication::translate("TrackNames", english.constData());
}

QString codecName(const QString& codec) {
    static const QHash<QString, QString> names{
        {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("aac"), QStringLiteral("AAC")},
        {QStringLiteral("aac_latm"), QStringLiteral("AAC")},
        {QStringLiteral("mp3"), QStringLiteral("MP3")},
        {QStringLiteral("mp2"), QStringLiteral("MP2")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("alac"), QStringLiteral("ALAC")},
        {QStringLiteral("dts"), QStringLiteral("DTS")},
        {QStringLiteral("truehd"), QStringLiteral("TrueHD")},
        {QStringLiteral("mlp"), QStringLiteral("MLP")},
        {QStringLiteral("wmav2"), QStringLiteral("WMA")},
        {QStringLiteral("subrip"), QStringLiteral("SRT")},
        {QStringLiteral("srt"), QStringLiteral("SRT")},
        {QStringLiteral("ass"), QStringLiteral("ASS")},
        {QStringLiteral("ssa"), QStringLiteral("SSA")},
        {QStringLiteral("webvtt"), QStringLiteral("WebVTT")},
        {QStringLiteral("mov_text"), QStringLiteral("MP4 text")},
        {QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("PGS")},
        {QStringLiteral("dvd_subtitle"), QStringLiteral("VobSub")},
        {QStringLiteral("dvb_subtitle"), QStringLiteral("DVB")},
        {QStringLiteral("dvb_teletext"), QStringLiteral("Teletext")},
        {QStringLiteral("eia_608"), QStringLiteral("CEA-608")},
        {QStringLiteral("microdvd"), QStringLiteral("MicroDVD")},
    };
    const QString key = codec.trimmed().toLower();
    if (key.isEmpty()) {
        return {};
    }
    if (key.startsWith(QLatin1String("pcm_"))) {
        return QStringLiteral("PCM");
    }
    return names.value(key, key.toUpper());
}

QString channelLayout(const QString& layout, int channelCount) {
    static const QRegularExpression numbered(QStringLiteral(R"(^(\d+\.\d+))"));
    if (const auto m = numbered.match(layout); m.hasMatch()) {
        return m.captured(1);
    }
    //: An audio track's channel layout: one channel.
    const QString mono = QCoreApplication::translate("TrackNames", "mono");
    //: An audio track's channel layout: two channels.
    const QString stereo = QCoreApplication::translate("TrackNames", "stereo");
    if (layout == QLatin1String("mono")) {
        return mono;
    }
    if (layout == QLatin1String("stereo")) {
        return stereo;
    }
    switch (channelCount) {
    case 0:
        return {};
    case 1:
        return mono;
    case 2:
        return stereo;
    case 3:
        return QStringLiteral("2.1");
    case 6:
        return QStringLiteral("5.1");
    case 7:
        return QStringLiteral("6.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        //: An audio track's channel layout by its number of channels.
        return QCoreApplication::translate("TrackNames", "%n channels", nullptr, channelCount);
    }
}

QString label(const MediaTrack& track) {
    const QLocale::Language language = languageOf(track.lang);
    const QString languageText = languageName(language);
    QStringList parts;
    if (!languageText.isEmpty()) {
        parts << languageText;
    }
    // A title that only repeats the language says nothing more.
    const QString title = track.title.trimmed();
    if (!title.isEmpty() && !sameText(title, languageText) && !sameText(title, track.lang) &&
        !sameText(title, QLocale::languageToString(language))) {
        parts << title;
    }
    if (parts.isEmpty() && track.external && !track.externalFile.isEmpty()) {
        parts << QFileInfo(track.externalFile).fileName();
    }
    if (parts.isEmpty()) {
        bool ok = false;
        const int number = track.id.toInt(&ok);
        //: A track of a film that does not say its language or name: its number.
        parts << QCoreApplication::translate("TrackNames", "Track %1")
                     .arg(ok ? Translations::locale().toString(number) : track.id);
    }
    if (track.forced) {
        //: A subtitle track shown only where the film's speech is in another language.
        parts << QCoreApplication::translate("TrackNames", "Forced");
    }
    QStringList format;
    if (const QString codec = codecName(track.codec); !codec.isEmpty()) {
        format << codec;
    }
    if (track.type == QLatin1String("audio")) {
        if (const QString layout = channelLayout(track.channels, track.channelCount); !layout.isEmpty()) {
            format << layout;
        }
    }
    if (!format.isEmpty()) {
        parts << format.join(QLatin1Char(' '));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace solvane::track_names
