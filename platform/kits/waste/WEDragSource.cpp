/*
 * Turns a press on an engine's highlighted selection into a Drag Manager drag and recognises drops
 * that come from it. Track fills gDragged just before TrackDrag and clears it afterwards. IsFrom
 * can therefore match only during tracking, which is when drop handlers run.
 */
#include "kits/waste/WEDragSource.h"

#include "kits/waste/WEEngine.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

namespace {

// The drag being tracked from an engine's selection; one drag at a time.
struct Dragged {
    DragReference drag = nullptr;
    WEReference we = nullptr;
    SInt32 start = 0;
    SInt32 end = 0;
} gDragged;

// Adds the selection's flavour to the drag's item; false when it cannot be had.
bool AddFlavour(DragReference drag, FourCharCode type, WEReference we)
{
    Handle data = NewHandle(0);
    if (!data)
        return false;
    // The size is read after WEStreamRange has filled the handle, since && fixes that order.
    const bool added = WEStreamRange(we->SelStart(), we->SelEnd(), type, 0, data, we) == noErr
        && AddDragItemFlavor(drag, 1, type, *data, GetHandleSize(data), 0) == noErr;
    DisposeHandle(data);
    return added;
}

} // namespace

bool WEDragSource::Track(WEReference we, Point hitPt, EventModifiers modifiers)
{
    if (we->SelStart() == we->SelEnd())
        return false;
    RgnHandle outline = WEGetHiliteRgn(we->SelStart(), we->SelEnd(), we);
    Point global = hitPt;
    LocalToGlobal(&global);
    // WaitMouseMoved blocks until the mouse moves or is released, so it is asked last.
    if (!outline || !PtInRgn(hitPt, outline) || !WaitMouseMoved(global)) {
        if (outline)
            DisposeRgn(outline);
        return false;
    }
    DragReference drag = nullptr;
    if (NewDrag(&drag) == noErr && AddFlavour(drag, 'TEXT', we) && AddFlavour(drag, 'styl', we)
        && AddFlavour(drag, 'SOUP', we)) {
        // TrackDrag wants global coordinates: a press at h 10 that is 210 globally shifts the
        // outline by 200.
        OffsetRgn(outline, short(global.h - hitPt.h), short(global.v - hitPt.v));
        const EventRecord press = { mouseDown, 0, TickCount(), global, modifiers };
        gDragged = { drag, we, we->SelStart(), we->SelEnd() };
        TrackDrag(drag, &press, outline);
        gDragged = Dragged();
    }
    if (drag)
        DisposeDrag(drag);
    DisposeRgn(outline);
    return true;
}

bool WEDragSource::IsFrom(DragReference drag, WEReference we, SInt32* start, SInt32* end)
{
    // With no drag under way gDragged.drag is null, so a null drag must be refused before
    // comparing.
    if (!drag || drag != gDragged.drag || we != gDragged.we)
        return false;
    *start = gDragged.start;
    *end = gDragged.end;
    return true;
}
