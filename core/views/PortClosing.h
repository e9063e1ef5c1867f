#pragma once

// A port about to be disposed of must not be made current again by whoever remembered it (the event loop's yield
// keeps the port it interrupted). Whoever remembers ports installs a watcher here; those who dispose of ports tell.

#include "toolbox/quickdraw/QuickDraw.h"

using PortClosingWatcher = void (*)(GrafPtr port);
// Answers the watcher it replaces.
PortClosingWatcher InstallPortClosingWatcher(PortClosingWatcher watcher);

// Tells the watcher, when there is one, that the port is going.
void TellPortClosing(GrafPtr port);
