#pragma once

// Turning and mirroring a region in place about the centre of its bounds.

#include "toolbox/quickdraw/QuickDrawTypes.h"

// mode 0: a quarter turn clockwise; 1: anticlockwise; 2: mirrored left to right; any other value: top to
// bottom. The result is moved so that the centre of its bounds (integer halves) stays where it was. A null
// region fails with -108.
void RotateRgn(RgnHandle region, short mode);
