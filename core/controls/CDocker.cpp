/*
 * Keeps the palette docks as a list of directors, moves palettes between them and decides where
 * their windows and icons stand. The constructor fills the pool; GetDockFromPool takes a dock out
 * and PutDockInPool returns it, but it stays in the list throughout, so code that wants only docks
 * in use has to test inPool. The methods share each dock's flags inPool, hidden, iconised and
 * shownOnce, its normalLocation for the open window and its iconLocation for the icon. At
 * start-up, BeginStartUp comes first, then the palettes are made, and ShowDocksAtStartUp places,
 * iconises and shows their docks.
 */
#include "controls/CDocker.h"

#include "controls/CDockPane.h"
#include "controls/CDockWindow.h"
#include "controls/CKVPalette.h"
#include "controls/CPaletteDock.h"
#include "controls/CPaletteWindowSaver.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

enum : short { kIconBoundsInset = 10, kRowStep = 52, kColumnStep = 55, kStaggerStep = 20 };
enum : short { kRightColumnInset = 50, kBottomRowInset = 34 };
// The room between docks that first show beside or below each other.
enum : short { kApartGap = 4 };

// SectRect is false for rectangles that only touch along an edge, so docks standing side by side
// do not count as covering each other.
bool CoversAny(const Rect& frame, const std::vector<Rect>& others)
{
    Rect common;
    return std::any_of(
        others.begin(), others.end(), [&](const Rect& other) { return SectRect(&frame, &other, &common); });
}

// Sums the overlap with each of the others separately, so a part where two of them lie on top of
// each other counts twice.
long CoveredArea(const Rect& frame, const std::vector<Rect>& others)
{
    long area = 0;
    for (const Rect& other : others) {
        Rect common;
        if (SectRect(&frame, &other, &common))
            area += long(common.right - common.left) * long(common.bottom - common.top);
    }
    return area;
}

// The frame moved so that its top-left is at (h, v), then pulled onto the screen (its top-left first when it
// is larger than the screen).
Rect OnScreenAt(const Rect& frame, short h, short v, const Rect& screen)
{
    const short width = short(frame.right - frame.left);
    const short height = short(frame.bottom - frame.top);
    // The minimum is taken first and the maximum last, so the left edge wins when the frame is too
    // wide. On a screen from 0 to 800, a frame 300 wide asked for at 600 lands at 500; one 900
    // wide gets -100 from the minimum and then 0.
    h = std::max(screen.left, std::min(h, short(screen.right - width)));
    v = std::max(screen.top, std::min(v, short(screen.bottom - height)));
    return Rect { v, h, short(v + height), short(h + width) };
}

// A place wholly on the screen for a dock that cannot stand below or beside the others there: the first free
// one column by column (the start's column, then right of each other dock), from the start's height down, then
// from the top of the screen; when the screen has no free place, the one that covers the least of the others.
Rect FreePlaceOnScreen(const Rect& frame, Point start, const std::vector<Rect>& others, const Rect& screen)
{
    // Both lists start with at least one entry, so there is always a candidate place and the
    // search for the least covered one below never runs on an empty list.
    std::vector<short> columns { start.h };
    std::vector<short> rows { start.v, screen.top };
    for (const Rect& other : others) {
        columns.push_back(short(other.right + kApartGap));
        rows.push_back(short(other.bottom + kApartGap));
    }
    std::vector<Rect> places;
    for (short h : columns)
        for (short v : rows)
            places.push_back(OnScreenAt(frame, h, v, screen));
    auto order = [&](const Rect& a, const Rect& b) {
        // Sorts by left edge, then puts places at or below the start's height before those above
        // it, then goes by top. With a start at 100 and tops of 40, 100 and 300 in one column, the
        // order is 100, 300, 40.
        auto key = [&](const Rect& r) { return std::tuple(r.left, r.top < start.v, r.top); };
        return key(a) < key(b);
    };
    std::stable_sort(places.begin(), places.end(), order);
    auto clear = std::find_if(places.begin(), places.end(), [&](const Rect& r) { return !CoversAny(r, others); });
    if (clear != places.end())
        return *clear;
    return *std::min_element(places.begin(), places.end(),
        [&](const Rect& a, const Rect& b) { return CoveredArea(a, others) < CoveredArea(b, others); });
}

