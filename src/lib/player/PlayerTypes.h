#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QString>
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

// One choice in an audio or subtitle picker.
struct TrackOption {
    Q_GADGET
    QML_VALUE_TYPE(trackOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
public:
    QString id;
    QString label;

    friend bool operator==(const TrackOption&, const TrackOption&) = default;
};

// How the picture fills the player: whole within it at its own shape (fit), cropped to cover
// it (fill), or drawn at a shape the stream gets wrong (a 4:3 picture flagged as 16:9).
enum class PictureShape { Fit, Fill, Wide, Standard };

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
Q_DECLARE_METATYPE(solvane::TrackOption)
