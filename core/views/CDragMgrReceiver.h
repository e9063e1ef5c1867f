#pragma once

#include "foundation/CCollaborator.h"
#include "toolbox/ui/Drag.h"

#include <map>
#include <set>

class CArray;
class CPane;
class CView;

// Change code: a drop arrived on the receiver's pane; the information word is the drag reference.
enum : long { kDragReceived = 'DMRr' };

// Makes a pane a drop target. The pane depends upon its receiver and reads the dropped flavours when the
// receiver broadcasts kDragReceived. Every receiver of a window shares one pair of Drag Manager handlers,
// installed with the window's first receiver and removed with its last; the handlers ask every receiver of the
// window in turn. Without types a receiver accepts any drag.
class CDragMgrReceiver : public CCollaborator {
public:
    // view must be a pane in a window.
    explicit CDragMgrReceiver(CView* view);
    ~CDragMgrReceiver() override;
    CDragMgrReceiver(const CDragMgrReceiver&) = delete;
    CDragMgrReceiver& operator=(const CDragMgrReceiver&) = delete;

    virtual OSErr TrackingHandler(short message, WindowRef window, DragRef drag);
    virtual OSErr ReceiveHandler(WindowRef window, DragRef drag);
    // Hooks for subclasses; InView is called at every movement of the mouse over the pane.
    virtual OSErr EnterHandler();
    virtual OSErr EnterWindow();
    virtual OSErr LeaveWindow();
    virtual OSErr LeaveHandler();
    virtual OSErr InWindow();
    virtual OSErr InView();
    virtual void DoHilite();
    virtual void RemoveHilite();
    virtual void AddType(unsigned long type);
    virtual void RemoveType(unsigned long type);
    virtual Boolean CanAcceptDrag();

    static OSErr TrackingHandlerStub(short message, WindowRef window, void* refCon, DragRef drag);
    static OSErr ReceiveHandlerStub(WindowRef window, void* refCon, DragRef drag);

    void AddHandlers();
    void RemoveHandlers();

    CView* GetView() const { return itsView; }
    DragRef GetCurrentDrag() const { return currentDrag; }
    Boolean IsInView() const { return inView; }
    Boolean GetCanAccept() const { return canAccept; }

    typedef std::map<WindowRef, std::set<CDragMgrReceiver*>> HandlerMap;
    static HandlerMap sTrackingHandlerMap;
    static HandlerMap sReceiveHandlerMap;
    static DragTrackingHandlerUPP sTrackUPP;
    static DragReceiveHandlerUPP sReceiveUPP;

protected:
    CPane* GetPane() const;

    CView* itsView;
    DragRef currentDrag;
    Boolean inView;
    Boolean canAccept;
    CArray* itsTypes;
    WindowRef itsWindow;
};

// The types array's comparison (its items are 4-byte types): 0 when the two types are equal.
long CDragMgrReceiver_SearchTypes(const UInt32* key, const UInt32* item);
