#pragma once

// Flicker-free drawing: what is drawn between BeginNiftyCopy and EndNiftyCopy goes into an off-screen world of the
// bounds and reaches the port in one copy at the end.

#include "toolbox/quickdraw/QuickDraw.h"

// Owned by the caller for the span of one copy.
struct NiftyCopyRec {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GWorldPtr world; // none when the drawing goes straight to the port
    PixMapHandle pixels;
    Rect bounds;
    RgnHandle clip; // a copy of the clip given, or none
};

// Makes an 8-bit world of srcRect current, in the port's colours and erased to white. When the world cannot be
// made the drawing simply goes to the port (theRec->world stays none). A clip region given (copied) limits what
// reaches the port at the end. Both pointers must be given.
void BeginNiftyCopy(const Rect* srcRect, NiftyCopyRec* theRec, RgnHandle clip);
// Copies the world onto the same rectangle of the saved port (source or) and frees it; nothing without a world.
void EndNiftyCopy(NiftyCopyRec* theRec);
