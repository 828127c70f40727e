#pragma once

#include "lib/core/models/StreamSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace solvane::external_player {

// The programs a stream can be handed to when the player here cannot play it: mpv and VLC
// where they are installed, and whatever the desktop opens such an address with.
enum class Kind { Mpv, Vlc, Desktop };

struct Choice {
    Kind kind = Kind::Desktop;
    QString program; // the executable's full path; empty for the desktop's handler

    bool operator==(const Choice&) const = default;
};

// "mpv", "vlc" or "desktop", as the view names a choice.
QString idOf(Kind kind);
// The program's own name ("VLC"); empty for the desktop's handler.
QString nameOf(Kind kind);

// The players found in PATH now (mpv first, then VLC), and the desktop's handler last, which
// is always there.
QList<Choice> available();
// One of available() by its id; none when no such program is there now.
std::optional<Choice> find(const QString& id);

// The arguments that make `kind` play `address` with these request headers. The address and
// the values are data: each is one argument of its own, after the end of the options, so
// nothing in them is read as an option. Headers that could split a request are left out;
// VLC takes only a user agent and a referrer.
QStringList argumentsFor(Kind kind, const QString& address, const QList<StreamHeader>& headers);

// Starts the program, detached from this one (it outlives the player and the program), or
// asks the desktop to open the address. False when it could not be started.
bool open(const Choice& choice, const QString& address, const QList<StreamHeader>& headers);

} // namespace solvane::external_player