// Where the first icon of an arrangement stands.
Point ArrangementStart(short arrangement, const Rect& bounds)
{
    switch (arrangement) {
    case 1:
        return Point { bounds.top, short(bounds.right - kRightColumnInset) };
    case 3:
    case 4:
        return Point { bounds.top, bounds.left };
    default: // 2, and any value not defined: a row along the bottom
        return Point { short(bounds.bottom - kBottomRowInset), bounds.left };
    }
}

Boolean InRows(short arrangement)
{
    return arrangement != 1 && arrangement != 3;
}

} // namespace

// A record shorter than four bytes leaves both values as they were and still returns true, so
// callers must initialise them first. A count that is too large becomes 0, while the arrangement
// read with it is kept.
Boolean ReadPalettePrefs(short* arrangement, short* dockCount)
{
    Handle record = GetPrefResource(CDocker::kPalettePrefsType, CDocker::kPalettePrefsID, 0);
    if (!record)
        return false;
    if (GetHandleSize(record) >= 4) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*record);
        *arrangement = toolbox::LoadSignedHost16(bytes);
        *dockCount = toolbox::LoadSignedHost16(bytes + 2);
        // Each dock is a window: a count above the palette panel's largest choice comes from a damaged record,
        // and is taken as no count rather than as thousands of windows to make at start-up.
        if (*dockCount > CDocker::kMaxDockCount)
            *dockCount = 0;
    }
    DisposeHandle(record);
    return true;
}

// ---- Item functions ----------------------------------------------------------------------------------

Boolean DockInPool(CPaletteDock* dock)
{
    return dock->inPool;
}

Boolean FindDockIDFunc(CPaletteDock* dock, long id)
{
    return dock->dockID == id;
}

void AutoIconiseFunc(CPaletteDock* dock, long state)
{
    // Only the low byte of state counts. IconiseWindow is not told which state is wanted, so it is
    // called only for a dock whose state differs from it.
    Boolean iconise = (state & 0xFF) != 0;
    if (!dock->inPool && !dock->hidden && dock->iconised != iconise)
        dock->IconiseWindow();
}

void ViewHide(CView* view)
{
    view->Hide();
}

void ViewShow(CView* view)
{
    view->Show();
}

// This and the next two functions can only clear the flag, so the caller starts it at true. Here a
// hidden dock does not count against the answer.
void GetAllIconisedFunc(CPaletteDock* dock, unsigned char* flag)
{
    if (!dock->inPool && !dock->iconised && !dock->hidden)
        *flag = false;
}

void GetAllHiddenFunc(CPaletteDock* dock, unsigned char* flag)
{
    if (!dock->inPool)
        *flag = *flag && dock->hidden;
}

void GetAllVisibleFunc(CPaletteDock* dock, unsigned char* flag)
{
    if (!dock->inPool)
        *flag = *flag && !dock->hidden;
}

void SaveDockLocFunc(CPaletteDock* dock)
{
    // The cast gives null both when there is no window saver and when it is of another class; the
    // location is then not saved.
    if (auto* saver = dynamic_cast<CPaletteWindowSaver*>(gWindowSaver))
        saver->SaveDockWindow(dock);
}

void RefreshDockFunc(CPaletteDock* dock)
{
    CWindow* window = dock->GetWindow();
    if (dock->inPool || !window || !window->IsVisible())
        return;
    Rect bounds;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &bounds);
    // InvalWindowRect takes local coordinates while the bounds are global, so the rectangle is
    // moved to start at (0, 0) with its size unchanged.
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    InvalWindowRect(window->GetMacWindow(), &bounds);
    window->Update();
}

