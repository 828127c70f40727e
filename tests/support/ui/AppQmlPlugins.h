#pragma once

// The client's QML modules are linked statically: a test that loads the real window imports
// them once, from one of its source files, by including this header there.

#include "app/QmlPlugins.h"
