#pragma once

// Multi-line text boxes: text broken into lines at the box's width and drawn line by line in the current port's
// font, aligned or fully justified.

#include "toolbox/quickdraw/QuickDrawTypes.h"

enum : short {
    kNeoJustSystem = 0, // the system's direction (left to right)
    kNeoJustCentre = 1,
    kNeoJustRight = -1,
    kNeoJustLeft = -2,
    kNeoJustFull = 128 // lines spread to the box's width, but for the last line of a paragraph
};

// lineHeightCode: above 0 that line height; 0 the font's ascent, descent and leading; below 0 the text's outline
// extent (for the system's fonts the same as 0). Draws within the box and the current clip; endBaseline gets the
// last line's baseline, lineHeight the height used. Returns the number of lines.
short NeoTextBox(const void* text, long length, const Rect* box, short justification, short lineHeightCode,
    short* endBaseline, short* lineHeight);

// As NeoTextBox, within a saved drawing state. With draw false the lines are only counted. With erase, or when the
// port draws text in source copy mode, the box is erased first and the text laid over it, through an off-screen
// world so that the box never shows half drawn. Nothing is drawn or counted (0) when the box lies outside the clip.
short NeoNeoTextBox(const void* text, long length, const Rect* box, short justification, short lineHeightCode,
    short* endBaseline, short* lineHeight, Boolean draw, Boolean erase);