void StartUpRestoreFunc(CPaletteDock* dock)
{
    CWindow* window = dock->GetWindow();
    if (!window)
        return;
    // This has to come before the iconising below, because PlaceApart does nothing for an iconised
    // dock. It settles normalLocation for later, while the window itself moves to the icon's
    // place.
    if (dock->placeIconAtStartUp) {
        // Its place when the user opens it first is found now, clear of the others; it starts as an icon.
        dock->placeIconAtStartUp = false;
        dock->GetDocker()->PlaceApart(dock);
        window->Move(dock->iconLocation.h, dock->iconLocation.v);
    }
    if (dock->iconiseAtStartUp) {
        Rect port;
        // The open size is read before the window shrinks and is then stored as the expanded size.
        // A port of 200 by 300 is kept as width 200 and height 300; read after ChangeSize, it
        // would be the icon's size.
        GetPortBounds(window->GetMacPort(), &port);
        dock->iconised = true;
        dock->AdjustSizeRect();
        window->ChangeSize(CPaletteDock::kIconSize, CPaletteDock::kIconSize);
        dock->expandedWidth = short(port.right - port.left);
        dock->expandedHeight = short(port.bottom - port.top);
        if (CDockPane* pane = dock->GetDockPane(); pane && pane->GetSubviewList())
            pane->GetSubviewList()->DoForEach(ViewHide);
    }
    if (dock->showAtStartUp) {
        window->ShowFloat();
        dock->hidden = false;
        dock->shownOnce = true;
        window->Update();
    }
}

void CDocker::HideFunc(CPaletteDock* dock)
{
    if (dock->inPool || !dock->GetWindow())
        return;
    dock->GetWindow()->HideFloat();
    dock->hidden = true;
}

void CDocker::ShowFunc(CPaletteDock* dock)
{
    if (dock->inPool || !dock->GetWindow())
        return;
    dock->GetWindow()->ShowFloat();
    dock->hidden = false;
}

// ---- The docker --------------------------------------------------------------------------------------

CDocker::CDocker(CDirectorOwner* owner, short count, short windowResID)
    : CDirectorOwner(owner)
    , nextDockID(1)
{
    AllocateDockPool(count, windowResID);
}

CDocker::~CDocker() = default;

void CDocker::ActivateDirector(CDirector*)
{
    active = true;
}

long CDocker::CountDocks() const
{
    return CountDirectors();
}

// Runs from the constructor, so an override in a subclass is not reached there. A saved count from
// 1 to 32 replaces the argument; zero, a negative or a larger count leaves it in force. The docks
// need not be stored here, since each one joins the docker's directors.
void CDocker::AllocateDockPool(short count, short windowResID)
{
    short arrangement = kDefaultArrangement;
    short prefsCount = 0;
    if (ReadPalettePrefs(&arrangement, &prefsCount) && prefsCount > 0)
        count = prefsCount;
    dockWindowID = windowResID;
    for (short n = 0; n < count; ++n) {
        auto* dock = new CPaletteDock(windowResID, this);
        dock->dockID = nextDockID++;
        dock->inPool = true;
    }
    ArrangeIconViews(arrangement);
}

// A saved arrangement takes precedence over the argument. Docks in the pool are passed over and
// use up no place, so the icons in use stand without gaps.
void CDocker::ArrangeIconViews(short arrangement)
{
    Rect bounds;
    FailIfOSErr(GetAvailableWindowPositioningBounds(GetMainDevice(), &bounds));
    InsetRect(&bounds, kIconBoundsInset, kIconBoundsInset);
    short prefsCount = 0;
    ReadPalettePrefs(&arrangement, &prefsCount);
    if (!itsDirectors)
        return;
    Point start = ArrangementStart(arrangement, bounds);
    Point position = start;
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock->inPool)
            continue;
        dock->iconLocation = position;
        if (InRows(arrangement))
            position.h = short(position.h + kRowStep);
        else
            position.v = short(position.v + kColumnStep);
        // When the next place falls outside the bounds, the row or column starts again, shifted by
        // 20 both ways. With bounds from 10 to 1014 and a row along the top, the 20th icon stands
        // at 998; the next would be at 1050, so it goes to 30, one step lower.
        if (position.h > bounds.right || position.v > bounds.bottom) {
            start.v = short(start.v + kStaggerStep);
            start.h = short(start.h + kStaggerStep);
            position = start;
        }
    }
}

