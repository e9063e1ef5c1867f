#pragma once

// Text turned by 90 degrees into an image, for vertical labels.

#include "toolbox/quickdraw/QuickDraw.h"

class CGWorld;

// Draws the length-prefixed text in the current port's font, face, mode and size into image, which is
// resized to fit it, then turns the image anticlockwise when direction is 1 and clockwise otherwise.
// outBounds receives the turned bounds: (0, 0) to (text height, text width) as width and height.
// useCGContext is handed on to the text drawing. Always answers 0.
short RotateString(const unsigned char* text, CGWorld& image, Rect* outBounds, short direction, bool useCGContext);
