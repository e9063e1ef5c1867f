#pragma once

#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"

class CViewEnvironment;
struct EventRecord;

// The view base class: a bureaucrat inside an enclosure, holding subviews. The desktop is the outermost view
// (no enclosure), windows sit in it and panes in windows. CView has no geometry of its own: frames, apertures
// and origins begin with CPane and CWindow. A view records which view last set up the current port; code that
// changes the port behind a view's back calls ForceNextPrepare so that the next view to draw sets the port up
// again instead of trusting what it did last time.
class CView : public CBureaucrat {
public:
    CView();
    // Does not enter the enclosure's list: a pane adds itself, a window registers with the desktop.
    CView(CView* enclosure, CBureaucrat* supervisor);
    // Deletes the subviews first, then leaves the enclosure.
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    void IView(CView* enclosure, CBureaucrat* supervisor);
    // Loads the template (type, id) and hands its bytes to IViewTemp; fails with the Resource Manager's error
    // (-192 when it reports none) when it is missing.
    virtual void IViewRes(OSType type, short id, CView* enclosure, CBureaucrat* supervisor);
    // Reads the view part of a view template: visible (word 0) and wants clicks (word 2).
    virtual void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate);

    virtual CGrafPtr GetMacPort() const;
    virtual WindowRef GetMacWindow() const;
    virtual void GetOrigin(long* h, long* v) const;
    virtual void GetFrame(LongRect* frame) const;
    virtual void GetInterior(LongRect* interior) const;
    virtual void GetAperture(LongRect* aperture) const;
    virtual Boolean Contains(Point where);

    virtual void SetWantsClicks(Boolean wants);
    virtual Boolean GetWantsClicks();
    virtual void SetCanBeGopher(Boolean canBe);
    // The flag, and the view really visible and enabled.
    virtual Boolean CanBeGopher();
    Boolean CouldBeGopher() const { return canBeGopher; }
    virtual void SetID(long id);
    virtual long GetID() const;
    virtual void UseLongCoordinates(Boolean use);
    Boolean UsesLongCoordinates() const { return usingLongCoordinates; }

    virtual void Show();
    virtual void Hide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Enable();
    virtual void Disable();
    virtual Boolean IsViewEnabled();
    virtual Boolean IsVisible();
    // Only windows keep an active state; everything inside asks its enclosure.
    virtual Boolean IsActive();
    virtual Boolean ReallyVisible();

    // A mouse-down reaches the deepest view that wants it; that view counts it, may become the gopher and
    // gets DoClick with the point in its prepared port's coordinates.
    virtual void DispatchClick(EventRecord* event);
    virtual void DoClick(Point hitPt, short modifiers, long when);
    virtual Boolean HitSamePart(Point pointA, Point pointB);
    virtual void DoMouseUp(EventRecord* event);
    // where in window coordinates; mouseRgn gets the global area in which the cursor stays right.
    virtual void DispatchCursor(Point where, RgnHandle mouseRgn);
    virtual void AdjustCursor(Point where, RgnHandle mouseRgn);

    virtual void AddSubview(CView* view);
    virtual void RemoveSubview(CView* view);
    // The topmost visible subview containing the point, when it wants clicks and is enabled: a visible
    // subview that does not want clicks shields those beneath it.
    virtual CView* FindSubview(Point where);
    // A position in this view's frame coordinates in window coordinates.
    virtual void SubpaneLocation(long hEncl, long vEncl, long* h, long* v);
    virtual CView* FindViewByID(long id);
    // Pre-order depth-first: the view itself, then each subview's whole tree in list order.
    virtual CView* MatchView(Boolean (*test)(CView* view, void* data), void* data);

    // The view whose port set-up is current; null when none is.
    static CView* cPreparedView;
    static void ForceNextPrepare();
    // Makes the view's port current for drawing and records the view as prepared.
    virtual void Prepare(Boolean force);
    virtual void FrameToGlobalR(const LongRect* frame, Rect* global);
    virtual void SetupThemeState();
    // The view takes ownership; the previous environment is deleted.
    virtual void AttachEnvironment(CViewEnvironment* environment);
    CViewEnvironment* GetEnvironment() const { return itsEnvironment; }
    // The enclosure's environment first, then the view's own.
    virtual void ApplyEnvironment();
    // Calls a drawing member once for each screen device under area (window coordinates; none: the port's
    // visible region), re-preparing the view prepared at the start after each one.
    virtual void DoForEachDevice(void (CView::*draw)(Rect* area), Rect* area);
    virtual void Stretch(long v, long dv);

    CView* GetEnclosure() const { return itsEnclosure; }
    CPtrArray<CView>* GetSubviewList() const { return itsSubviews; }
    long CountSubviews() const;
    // The n-th direct subview counted from 1, or null.
    CView* GetNthSubview(long n) const;
    virtual void BestDataSize(Rect* size);

    // 1 (active) when the view is active and enabled, else 0.
    short GetThemeDrawState();
    // Sets the window's and the port's theme background; a theme error fails with its code.
    void SetThemeBackground(short activeBrush, short inactiveBrush);

    // The depth and colour flag every view gives the Appearance Manager.
    static const short sBitDepth;
    static const Boolean sDeviceHasColor;

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    CView* itsEnclosure;
    CPtrArray<CView>* itsSubviews;
    Boolean visible;
    Boolean enabled;
    Boolean wantsClicks;
    Boolean canBeGopher;
    long itsID;
    Boolean usingLongCoordinates;
    CViewEnvironment* itsEnvironment;
};

TCL_DECLARE_CLASS_INFO(CView)

// The view that took the last click, and how many clicks in a row it has had.
extern CView* gLastViewHit;
extern short gClicks;

// Counts a mouse-down on view into gClicks: another click on gLastViewHit within the double-click time of the
// last mouse-up, on the same part (the view's HitSamePart) as the last mouse-down, adds one; any other starts
// again at 1. The view becomes gLastViewHit.
void CountClicks(CView* view, const EventRecord* event);

// The remainder of a port origin coordinate modulo 8192, with the sign of the coordinate: what a view with long
// coordinates gives the port.
inline short LongOriginModulo(long coordinate)
{
    return short(coordinate % 8192);
}