CPaletteDock* CDocker::GetDockFromPool()
{
    for (long n = 1; itsDirectors && n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock->inPool) {
            dock->inPool = false;
            return dock;
        }
    }
    // The extra dock joins the list like the first ones and goes to the pool when it empties, so
    // the pool can grow beyond its first size.
    auto* dock = new CPaletteDock(dockWindowID, this);
    dock->dockID = nextDockID++;
    dock->inPool = false;
    return dock;
}

// Also finds docks that are still in the pool, so a caller that puts the dock to use has to clear
// inPool itself.
CPaletteDock* CDocker::GetDock(short dockID)
{
    if (!itsDirectors)
        return nullptr;
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock->dockID == dockID)
            return dock;
    }
    return nullptr;
}

CPaletteDock* CDocker::GetContainerDock(CKVPalette* palette)
{
    if (!itsDirectors || !palette)
        return nullptr;
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock->PaletteInDock(palette))
            return dock;
    }
    return nullptr;
}

CPaletteDock* CDocker::FindDock(Point where)
{
    if (!itsDirectors)
        return nullptr;
    toolbox::OwnedRegion content;
    // The docks are tried in the order they were made, so where two windows overlap, the older
    // dock is taken, whichever is in front.
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock->inPool || !dock->GetWindow())
            continue;
        GetWindowRegion(dock->GetWindow()->GetMacWindow(), kWindowContentRgn, content.get());
        if (PtInRgn(where, content.get()))
            return dock;
    }
    return nullptr;
}

void CDocker::PutDockInPool(CPaletteDock* dock)
{
    if (!dock)
        return;
    // A dock goes back expanded; expanding works only on a dock that is not hidden.
    if (dock->iconised) {
        dock->hidden = false;
        dock->IconiseWindow();
    }
    if (CWindow* window = dock->GetWindow())
        window->HideFloat();
    // IconiseWindow above needed hidden to be false; the flag is set again here so that it agrees
    // with the hidden window.
    dock->hidden = true;
    dock->EmptyDock();
    dock->inPool = true;
}

Boolean CDocker::DropPaletteAt(Point where, CKVPalette* palette)
{
    if (!palette)
        return false;
    CPaletteDock* from = GetContainerDock(palette);
    CPaletteDock* to = FindDock(where);
    // Also true when both are null, a palette in no dock dropped outside all docks. Past this
    // point one of them is set, so when there is no dock under the drop, from can be used without
    // a test.
    if (from == to)
        return true;
    // The window goes where the palette's corner was dragged, not where the mouse is: a drop at v
    // 300, h 500 with an offset of v 12, h 40 gives v 288, h 460.
    Point place { short(where.v - palette->dragOffset.v), short(where.h - palette->dragOffset.h) };
    if (to) {
        if (from) {
            from->RemovePalette(palette);
            if (from->GetPaletteCount() == 0)
                PutDockInPool(from);
        }
        to->AddPalette(palette);
    } else if (from->GetPaletteCount() < 2) {
        from->GetWindow()->Move(place.h, place.v);
        from->normalLocation = place;
    } else {
        CPaletteDock* dock = GetDockFromPool();
        if (!dock)
            return false;
        dock->normalLocation = place;
        dock->GetWindow()->Move(place.h, place.v);
        // The place has to be set before this call, which moves the window to normalLocation. A
        // dock shown for the first time may still be shifted by PlaceApart to keep clear of
        // others.
        MakeDockVisible(dock);
        // The palette leaves its old dock only once a new one is there, so the failure above
        // changes nothing. The old dock held at least two palettes and cannot become empty here.
        from->RemovePalette(palette);
        dock->AddPalette(palette);
        ArrangeIconViews(kDefaultArrangement);
    }
    return true;
}

Boolean CDocker::MovePalette(CKVPalette* palette, CPaletteDock* to)
{
    if (!palette || !to)
        return false;
    if (to->PaletteInDock(palette))
        return true;
    CPaletteDock* from = GetContainerDock(palette);
    if (from)
        from->RemovePalette(palette);
    to->AddPalette(palette);
    // The palette is already out of the dock by now, so the emptying done by PutDockInPool does
    // not touch it.
    if (from && from->GetPaletteCount() == 0)
        PutDockInPool(from);
    return true;
}

