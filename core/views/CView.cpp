/*
 * Forms the tree of views and passes clicks, the cursor, activation and streaming through it.
 * Geometry calls such as GetFrame and Contains do nothing useful here and get their meaning from
 * derived classes, while the port, window and active state are asked of the enclosure. A click
 * goes down to the deepest subview that accepts it, which is then prepared and handles it.
 * cPreparedView, gLastViewHit and gDeviceLoop are shared by all views, so the destructor clears
 * the first two if they point to the dying view.
 */
#include "views/CView.h"

#include "foundation/CList.h"
#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"
#include "views/CViewEnvironment.h"

TCL_DEFINE_CLASS_INFO(CView)
TCL_DEFINE_CLASS_INFO_AS(CList_CView, CList<CView>)

CView* CView::cPreparedView = nullptr;
const short CView::sBitDepth = 32;
const Boolean CView::sDeviceHasColor = true;
CView* gLastViewHit = nullptr;
short gClicks = 0;

namespace {

constexpr short kSubviewBlock = 3;

short TemplateWord(const char* bytes, int offset)
{
    return toolbox::LoadSignedBE16(bytes + offset);
}

// Holds a resource locked while a template is read from it.
class LockedResource {
public:
    // An unlocked block can move in memory; the lock keeps the raw template pointer valid, and the
    // destructor unlocks even when reading throws.
    explicit LockedResource(Handle resource)
        : handle(resource)
    {
        HLock(handle);
    }
    ~LockedResource() { HUnlock(handle); }
    LockedResource(const LockedResource&) = delete;
    LockedResource& operator=(const LockedResource&) = delete;

private:
    Handle handle;
};

// The device loop in progress, if any: the view, its drawing member and the view prepared when it began.
struct DeviceLoopState {
    bool running = false;
    CView* view = nullptr;
    void (CView::*draw)(Rect*) = nullptr;
    CView* prepared = nullptr;
};
DeviceLoopState gDeviceLoop;

// Sets the current colours again, as a device loop does so that they are matched to each device.
void ReapplyColours()
{
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Draws with the bounds of the port's visible region. The view prepared earlier is prepared again
// even after a failure, because the drawing may have prepared another one.
void DrawOnDevice(CView* view, void (CView::*draw)(Rect*), CView* prepared)
{
    ReapplyColours();
    toolbox::OwnedRegion visible;
    GetPortVisibleRegion(GetQDGlobalsThePort(), visible.get());
    Rect bounds;
    GetRegionBounds(visible.get(), &bounds);
    try {
        (view->*draw)(&bounds);
    } catch (...) {
        // One device's failure does not stop the others.
    }
    if (prepared)
        prepared->Prepare(true);
}

} // namespace

CView::CView()
    : CView(nullptr, nullptr)
{
}

CView::CView(CView* enclosure, CBureaucrat* supervisor)
    : CBureaucrat(supervisor)
    , itsEnclosure(enclosure)
    , itsSubviews(nullptr)
    , visible(false)
    , enabled(true)
    , wantsClicks(false)
    , canBeGopher(false)
    , itsID(0)
    , usingLongCoordinates(false)
    , itsEnvironment(nullptr)
{
}

CView::~CView()
{
    // The list owns the subviews and must still exist while they are deleted, because a subview's
    // destructor calls RemoveSubview on its enclosure.
    if (itsSubviews) {
        // Each slot is cleared before its view is deleted, so the view leaves no gap to remove.
        itsSubviews->DisposeItems();
        delete itsSubviews;
        itsSubviews = nullptr;
    }
    if (itsEnclosure)
        itsEnclosure->RemoveSubview(this);
    itsEnclosure = nullptr;
    // A new view could get the same address, and its first click would then count as a repeat.
    if (gLastViewHit == this)
        gLastViewHit = nullptr;
    if (cPreparedView == this)
        cPreparedView = nullptr;
    delete itsEnvironment;
}

void CView::IView(CView* enclosure, CBureaucrat* supervisor)
{
    IBureaucrat(supervisor);
    itsEnclosure = enclosure;
}

void CView::IViewRes(OSType type, short id, CView* enclosure, CBureaucrat* supervisor)
{
    canBeGopher = false;
    itsID = 0;
    usingLongCoordinates = false;
    // The id selects the resource and has nothing to do with itsID, which was just reset.
    Handle resource = GetResourceCanFail(type, id);
    FailIfNoResource(resource);
    LockedResource lock(resource);
    IViewTemp(enclosure, supervisor, *resource);
}

void CView::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    IBureaucrat(supervisor);
    // The view must have no subviews yet, because the pointer is reset without freeing a list.
    itsSubviews = nullptr;
    itsEnclosure = enclosure;
    visible = TemplateWord(viewTemplate, 0) != 0;
    wantsClicks = TemplateWord(viewTemplate, 4) != 0;
    usingLongCoordinates = false;
}

