#pragma once

// Where the characters of an engine's text stand in its port, and its drawing: the lines over the view
// rectangle, each aligned in the destination's width, objects through their 'draw' handlers, and the
// selection inverted (or the caret) while the engine is active.

#include "kits/waste/WEEngine.h"

class WEPainter {
public:
    explicit WEPainter(WEEngine& engine);

    // The top-left of the character at offset, and the height of its line.
    WELongPt PointOf(SInt32 offset, SInt16* lineHeight);
    SInt32 OffsetAt(const WELongPt& point);
    // The rectangles of [start, end), or the caret's when the range is empty.
    RgnHandle HiliteRegion(SInt32 start, SInt32 end);
    // The object whose box holds the point, or null.
    WEObjectRecord* ObjectAt(const WELongPt& point, Rect* box);
    // Erases and draws the lines that meet area (the view rectangle when null).
    void Draw(const Rect* area);
    // Inverts the selection, or the caret, as it is drawn over the text.
    void InvertSelection();

private:
    SInt32 LineLeft(SInt32 line);
    SInt32 LineTop(SInt32 line);
    void DrawLine(SInt32 line, SInt32 top);
    Rect ViewRect() const;

    WEEngine& mEngine;
};
