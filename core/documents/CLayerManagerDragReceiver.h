#pragma once

// The drop target of the layer list: it takes only drags that started in the list ('self'), scrolls the list
// while the mouse is in a 16-pixel band above or below it, shows where the layers would go, and asks the layer
// palette's director about its Trash and New buttons while the mouse is outside the list.

#include "views/CDragMgrReceiver.h"

class CDragDropArrayPane;

class CLayerManagerDragReceiver : public CDragMgrReceiver {
public:
    explicit CLayerManagerDragReceiver(CDragDropArrayPane* view);

    // Broadcasts 'DMRr' to the list when the drag was accepted; a failure's code goes back to the Drag Manager.
    OSErr ReceiveHandler(WindowRef window, DragRef drag) override;
    OSErr InWindow() override;
    OSErr InView() override;
    void DoHilite() override;
    void RemoveHilite() override;

private:
    // The drag's mouse in the list's QuickDraw coordinates.
    Point MouseInList();
    void ShowFeedback(Boolean inside);
};
