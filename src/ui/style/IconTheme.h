#pragma once

#include <QString>
#include <QStringList>

// Names an icon of the freedesktop icon theme in C++ (`SV_ICON("go-home-symbolic")`), for
// the views to draw with SvIcon. The icon test finds every name written this way, as it finds
// those in the QML, and checks that the fallback theme holds each one.
#define SV_ICON(name) QStringLiteral(name)

namespace solvane {

// The theme every icon name is looked up in when the desktop's own theme lacks it.
inline constexpr const char* kFallbackIconTheme = "breeze";

// Sets up icon lookup by name: the desktop's theme where it has one (a desktop without one of
// its own names none, or only hicolor, which has no actions), Breeze behind it, and the
// system's icon folders on the search path even where the platform adds none (offscreen, or
// a desktop that lists only its own folders).
void useIconTheme();

// The folders searched for icon themes: the user's and the system's data folders, each with
// `icons` appended, in XDG order, then /usr/share/icons.
QStringList iconThemeSearchPaths();

} // namespace solvane
