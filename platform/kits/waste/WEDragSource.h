#pragma once

// A drag of an engine's selection: its text, style scrap and object soup as the drag's flavours, followed until the
// mouse is released. While it is tracked, a drop into the same engine moves the selection there; a drop anywhere
// else takes a copy.

#include "kits/waste/WASTE.h"

class WEDragSource {
public:
    // Starts the drag when the press at hitPt (the engine's port's coordinates) lies in the selection's highlight
    // and the mouse moves before it is released; true when a drag was made, whatever became of it.
    static bool Track(WEReference we, Point hitPt, EventModifiers modifiers);
    // True when the drag is of the engine's own selection, [*start, *end).
    static bool IsFrom(DragReference drag, WEReference we, SInt32* start, SInt32* end);
};
