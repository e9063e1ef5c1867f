#pragma once

// A port of no window that the application keeps current between pieces of work, so that drawing nobody prepared
// a port for lands nowhere. The application makes it at start-up and disposes of it when it goes.

#include "toolbox/quickdraw/QuickDraw.h"

extern CGrafPtr gSafePort;

// Makes the safe port current on the main device; nothing when there is none.
void MakeSafePortCurrent();
