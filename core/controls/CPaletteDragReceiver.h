#pragma once

#include "views/CDragMgrReceiver.h"

// A drag receiver for palettes that remembers whether it took a drop.
class CPaletteDragReceiver : public CDragMgrReceiver {
public:
    explicit CPaletteDragReceiver(CView* view);

    OSErr ReceiveHandler(WindowRef window, DragRef drag) override;
    Boolean TookDrop() const { return took; }

private:
    Boolean took;
};