void CDocker::CollapseToSingleDock(CPaletteDock* target)
{
    if (!itsDirectors || !target)
        return;
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n) {
        auto* dock = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        if (dock == target || dock->inPool || !dock->GetDockPane() || !dock->GetDockPane()->GetSubviewList())
            continue;
        // The count is read once, since each move lowers it. For a dock with three palettes the
        // third move leaves it empty and MovePalette puts it in the pool; it stays in the list, so
        // the outer loop's index still holds.
        for (short count = dock->GetPaletteCount(); count > 0; --count)
            MovePalette(dock->GetTopPalette(nullptr), target);
    }
    if (target->GetWindow())
        target->GetWindow()->Update();
}

void CDocker::PlaceApart(CPaletteDock* dock)
{
    CWindow* window = dock ? dock->GetWindow() : nullptr;
    // Only a dock never shown and not iconised is placed; after that its location is left alone.
    if (!window || dock->shownOnce || dock->iconised)
        return;
    Rect screen;
    if (GetAvailableWindowPositioningBounds(GetMainDevice(), &screen) != noErr)
        return;
    Rect frame;
    GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
    Rect content;
    // Covering is judged by the whole window with its frame, but normalLocation is that of the
    // content. With the content's top at 120, the frame's at 100 and a normal v of 220, the frame
    // moves down 100, to 200.
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // The structure at the normal location.
    OffsetRect(&frame, short(dock->normalLocation.h - content.left), short(dock->normalLocation.v - content.top));
    const Point start { frame.top, frame.left };
    std::vector<Rect> shown;
    for (long n = 1; itsDirectors && n <= itsDirectors->GetNumItems(); ++n) {
        auto* other = static_cast<CPaletteDock*>(itsDirectors->NthItem(n));
        // A dock restored at start-up already stands at its saved place, though it shows only when start-up ends.
        bool waiting = other && other->showAtStartUp && !other->shownOnce;
        if (other && other != dock && !other->inPool && (!other->hidden || waiting) && other->GetWindow()) {
            Rect bounds;
            GetWindowBounds(other->GetWindow()->GetMacWindow(), kWindowStructureRgn, &bounds);
            shown.push_back(bounds);
        }
    }
    // The number of steps is limited because a step sideways returns to the start's height and may
    // meet a dock again. With a height of 150 and a screen bottom of 700, a dock ending at 400
    // sends the frame to 404; one ending at 600 would need 754, so the frame goes to its right
    // instead.
    for (size_t tries = 0; tries <= shown.size(); ++tries) {
        Rect common;
        auto covered = std::find_if(
            shown.begin(), shown.end(), [&](const Rect& other) { return SectRect(&frame, &other, &common); });
        if (covered == shown.end())
            break;
        short height = short(frame.bottom - frame.top);
        if (covered->bottom + kApartGap + height <= screen.bottom)
            OffsetRect(&frame, 0, short(covered->bottom + kApartGap - frame.top));
        else
            OffsetRect(&frame, short(covered->right + kApartGap - frame.left), short(start.v - frame.top));
    }
    // On a small screen the walk can end past its edge, where the user cannot reach the dock, or still on top of
    // another dock.
    Rect inside;
    // The part on the screen equals the frame only when no edge sticks out.
    const bool whole = SectRect(&frame, &screen, &inside) && EqualRect(&inside, &frame);
    if (!whole || CoversAny(frame, shown))
        frame = FreePlaceOnScreen(frame, start, shown, screen);
    // The frame and the content move together, so the shift of the frame is added to the content's
    // location: a frame moved from 200 to 404 adds 204 to v.
    dock->normalLocation.h = short(dock->normalLocation.h + frame.left - start.h);
    dock->normalLocation.v = short(dock->normalLocation.v + frame.top - start.v);
}

