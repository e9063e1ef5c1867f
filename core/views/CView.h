#pragma once

#include "foundation/CBureaucrat.h"
#include "foundation/CPtrArray.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/QuickDraw.h"

struct EventRecord;

// The view base class: a bureaucrat inside an enclosure, holding subviews. The desktop is the outermost view
// (no enclosure), windows sit in it and panes in windows. A view records which view last set up the current
// port; code that changes the port behind a view's back calls ForceNextPrepare so that the next view to draw
// sets the port up again instead of trusting what it did last time.
class CView : public CBureaucrat {
public:
    explicit CView(CView* enclosure = nullptr, CBureaucrat* supervisor = nullptr);
    // Deletes the subviews first, then leaves the enclosure.
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // The view whose port set-up is current; null when none is.
    static CView* cPreparedView;
    static void ForceNextPrepare();
    // Makes the view's port current for drawing and records the view as prepared; with force false, nothing
    // when it already is the prepared one.
    virtual void Prepare(Boolean force);

    CView* GetEnclosure() const { return itsEnclosure; }
    virtual void AddSubview(CView* view);
    virtual void RemoveSubview(CView* view);
    long CountSubviews() const;
    // The n-th direct subview counted from 1, or null.
    CView* GetNthSubview(long n) const;
    // This view or the first of its subviews, depth first, with that id; null when none has it.
    virtual CView* FindViewByID(long id);
    long GetID() const { return itsID; }
    void SetID(long id) { itsID = id; }

    // The port the view draws into: its enclosure's, null at the top.
    virtual CGrafPtr GetMacPort();

    virtual void Show();
    virtual void Hide();
    virtual void Activate();
    virtual void Deactivate();
    Boolean IsVisible() const { return visible; }
    Boolean IsActive() const { return active; }
    Boolean IsEnabled() const { return enabled; }
    virtual Boolean ReallyVisible();
    virtual Boolean GetWantsClicks();
    void SetWantsClicks(Boolean wants) { wantsClicks = wants; }

    // Mouse-downs reach a view through DispatchClick (event, global place) and end in the DoClick of the view
    // that takes them (place in its window's local coordinates); the view that took it is kept in gLastViewHit.
    virtual void DispatchClick(EventRecord* event);
    virtual void DoClick(Point hitPt, short modifiers, long when);
    virtual void DoMouseUp(EventRecord* event);
    // Sets the cursor for a global point and the region (global) within which it stays right.
    virtual void DispatchCursor(Point where, RgnHandle mouseRgn);
    virtual void AdjustCursor(Point where, RgnHandle mouseRgn);
    // Whether two clicks are close enough to count as a multiple click: at most 4 pixels apart each way.
    virtual Boolean HitSamePart(Point pointA, Point pointB);
    virtual Boolean Contains(Point where);
    virtual void GetAperture(LongRect* aperture);
    virtual void SetupThemeState();

protected:
    CView* itsEnclosure;
    CPtrArray<CView>* itsSubviews;
    Boolean visible;
    Boolean active;
    Boolean enabled;
    Boolean wantsClicks;
    long itsID;
};

// The view that took the last click, and how many clicks in a row it has had.
extern CView* gLastViewHit;
extern short gClicks;

// Counts a mouse-down on view into gClicks: a click on the same view within the double-click time of the
// last counted one and close to it (the view's HitSamePart) adds one; any other starts again at 1.
void CountClicks(CView* view, const EventRecord* event);
