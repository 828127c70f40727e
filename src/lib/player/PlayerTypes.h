#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <stdexcept>

namespace solvane {

// An error report of a player engine. `recoverable` is true while the engine is still
// retrying on its own (the report is informational) and false once it has given up.
struct PlayerError {
    Q_GADGET
    QML_VALUE_TYPE(playerError)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool recoverable MEMBER recoverable)
public:
    QString message;
    bool recoverable = true;

    friend bool operator==(const PlayerError&, const PlayerError&) = default;
};

// One stream of what plays (a picture, a sound or a subtitle stream), as the player lists it.
struct MediaTrack {
    QString id{};   // the player's id, numbered per type: "1", "2"...
    QString type{}; // "audio", "sub" or "video"
    QString title{};
    QString lang{};  // as the media tags it ("eng", "ar", "pt-BR"); empty when untagged
    QString codec{}; // the decoder's name ("ac3", "subrip")
    // Audio: the layout as the demuxer names it ("5.1(side)", "stereo") and its channel count.
    QString channels{};
    int channelCount = 0;
    bool selected = false;
    bool external = false; // loaded from a file of its own
    QString externalFile{};
    bool forced = false;
    bool isDefault = false;

    friend bool operator==(const MediaTrack&, const MediaTrack&) = default;
};

// How the picture fills the player: whole within it at its own shape (fit), cropped to cover
// it (fill), or drawn at a shape the stream gets wrong (a 4:3 picture flagged as 16:9).
enum class PictureShape { Fit, Fill, Wide, Standard };

// The tracks in the form mpv's `track-list` property has them (a list of maps), as a
// QVariant; entries without an id are left out.
QList<MediaTrack> parseTrackList(const QVariant& trackList);

// A load or reload that did not succeed; what() is a sentence fit for the user.
class PlaybackFailure : public std::runtime_error {
public:
    explicit PlaybackFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What an engine reports while it recovers, and when it gives up; in the language shown when
// they are reported.
namespace player_messages {
inline QString stalled() {
    return QCoreApplication::translate("PlayerTypes", "Buffering is taking too long — reconnecting…");
}
inline QString interrupted() {
    return QCoreApplication::translate("PlayerTypes", "The stream was interrupted — reconnecting…");
}
inline QString gaveUp() {
    return QCoreApplication::translate("PlayerTypes",
                                       "Unable to play this stream. Please try another source.");
}
// `reason` is why the last attempt failed.
inline QString reconnectFailed(const QString& reason) {
    return QCoreApplication::translate("PlayerTypes", "Reconnect failed: %1").arg(reason);
}
} // namespace player_messages

// The stored preferences of the player that other screens set too.
namespace player_settings {
// "0": software decoding only; anything else, or nothing stored: the GPU's decoder where it
// works, software where it does not.
inline constexpr char hardwareDecoding[] = "player.hardware_decoding";
// What the player does when a film or a file has played to its end: "leave" goes back to the
// page it was opened from; anything else, or nothing stored, stays on the last picture.
inline constexpr char atEnd[] = "player.at_end";
inline constexpr char leaveAtEnd[] = "leave";
} // namespace player_settings

} // namespace solvane

Q_DECLARE_METATYPE(solvane::PlayerError)
