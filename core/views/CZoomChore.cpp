/*
 * Draws its zoom rectangles only where Gestalt reports the Drag Manager, which supplies ZoomRects;
 * elsewhere the chore ends without drawing.
 */
#include "views/CZoomChore.h"

#include "toolbox/base/Gestalt.h"
#include "toolbox/ui/Drag.h"
#include "views/CApplication.h"

CZoomChore::CZoomChore(const Rect* from, const Rect* to, short steps, short acceleration)
    : fromRect(*from)
    , toRect(*to)
    , zoomSteps(steps)
    , zoomAcceleration(acceleration)
{
}

void CZoomChore::Perform(SInt32*)
{
    SInt32 drag = 0;
    if (Gestalt(gestaltDragMgrAttr, &drag) == noErr && (drag & (1 << gestaltDragMgrPresent)))
        ZoomRects(&fromRect, &toRect, zoomSteps, ZoomAcceleration(zoomAcceleration));
    // Cancelled before the delete, so that the application is not left holding a dead chore.
    if (gApplication)
        gApplication->CancelIdleChore(this);
    delete this;
}
