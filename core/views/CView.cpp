#include "views/CView.h"

#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"

#include <cstdlib>

CView* CView::cPreparedView = nullptr;
CView* gLastViewHit = nullptr;
short gClicks = 0;

namespace {

// How far apart, in pixels each way, two clicks may be and still count as one multiple click.
constexpr int kClickDistance = 4;

// The mouse-down counted last, for multiple clicks.
struct LastClick {
    CView* view = nullptr;
    UInt32 when = 0;
    Point where {};
};
LastClick gLastClick;

} // namespace

CView::CView(CView* enclosure, CBureaucrat* supervisor)
    : CBureaucrat(supervisor)
    , itsEnclosure(enclosure)
    , itsSubviews(nullptr)
    , visible(false)
    , active(false)
    , enabled(true)
    , wantsClicks(false)
    , itsID(0)
{
    if (enclosure)
        enclosure->AddSubview(this);
}

CView::~CView()
{
    // Each subview leaves the list as it is deleted.
    while (itsSubviews && itsSubviews->GetNumItems() > 0)
        delete itsSubviews->FirstItem();
    delete itsSubviews;
    itsSubviews = nullptr;
    if (itsEnclosure)
        itsEnclosure->RemoveSubview(this);
    if (cPreparedView == this)
        cPreparedView = nullptr;
    if (gLastViewHit == this)
        gLastViewHit = nullptr;
    if (gLastClick.view == this)
        gLastClick.view = nullptr;
}

void CView::ForceNextPrepare()
{
    cPreparedView = nullptr;
}

void CView::Prepare(Boolean force)
{
    if (force || cPreparedView != this)
        cPreparedView = this;
}

void CView::AddSubview(CView* view)
{
    if (!itsSubviews)
        itsSubviews = new CPtrArray<CView>(CArray::kDefaultBlockSize);
    itsSubviews->Add(view);
}

void CView::RemoveSubview(CView* view)
{
    if (!itsSubviews)
        return;
    itsSubviews->Remove(view);
    if (itsSubviews->GetNumItems() == 0) {
        delete itsSubviews;
        itsSubviews = nullptr;
    }
}

long CView::CountSubviews() const
{
    return itsSubviews ? itsSubviews->GetNumItems() : 0;
}

CView* CView::GetNthSubview(long n) const
{
    return n >= 1 && n <= CountSubviews() ? itsSubviews->NthItem(n) : nullptr;
}

CView* CView::FindViewByID(long id)
{
    if (itsID == id)
        return this;
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CView* found = itsSubviews->NthItem(n)->FindViewByID(id))
            return found;
    }
    return nullptr;
}

CGrafPtr CView::GetMacPort()
{
    return itsEnclosure ? itsEnclosure->GetMacPort() : nullptr;
}

void CView::Show()
{
    visible = true;
}

void CView::Hide()
{
    visible = false;
}

void CView::Activate()
{
    active = true;
    for (long n = 1; n <= CountSubviews(); ++n)
        itsSubviews->NthItem(n)->Activate();
}

void CView::Deactivate()
{
    active = false;
    for (long n = 1; n <= CountSubviews(); ++n)
        itsSubviews->NthItem(n)->Deactivate();
}

Boolean CView::ReallyVisible()
{
    return visible && (!itsEnclosure || itsEnclosure->ReallyVisible());
}

Boolean CView::GetWantsClicks()
{
    return wantsClicks;
}

void CView::DispatchClick(EventRecord* event)
{
    CountClicks(this, event);
    gLastViewHit = this;
    DoClick(event->where, short(event->modifiers), long(event->when));
}

void CView::DoClick(Point, short, long)
{
}

void CView::DoMouseUp(EventRecord*)
{
}

void CView::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    AdjustCursor(where, mouseRgn);
}

void CView::AdjustCursor(Point, RgnHandle)
{
    SetThemeCursor(kThemeArrowCursor);
}

Boolean CView::HitSamePart(Point pointA, Point pointB)
{
    return std::abs(pointA.h - pointB.h) <= kClickDistance && std::abs(pointA.v - pointB.v) <= kClickDistance;
}

Boolean CView::Contains(Point)
{
    return false;
}

void CView::GetAperture(LongRect* aperture)
{
    *aperture = LongRect {};
}

void CView::SetupThemeState()
{
}

void CountClicks(CView* view, const EventRecord* event)
{
    bool again = view && view == gLastClick.view && event->when - gLastClick.when <= GetDblTime()
        && view->HitSamePart(event->where, gLastClick.where);
    gClicks = again ? gClicks + 1 : 1;
    gLastClick = LastClick { view, event->when, event->where };
}
