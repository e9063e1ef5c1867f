#pragma once

// The drop target of an image window's layer view: hands every flavour of every dropped item to the view's
// Drop, after a 'klir' that starts the drop. Layer-move records are taken only from drags made by this program.

#include "views/CDragMgrReceiver.h"

class CLayerPanorama;

class CLMDragReceiver : public CDragMgrReceiver {
public:
    // view must be in a window.
    explicit CLMDragReceiver(CLayerPanorama* view);

    // Nothing unless the drag was accepted and is over the view; a failure's code goes back to the Drag Manager.
    OSErr ReceiveHandler(WindowRef window, DragRef drag) override;
    virtual void UnpackDrop(DragRef drag);

private:
    CLayerPanorama* itsPanorama;
};