CGrafPtr CView::GetMacPort() const
{
    // Each view asks its enclosure until an override answers; if none does, the result is null.
    return itsEnclosure ? itsEnclosure->GetMacPort() : nullptr;
}

WindowRef CView::GetMacWindow() const
{
    return itsEnclosure ? itsEnclosure->GetMacWindow() : nullptr;
}

void CView::GetOrigin(long* h, long* v) const
{
    *h = 0;
    *v = 0;
}

void CView::GetFrame(LongRect*) const
{
}

void CView::GetInterior(LongRect* interior) const
{
    GetFrame(interior);
}

void CView::GetAperture(LongRect*) const
{
}

Boolean CView::Contains(Point)
{
    return false;
}

void CView::SetWantsClicks(Boolean wants)
{
    wantsClicks = wants;
}

Boolean CView::GetWantsClicks()
{
    return wantsClicks;
}

void CView::SetCanBeGopher(Boolean canBe)
{
    canBeGopher = canBe;
}

Boolean CView::CanBeGopher()
{
    return canBeGopher && ReallyVisible() && IsViewEnabled();
}

void CView::SetID(long id)
{
    itsID = id;
}

long CView::GetID() const
{
    return itsID;
}

void CView::UseLongCoordinates(Boolean use)
{
    usingLongCoordinates = use;
    ForceNextPrepare();
}

void CView::Show()
{
    visible = true;
    ForceNextPrepare();
}

