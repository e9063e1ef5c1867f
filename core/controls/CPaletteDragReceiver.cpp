#include "controls/CPaletteDragReceiver.h"

CPaletteDragReceiver::CPaletteDragReceiver(CView* view)
    : CDragMgrReceiver(view)
    , took(false)
{
}

OSErr CPaletteDragReceiver::ReceiveHandler(WindowRef window, DragRef drag)
{
    if (canAccept && inView)
        took = true;
    return CDragMgrReceiver::ReceiveHandler(window, drag);
}
