#pragma once

// The client's QML modules are linked statically: a test that loads the real window imports
// them once, from one of its source files, by including this header there.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Solvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_PlayerPlugin)