void CView::Hide()
{
    visible = false;
    if (gGopher == this && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
    ForceNextPrepare();
}

void CView::Activate()
{
    ForceNextPrepare();
    for (long n = 1; n <= CountSubviews(); ++n)
        itsSubviews->NthItem(n)->Activate();
}

void CView::Deactivate()
{
    ForceNextPrepare();
    // Subviews go first: one of them may hand the gopher role to this view as its supervisor, and
    // the test below then passes it on.
    for (long n = 1; n <= CountSubviews(); ++n)
        itsSubviews->NthItem(n)->Deactivate();
    if (gGopher == this && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
}

void CView::Enable()
{
    enabled = true;
}

void CView::Disable()
{
    enabled = false;
}

Boolean CView::IsViewEnabled()
{
    if (!itsEnclosure)
        return enabled;
    return enabled && itsEnclosure->IsViewEnabled();
}

Boolean CView::IsVisible()
{
    return visible;
}

Boolean CView::IsActive()
{
    // Without an enclosure the answer is false, so a view higher up has to override this for it
    // ever to be true.
    return itsEnclosure && itsEnclosure->IsActive();
}

Boolean CView::ReallyVisible()
{
    return visible && itsEnclosure && itsEnclosure->ReallyVisible();
}

// ---- Clicks and the cursor -----------------------------------------------------------------------------------

CView* CView::FindSubview(Point where)
{
    // Goes backwards, so where two subviews overlap the later one wins. The first visible one
    // under the point decides: if it refuses clicks or is disabled, the result is null and those
    // behind it are not tried.
    for (long n = CountSubviews(); n >= 1; --n) {
        CView* view = itsSubviews->NthItem(n);
        if (view && view->IsVisible() && view->Contains(where))
            return view->GetWantsClicks() && view->IsViewEnabled() ? view : nullptr;
    }
    return nullptr;
}

void CView::DispatchClick(EventRecord* event)
{
    if (CView* subview = FindSubview(event->where)) {
        subview->DispatchClick(event);
        return;
    }
    // Counted first, so gClicks is up to date in DoClick. A refused BecomeGopher drops the click,
    // but the count stands.
    CountClicks(this, event);
    if (canBeGopher && gGopher != this && !BecomeGopher(true))
        return;
    Prepare(true);
    long h, v;
    GetOrigin(&h, &v);
    // A Point holds 16-bit coordinates, so a long origin is reduced first. Without that, an origin
    // h of 100 turns a click at h 30 into 130.
    if (usingLongCoordinates) {
        h = LongOriginModulo(h);
        v = LongOriginModulo(v);
    }
    Point hit { short(event->where.v + v), short(event->where.h + h) };
    DoClick(hit, short(event->modifiers), long(event->when));
}

void CView::DoClick(Point, short, long)
{
}

Boolean CView::HitSamePart(Point, Point)
{
    return true;
}

void CView::DoMouseUp(EventRecord*)
{
}

void CView::DispatchCursor(Point where, RgnHandle mouseRgn)
{
    if (CView* subview = FindSubview(where)) {
        subview->DispatchCursor(where, mouseRgn);
        return;
    }
    LongRect aperture {};
    GetAperture(&aperture);
    Rect global;
    FrameToGlobalR(&aperture, &global);
    RectRgn(mouseRgn, &global);
    toolbox::OwnedRegion subFrame;
    // Cuts out the subviews that handle the cursor themselves, leaving the area where this view's
    // cursor holds. One that does not want clicks stays in, because FindSubview returns null for
    // it.
    for (long n = 1; n <= CountSubviews(); ++n) {
        CView* view = itsSubviews->NthItem(n);
        if (!view->IsVisible() || !view->GetWantsClicks())
            continue;
        LongRect frame {};
        view->GetFrame(&frame);
        Rect subGlobal;
        view->FrameToGlobalR(&frame, &subGlobal);
        RectRgn(subFrame.get(), &subGlobal);
        DiffRgn(mouseRgn, subFrame.get(), mouseRgn);
    }
    if (CGrafPtr port = GetMacPort()) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(port);
        Rect bounds;
        GetPortBounds(port, &bounds);
        Point topLeft { bounds.top, bounds.left };
        LocalToGlobal(&topLeft);
        // Makes the port's local coordinates equal the global ones, so that its visible region can
        // be intersected with mouseRgn. A port whose bounds start at 0, 0 and whose corner lies at
        // h 200, v 100 on the screen gets the origin 200, 100; the old origin is set again below.
        SetOrigin(topLeft.h, topLeft.v);
        toolbox::OwnedRegion visibleRgn;
        GetPortVisibleRegion(port, visibleRgn.get());
        SectRgn(mouseRgn, visibleRgn.get(), mouseRgn);
        SetOrigin(bounds.left, bounds.top);
        SetPort(saved);
        ForceNextPrepare();
    }
    AdjustCursor(where, mouseRgn);
}

void CView::AdjustCursor(Point, RgnHandle)
{
    SetThemeCursor(kThemeArrowCursor);
}

// ---- The tree ------------------------------------------------------------------------------------------------

void CView::AddSubview(CView* view)
{
    if (!itsSubviews)
        itsSubviews = new CPtrArray<CView>(kSubviewBlock);
    itsSubviews->Add(view);
}

void CView::RemoveSubview(CView* view)
{
    // Only unlinks: the view is not deleted, and its itsEnclosure still points here.
    if (itsSubviews)
        itsSubviews->Remove(view);
}

long CView::CountSubviews() const
{
    return itsSubviews ? itsSubviews->GetNumItems() : 0;
}

CView* CView::GetNthSubview(long n) const
{
    return n >= 1 && n <= CountSubviews() ? itsSubviews->NthItem(n) : nullptr;
}

void CView::SubpaneLocation(long hEncl, long vEncl, long* h, long* v)
{
    long originH, originV;
    GetOrigin(&originH, &originV);
    *h = hEncl - originH;
    *v = vEncl - originV;
}

CView* CView::FindViewByID(long id)
{
    return MatchView(
        [](CView* view, void* data) -> Boolean { return view->GetID() == *static_cast<long*>(data); }, &id);
}

CView* CView::MatchView(Boolean (*test)(CView* view, void* data), void* data)
{
    // The view itself comes before its subviews, and each subtree is searched fully before the
    // next. If two views share an id, the first in this order wins.
    if (test(this, data))
        return this;
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (CView* found = itsSubviews->NthItem(n)->MatchView(test, data))
            return found;
    }
    return nullptr;
}

