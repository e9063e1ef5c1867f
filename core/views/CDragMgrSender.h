#pragma once

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Drag.h"

class COffscreenBuffer;

// Starts one drag: made, given its flavours, item bounds, outline and picture, started once from its hit
// point, then deleted. Points and regions are given in the current port's local coordinates and kept global.
class CDragMgrSender {
public:
    // Fails 371 without a Drag Manager.
    CDragMgrSender();
    virtual ~CDragMgrSender();
    CDragMgrSender(const CDragMgrSender&) = delete;
    CDragMgrSender& operator=(const CDragMgrSender&) = delete;

    // Without data the flavour is promised.
    virtual void AddFlavour(unsigned long item, Handle data, unsigned long type, unsigned long flags);
    virtual void AddFlavourReference(unsigned long item, unsigned long type, unsigned long flags);
    virtual void SetItemBounds(unsigned long item, Rect* bounds);
    // True when the drop was taken, false when the user cancelled or nobody took it.
    virtual Boolean StartDrag();
    // Moves the caller's region to global coordinates and adds it to the outline.
    virtual void AddRegion(RgnHandle region);
    virtual void SetHitPoint(Point local);
    virtual Point GetHitPoint();
    // Only where the Drag Manager shows images.
    virtual void SetDragImagePicture(PicHandle picture, Point offset);
    virtual void CheckDragManagerInfo();

    DragRef GetDrag() const { return itsDrag; }
    RgnHandle GetDragRegion() const { return dragRegion; }

protected:
    DragRef itsDrag;
    RgnHandle dragRegion;
    Point hitPoint;
    Boolean hasDragManager;
    Boolean hasImageSupport;
    Point imageOffset;
    COffscreenBuffer* itsImage;
};
