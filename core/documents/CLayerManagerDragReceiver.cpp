/*
 * Turns the Drag Manager's tracking calls into feedback in the list. While the mouse is in the
 * view, ShowFeedback passes its place on to the list's drag hilite; while it is elsewhere in the
 * window, InWindow either scrolls and lets the base class go on, or clears the feedback and gives
 * the mouse to the list. The methods share currentDrag, from which the attributes and the mouse
 * are read.
 */
#include "documents/CLayerManagerDragReceiver.h"

#include "documents/CDragDropArrayPane.h"
#include "documents/CLayerManagerPane.h"
#include "foundation/CException.h"
#include "toolbox/events/Events.h"

namespace {

enum : long { kScrollBand = 16 };

} // namespace

CLayerManagerDragReceiver::CLayerManagerDragReceiver(CDragDropArrayPane* view)
    : CDragMgrReceiver(view)
{
    AddType(CDragDropArrayPane::kSelfFlavour);
}

Point CLayerManagerDragReceiver::MouseInList()
{
    Point mouse {};
    GetDragMouse(currentDrag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    return mouse;
}

void CLayerManagerDragReceiver::ShowFeedback(Boolean inside)
{
    DragAttributes attributes = 0;
    GetDragAttributes(currentDrag, &attributes);
    if (!(attributes & (kDragInsideSenderApplication | kDragInsideSenderWindow)))
        return;
    auto* list = dynamic_cast<CLayerManagerPane*>(itsView);
    if (!list)
        return;
    list->Prepare(true);
    list->TestDragHilite(MouseInList(), inside);
}

OSErr CLayerManagerDragReceiver::InView()
{
    ShowFeedback(true);
    return noErr;
}

void CLayerManagerDragReceiver::RemoveHilite()
{
    ShowFeedback(false);
}

void CLayerManagerDragReceiver::DoHilite()
{
}

OSErr CLayerManagerDragReceiver::InWindow()
{
    CPane* list = GetPane();
    CView::ForceNextPrepare();
    list->Prepare(true);
    Point mouse = MouseInList();
    LongRect aperture;
    list->GetAperture(&aperture);
    // An aperture from 0 to 200 becomes -16 to 216, so a mouse at -10 still scrolls the list.
    aperture.top -= kScrollBand;
    aperture.bottom += kScrollBand;
    LongPt framePt;
    list->QDToFrame(mouse, &framePt);
    if (PtInLongRect(&framePt, &aperture)) {
        if (auto* panorama = dynamic_cast<CPanorama*>(list))
            panorama->AutoScroll(&framePt);
        return CDragMgrReceiver::InWindow();
    }
    // inView is cleared along with the hilite, so later calls beyond the bands do not clear it
    // again.
    if (inView) {
        RemoveHilite();
        inView = false;
    }
    if (auto* layerList = dynamic_cast<CLayerManagerPane*>(list))
        layerList->TestDragOutsideView(mouse);
    return noErr;
}

OSErr CLayerManagerDragReceiver::ReceiveHandler(WindowRef, DragRef drag)
{
    // Set first, because RemoveHilite reads the drag through currentDrag.
    currentDrag = drag;
    if (!canAccept)
        return noErr;
    try {
        RemoveHilite();
        BroadcastChange(kDragReceived, drag);
    } catch (const CException& failure) {
        return OSErr(failure.error);
    }
    return noErr;
}