void CView::BestDataSize(Rect* size)
{
    for (long n = 1; n <= CountSubviews(); ++n)
        itsSubviews->NthItem(n)->BestDataSize(size);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CView::ForceNextPrepare()
{
    // With no view recorded, a comparison with cPreparedView fails for every view, so none can
    // pass for already prepared.
    cPreparedView = nullptr;
}

void CView::Prepare(Boolean)
{
    cPreparedView = this;
}

void CView::FrameToGlobalR(const LongRect*, Rect*)
{
}

void CView::SetupThemeState()
{
    if (itsEnclosure)
        itsEnclosure->SetupThemeState();
}

void CView::AttachEnvironment(CViewEnvironment* environment)
{
    // The view owns its environment. Attaching the same object again keeps it, and null removes
    // the present one.
    if (environment != itsEnvironment)
        delete itsEnvironment;
    itsEnvironment = environment;
}

void CView::ApplyEnvironment()
{
    // The enclosure goes first, so that inner settings override those from outside.
    if (itsEnclosure)
        itsEnclosure->ApplyEnvironment();
    if (itsEnvironment)
        itsEnvironment->Apply(IsActive() && IsViewEnabled());
}

void CView::DoForEachDevice(void (CView::*draw)(Rect* area), Rect* area)
{
    // A nested call draws at once within the loop already running, using the visible region's
    // bounds if it got no area. An exception from it can travel up to DrawOnDevice, which swallows
    // it.
    if (gDeviceLoop.running) {
        Rect bounds;
        if (!area) {
            toolbox::OwnedRegion visibleRgn;
            GetPortVisibleRegion(GetQDGlobalsThePort(), visibleRgn.get());
            GetRegionBounds(visibleRgn.get(), &bounds);
            area = &bounds;
        }
        (this->*draw)(area);
        return;
    }
    // One screen device here: the loop runs once over the whole area, keeping the re-prepare and nesting rules.
    struct Running {
        Running() { gDeviceLoop.running = true; }
        ~Running()
        {
            // Runs however the function is left; otherwise a failure could leave running set, and
            // later calls would be taken for nested ones.
            gDeviceLoop = DeviceLoopState {};
            ReapplyColours();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running;
    GDHandle savedDevice = GetGDevice();
    gDeviceLoop.view = this;
    gDeviceLoop.draw = draw;
    gDeviceLoop.prepared = cPreparedView;
    toolbox::OwnedRegion drawn;
    if (area)
        RectRgn(drawn.get(), area);
    else
        GetPortVisibleRegion(GetQDGlobalsThePort(), drawn.get());
    // An empty area, or a port with nothing visible, skips the drawing.
    if (!EmptyRgn(drawn.get())) {
        SetGDevice(GetMainDevice());
        DrawOnDevice(this, draw, gDeviceLoop.prepared);
    }
    SetGDevice(savedDevice);
}

void CView::Stretch(long, long)
{
}

short CView::GetThemeDrawState()
{
    return IsActive() && IsViewEnabled() ? kThemeStateActive : kThemeStateInactive;
}

void CView::SetThemeBackground(short activeBrush, short inactiveBrush)
{
    short brush = IsActive() && IsViewEnabled() ? activeBrush : inactiveBrush;
    if (WindowRef window = GetMacWindow())
        SetThemeWindowBackground(window, brush, false);
    // The :: reaches the toolbox function, which the member of the same name hides. This call acts
    // on the current port, the one above on the window.
    if (OSStatus error = ::SetThemeBackground(brush, sBitDepth, sDeviceHasColor))
        Failure(error, 0);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CView::PutTo(CStream& stream)
{
    // GetFrom reads the same fields in the same order, so a change here needs one there. The casts
    // fix the stored width of the longs, whose size differs between platforms.
    stream << visible << enabled << wantsClicks << canBeGopher << SInt32(itsID) << usingLongCoordinates;
    stream << char(0) << SInt16(0);
    stream << SInt32(CountSubviews());
    CBureaucrat::PutTo(stream);
    for (long n = 1; n <= CountSubviews(); ++n)
        PutObject(stream, itsSubviews->NthItem(n));
}

void CView::GetFrom(CStream& stream)
{
    SInt32 id, count;
    char pad;
    SInt16 padWord;
    stream >> visible >> enabled >> wantsClicks >> canBeGopher >> id >> usingLongCoordinates;
    stream >> pad >> padWord;
    stream >> count;
    itsID = id;
    // The view links itself to its enclosure here, so itsEnclosure must be set before the call.
    if (itsEnclosure && itsEnclosure != gDesktop)
        itsEnclosure->AddSubview(this);
    CBureaucrat::GetFrom(stream);
    itsSubviews = nullptr;
    if (count < 0)
        CStream::FailStream(kStreamBadTag);
    for (SInt32 n = 0; n < count; ++n) {
        CView* subview;
        // Set anew for each subview, since reading one that has subviews of its own points
        // gIOEnclosure at that one. The object read is not stored here because it adds itself to
        // its enclosure.
        gIOEnclosure = this;
        GetObject(stream, subview);
    }
}

// ---- Click counting ------------------------------------------------------------------------------------------

void CountClicks(CView* view, const EventRecord* event)
{
    // The unsigned difference survives a wrap of the tick counter: 5 - 4294967294 gives 7.
    // gLastMouseDown must still describe the previous click when this runs. A null view always
    // counts as a first click.
    bool again = view && view == gLastViewHit && UInt32(event->when - gLastMouseUp.when) < GetDblTime()
        && view->HitSamePart(gLastMouseDown.where, event->where);
    gClicks = again ? short(gClicks + 1) : 1;
    gLastViewHit = view;
}
