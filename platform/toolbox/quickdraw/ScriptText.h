#pragma once

// Script Manager text layout on one line: the part of a line that shows, and a line drawn spread to a width.

#include "toolbox/quickdraw/QuickDrawTypes.h"

// The length of a line without the return and the spaces at its end.
long VisibleLength(Ptr textPtr, long textLength);

typedef short JustStyleCode;
enum { onlyStyleRun = 0, leftStyleRun = 1, rightStyleRun = 2, middleStyleRun = 3 };
// Draws the text at the pen in the port's font with slop pixels (Fixed) more spread evenly over its spaces, as a
// fully justified line is drawn; text without spaces, or no slop, draws as it is. The text is not scaled.
void DrawJustified(Ptr textPtr, long textLength, Fixed slop, JustStyleCode styleRunPosition, Point numer, Point denom);
