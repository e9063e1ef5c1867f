#include "controls/CPaletteDragReceiver.h"

#include "controls/CKVPalette.h"
#include "toolbox/events/Events.h"

namespace {
constexpr long kNoTarget = -1;
} // namespace

CPaletteDragReceiver::CPaletteDragReceiver(CView* view)
    : CDragMgrReceiver(view)
    , took(false)
    , dragTarget(kNoTarget)
{
}

OSErr CPaletteDragReceiver::InWindow()
{
    OSErr result = CDragMgrReceiver::InWindow();
    if (auto* palette = dynamic_cast<CKVPalette*>(GetView())) {
        Point mouse;
        GetMouse(&mouse);
        dragTarget = palette->TestDragTarget(mouse);
    }
    return result;
}

// The point (-1, -1) lies in no drop zone: asking for it makes the dock take back its drop-zone highlight.
OSErr CPaletteDragReceiver::ReceiveHandler(WindowRef window, DragRef drag)
{
    if (auto* palette = dynamic_cast<CKVPalette*>(GetView()))
        palette->TestDragTarget(Point { -1, -1 });
    if (canAccept && inView)
        took = true;
    return CDragMgrReceiver::ReceiveHandler(window, drag);
}

long CPaletteDragReceiver::GetDragTarget() const
{
    return dragTarget;
}
