#pragma once

#include "views/CDragMgrReceiver.h"

// A drag receiver for a floating palette: while something is dragged over the palette's window it asks the
// palette which of its drop targets lies under the mouse and remembers it; it also remembers whether it took a
// drop.
class CPaletteDragReceiver : public CDragMgrReceiver {
public:
    explicit CPaletteDragReceiver(CView* view);

    OSErr ReceiveHandler(WindowRef window, DragRef drag) override;
    OSErr InWindow() override;
    // The drop target last found under the mouse: -1 for none, else the palette's target number.
    virtual long GetDragTarget() const;

    Boolean TookDrop() const { return took; }

private:
    Boolean took;
    long dragTarget;
};