void CDocker::MakeDockVisible(CPaletteDock* dock)
{
    if (!dock || !dock->GetWindow())
        return;
    // This must come before shownOnce is set, or PlaceApart would return at once. The move below
    // then uses the location it has settled.
    PlaceApart(dock);
    dock->hidden = false;
    dock->shownOnce = true;
    dock->GetWindow()->Move(dock->normalLocation.h, dock->normalLocation.v);
    dock->GetWindow()->ShowFloat();
    dock->GetWindow()->Select();
}

void CDocker::MakeAvailable(CKVPalette* palette)
{
    if (!palette || palette->docked)
        return;
    CPaletteDock* dock = GetDockFromPool();
    if (!dock)
        return;
    // The palette goes in first, so the window is not shown empty.
    dock->AddPalette(palette);
    MakeDockVisible(dock);
}

CKVPalette* CDocker::MakeNewSafePalette(short dockID)
{
    CPaletteDock* dock = dockID < 1 ? GetDockFromPool() : GetDock(dockID);
    if (!dock)
        return nullptr;
    auto* palette = new (std::nothrow) CKVPalette(dock);
    // The lines below use the palette without a test, so they rely on Failure not returning.
    if (!palette)
        Failure(memFullErr, 0);
    // A dock asked for by its ID may still be in the pool; left marked so, it could be handed out
    // again for another palette.
    dock->inPool = false;
    dock->AddPalette(palette);
    return palette;
}

void CDocker::IconiseAll(unsigned char iconise, short arrangement)
{
    ArrangeIconViews(arrangement);
    if (!itsDirectors)
        return;
    // The earlier lock state is kept and put back, so a caller that had already locked the list
    // finds it still locked.
    Boolean wasLocked = itsDirectors->SetLockChanges(true);
    for (long n = 1; n <= itsDirectors->GetNumItems(); ++n)
        AutoIconiseFunc(static_cast<CPaletteDock*>(itsDirectors->NthItem(n)), iconise);
    itsDirectors->SetLockChanges(wasLocked);
}

namespace {

// Takes any callable, so the lambdas below can pass their flag along. Without a list it does
// nothing, and the questions further down then answer true.
template <typename Function> void ForEachDock(CPtrArray<CDirector>* docks, Function function)
{
    if (!docks)
        return;
    for (long n = 1; n <= docks->GetNumItems(); ++n)
        function(static_cast<CPaletteDock*>(docks->NthItem(n)));
}

} // namespace

void CDocker::ShowAllDocks()
{
    ForEachDock(itsDirectors, ShowFunc);
}

void CDocker::HideAllDocks()
{
    ForEachDock(itsDirectors, HideFunc);
}

void CDocker::SaveDockLocations()
{
    ForEachDock(itsDirectors, SaveDockLocFunc);
}

void CDocker::ShowDocksAtStartUp()
{
    bool arrange = false;
    ForEachDock(itsDirectors, [&](CPaletteDock* dock) { arrange = arrange || dock->placeIconAtStartUp; });
    // ArrangeIconViews overwrites the icon location of every dock in use, so it runs only when
    // some dock still needs a place.
    if (arrange)
        ArrangeIconViews(kDefaultArrangement);
    ForEachDock(itsDirectors, StartUpRestoreFunc);
    // Cleared last, so StartingUp still answers true while the docks are being restored.
    startingUp = false;
}

void CDocker::RefreshDocks()
{
    ForEachDock(itsDirectors, RefreshDockFunc);
}

Boolean CDocker::AllAreIconised()
{
    unsigned char all = true;
    ForEachDock(itsDirectors, [&](CPaletteDock* dock) { GetAllIconisedFunc(dock, &all); });
    return all;
}

// With all docks in the pool, nothing clears the flag, so both this and AllAreVisible answer true.
Boolean CDocker::AllAreHidden()
{
    unsigned char all = true;
    ForEachDock(itsDirectors, [&](CPaletteDock* dock) { GetAllHiddenFunc(dock, &all); });
    return all;
}

Boolean CDocker::AllAreVisible()
{
    unsigned char all = true;
    ForEachDock(itsDirectors, [&](CPaletteDock* dock) { GetAllVisibleFunc(dock, &all); });
    return all;
}
