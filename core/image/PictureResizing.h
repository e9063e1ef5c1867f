#pragma once

// A picture redrawn at another size.

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"

// A new picture of pict, rendered at its own size in an image of the given depth and then drawn into the
// largest rectangle with its aspect ratio that fits target, centred there. Null on any failure; the caller
// owns the picture made.
PicHandle ResizePict(PicHandle pict, Rect* target, short depth);
