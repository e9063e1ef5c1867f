/*
 * Runs a dock window whose palettes are subviews of one pane, the last palette in the subview list
 * being the front one. AddPalette and RemovePalette change that list, then have SelectPalette move
 * the palette to show to the list's end and refit the window through AdjustSizeRect. List order
 * therefore shifts with selection, while tabIndex keeps each palette's place among the tabs.
 * Iconising switches between two remembered places, and closing saves the current one and hides
 * the window.
 */
#include "controls/CPaletteDock.h"

#include "controls/CDockPane.h"
#include "controls/CDockWindow.h"
#include "controls/CDocker.h"
#include "controls/CKVPalette.h"
#include "foundation/Failure.h"
#include "toolbox/storage/Resources.h"
#include "views/RedrawPane.h"

namespace {

enum : short { kIconLocationV = 50, kIconLocationH = 10, kNormalLocationV = 100, kNormalLocationH = 10 };
enum : OSErr { kIndexTooLow = -1719, kIndexTooHigh = -10007 };

CKVPalette* AsPalette(CView* view)
{
    // The view ID stands in for a type test, so the cast holds only as long as no other kind of
    // view carries kPaletteViewID.
    return view && view->GetID() == CKVPalette::kPaletteViewID ? static_cast<CKVPalette*>(view) : nullptr;
}

} // namespace

CPaletteDock::CPaletteDock(short windowResID, CDocker* docker)
    : CDirector(docker)
    , dockID(0)
    , paletteCount(0)
    , hidden(true)
    , shownOnce(false)
    , inPool(true)
    , tabsVisible(false)
    , iconised(false)
    , iconLocation { kIconLocationV, kIconLocationH }
    , normalLocation { kNormalLocationV, kNormalLocationH }
    , expandedWidth(0)
    , expandedHeight(0)
    , itsDockPane(nullptr)
    , showAtStartUp(false)
    , iconiseAtStartUp(false)
    , baseWidth(0)
    , baseHeight(0)
    , rememberedHeight(0)
{
    // The window has to exist before the pane, which is built inside it.
    MakeWindow(windowResID);
    itsWindow->SetWantsClicks(true);
    tabsVisible = true;
    itsDockPane = new CDockPane(itsWindow, this);
}

void CPaletteDock::MakeWindow(short resID)
{
    itsWindow = new CDockWindow(resID, true, this);
    itsWindow->SetActClick(true);
    itsWindow->Hide();
    LongRect aperture;
    itsWindow->GetAperture(&aperture);
    // The base size includes tab strip and header bar; AdjustSizeRect takes their 22 and 23 pixels
    // off when the tabs are hidden or the window's zoom state is false.
    baseWidth = aperture.right - aperture.left;
    baseHeight = aperture.bottom - aperture.top;
}

CDocker* CPaletteDock::GetDocker() const
{
    return static_cast<CDocker*>(itsSupervisor);
}

CDockWindow* CPaletteDock::GetDockWindow() const
{
    return static_cast<CDockWindow*>(itsWindow);
}

void CPaletteDock::DragHilite(Point)
{
}

short CPaletteDock::GetPaletteCount()
{
    // Counted afresh from the pane rather than read from paletteCount; 0 while the pane is not
    // made yet.
    return itsDockPane ? itsDockPane->CountPalettes() : 0;
}

Boolean CPaletteDock::PaletteInDock(CKVPalette* palette)
{
    return palette && itsDockPane && itsDockPane->GetSubviewList()
        && itsDockPane->GetSubviewList()->Includes(static_cast<CView*>(palette));
}

CKVPalette* CPaletteDock::GetTopPalette(CKVPalette* except)
{
    if (!itsDockPane)
        return nullptr;
    for (long n = itsDockPane->CountSubviews(); n >= 1; --n) {
        CKVPalette* palette = AsPalette(itsDockPane->GetNthSubview(n));
        if (palette && palette != except)
            return palette;
    }
    return nullptr;
}

CKVPalette* CPaletteDock::GetNthPalette(short n)
{
    if (n < 1)
        Failure(kIndexTooLow, 0);
    if (n > GetPaletteCount())
        Failure(kIndexTooHigh, 0);
    short counted = 0;
    for (long i = 1; i <= itsDockPane->CountSubviews(); ++i) {
        CKVPalette* palette = AsPalette(itsDockPane->GetNthSubview(i));
        // Other subviews are skipped: in the order palette, other view, palette, n = 2 gives the
        // third subview. Since selecting reorders the list, n is not a tab number.
        if (palette && ++counted == n)
            return palette;
    }
    return nullptr;
}

CKVPalette* CPaletteDock::GetPaletteBySignature(long signature)
{
    for (short n = 1; n <= GetPaletteCount(); ++n) {
        CKVPalette* palette = GetNthPalette(n);
        if (palette->GetSignature() == signature)
            return palette;
    }
    return nullptr;
}

void CPaletteDock::RecalTabs(short removed)
{
    // Closes the gap a removed tab leaves: with tabs 0, 1, 2, 3 and 1 removed, 2 and 3 become 1
    // and 2. A negative index changes nothing.
    if (!itsDockPane || removed < 0)
        return;
    for (long n = 1; n <= itsDockPane->CountSubviews(); ++n) {
        CKVPalette* palette = AsPalette(itsDockPane->GetNthSubview(n));
        if (palette && palette->tabIndex > removed)
            --palette->tabIndex;
    }
}

Boolean CPaletteDock::DropPalette(Point where, CKVPalette* palette)
{
    DragHilite(Point { -32767, -32767 });
    return GetDocker()->DropPaletteAt(where, palette);
}

void CPaletteDock::DoCommand(long command)
{
    // This command ends here even when the front palette does not want it; it is not passed on to
    // the supervisor.
    if (command == kNewCommand) {
        CKVPalette* top = GetTopPalette(nullptr);
        if (top && top->wantsNew)
            top->NewClicked();
    } else if (command == 4) {
        itsWindow->UserClose();
    } else if (itsSupervisor) {
        itsSupervisor->DoCommand(command);
    }
}

void CPaletteDock::Suspend()
{
    itsWindow->HideSuspend();
    CDirector::Suspend();
}

void CPaletteDock::Resume()
{
    itsWindow->ShowResume();
    CDirector::Resume();
}

void CPaletteDock::CloseWind(CWindow* window)
{
    if (window != itsWindow)
        return;
    Rect bounds;
    itsWindow->GetBounds(&bounds);
    // A Point holds v before h, so top comes first. The place goes to the slot for the current
    // state, so icon and expanded window keep separate positions.
    Point topLeft { bounds.top, bounds.left };
    if (iconised)
        iconLocation = topLeft;
    else
        normalLocation = topLeft;
    Deactivate();
    itsWindow->HideFloat();
    hidden = true;
}

void CPaletteDock::EmptyDock()
{
    if (!itsDockPane)
        return;
    // Runs backwards because each removal shifts the subviews after it.
    for (long n = itsDockPane->CountSubviews(); n >= 1; --n) {
        CKVPalette* palette = AsPalette(itsDockPane->GetNthSubview(n));
        if (!palette)
            continue;
        palette->KickedOut();
        itsDockPane->RemoveSubview(palette);
        palette->docked = false;
    }
    paletteCount = 0;
}

void CPaletteDock::AddPalette(CKVPalette* palette)
{
    // Looked up before the palette is added, since afterwards the new one could be found as the
    // front palette itself.
    CKVPalette* previous = GetTopPalette(palette->placedBefore ? nullptr : palette);
    if (!PaletteInDock(palette))
        itsDockPane->AddSubview(palette);
    palette->docked = true;
    palette->placedBefore = true;
    palette->EnclosureChanged(this);
    palette->AdjustToTabs();
    paletteCount = itsDockPane->CountPalettes();
    // Tabs count from 0 and a new palette takes the last one: as the third palette it gets 2.
    palette->tabIndex = UInt8(paletteCount - 1);
    itsDockPane->CalcMenuHotSpot();
    if (previous && previous != palette)
        previous->KickedOut();
    // Forced, because the added palette may already be the front one, and SelectPalette would then
    // return before showing it and refitting the window.
    SelectPalette(palette, true);
}

void CPaletteDock::RemovePalette(CKVPalette* palette)
{
    if (!PaletteInDock(palette))
        return;
    palette->KickedOut();
    itsDockPane->RemoveSubview(palette);
    palette->docked = false;
    --paletteCount;
    // The removed palette keeps its own tabIndex, which tells which later tabs move down by one.
    RecalTabs(palette->tabIndex);
    if (CKVPalette* top = GetTopPalette(nullptr)) {
        itsDockPane->CalcMenuHotSpot();
        top->AdjustToTabs();
        SelectPalette(top, true);
    }
}

Boolean CPaletteDock::SelectPalette(CKVPalette* palette, unsigned char force)
{
    if (!itsDockPane || !itsDockPane->GetSubviewList() || !PaletteInDock(palette))
        return false;
    CKVPalette* old = GetTopPalette(nullptr);
    if (old == palette && !force)
        return false;
    // When forced, old can be the chosen palette itself; it then gets KickedOut here and KickedIn
    // below.
    if (old)
        old->KickedOut();
    // The end of the list is the front, where GetTopPalette starts looking. AdjustSizeRect below
    // relies on this, as it reads the front palette's flags.
    itsDockPane->GetSubviewList()->SendBack(static_cast<CView*>(palette));
    itsDockPane->SetWidgetsState(palette->wantsTrash, palette->wantsNew);
    itsWindow->Prepare(true);
    SetOrigin(0, 0);
    if (tabsVisible && old && old != palette) {
        // The old palette is redrawn with its own resources prepared, so the current resource file
        // is saved and put back around it.
        short savedFile = CurResFile();
        old->PrepareResources();
        RedrawPane(old);
        old->CleanUpResources();
        UseResFile(savedFile);
    }
    AdjustSizeRect();
    palette->Show();
    palette->KickedIn();
    itsDockPane->Refresh();
    return true;
}

void CPaletteDock::GetGlobalBounds(Rect* bounds)
{
    CView::ForceNextPrepare();
    itsWindow->Prepare(true);
    SetOrigin(0, 0);
    itsWindow->GetBounds(bounds);
}

void CPaletteDock::ForEachPaletteView(void (*function)(CView*))
{
    if (!itsDockPane)
        return;
    for (long n = 1; n <= itsDockPane->CountSubviews(); ++n)
        function(itsDockPane->GetNthSubview(n));
}

void CPaletteDock::IconiseWindow()
{
    if (hidden)
        return;
    Rect bounds;
    // Read before anything moves or resizes, as these bounds become the remembered place of the
    // state being left.
    GetGlobalBounds(&bounds);
    itsWindow->HideFloat();
    if (iconised) {
        // The flag changes before AdjustSizeRect, which reads it to choose between the fixed 40 by
        // 40 limits and those of the front palette.
        iconised = false;
        iconLocation = Point { bounds.top, bounds.left };
        AdjustSizeRect();
        itsWindow->Move(normalLocation.h, normalLocation.v);
        itsWindow->ChangeSize(expandedWidth, expandedHeight);
        itsDockPane->CalcMenuHotSpot();
        ForEachPaletteView([](CView* view) { view->Show(); });
    } else if (GetPaletteCount() > 0) {
        ForEachPaletteView([](CView* view) { view->Hide(); });
        normalLocation = Point { bounds.top, bounds.left };
        expandedWidth = short(bounds.right - bounds.left);
        expandedHeight = short(bounds.bottom - bounds.top);
        iconised = true;
        AdjustSizeRect();
        itsWindow->ChangeSize(kIconSize, kIconSize);
        itsWindow->Move(iconLocation.h, iconLocation.v);
    }
    // An expanded dock without palettes took neither branch and is merely hidden and shown again.
    itsWindow->ShowFloat();
    if (CKVPalette* top = GetTopPalette(nullptr)) {
        if (iconised)
            top->Iconised();
        else
            top->Deiconised();
    }
}

void CPaletteDock::AdjustSizeRect()
{
    CDockWindow* window = GetDockWindow();
    if (iconised) {
        Rect limits { kIconSize, kIconSize, kIconSize, kIconSize };
        window->SetSizeRect(&limits);
        window->HideGrowBox();
        return;
    }
    // A base of 200 by 300 with hidden tabs and a false zoom state gives w 178 and h 277.
    short w = short(baseWidth);
    short h = short(baseHeight);
    if (!tabsVisible)
        w = short(w - kTabStripWidth);
    if (!window->GetZoomState())
        h = short(h - kHeaderBarHeight);
    LongRect aperture;
    window->GetAperture(&aperture);
    long apertureHeight = aperture.bottom - aperture.top;
    CKVPalette* top = GetTopPalette(nullptr);
    if (top && (top->GetFlags() & CKVPalette::kVerticallyResizable)) {
        window->ShowGrowBox();
        // Top and left are the smallest height and width, bottom and right the largest: the width
        // is fixed and the height may run from h to 4000.
        Rect limits { h, w, kMaxHeight, w };
        window->SetSizeRect(&limits);
        // Gives back the height a fixed-size palette took away; 0 means none is remembered.
        if (rememberedHeight != 0 && rememberedHeight != apertureHeight)
            window->ChangeSize(w, short(rememberedHeight));
        rememberedHeight = 0;
    } else {
        window->HideGrowBox();
        Rect limits { h, w, h, w };
        window->SetSizeRect(&limits);
        // A window 400 high with h 277 shrinks to 277 and 400 is remembered. A second fixed
        // palette finds the window already at 277 and leaves the 400 in place.
        if (h < apertureHeight) {
            rememberedHeight = apertureHeight;
            window->ChangeSize(w, h);
        }
    }
}

void CPaletteDock::SetTabsVisible(unsigned char show)
{
    // An iconised window is 40 wide, so adding or removing the strip's width would be meaningless
    // there.
    if (Boolean(show) == tabsVisible || iconised)
        return;
    // Set before AdjustSizeRect, which reads it for the width limit.
    tabsVisible = show;
    itsDockPane->AdjustToTabs();
    LongRect aperture;
    itsWindow->GetAperture(&aperture);
    short width = short(aperture.right - aperture.left);
    short height = short(aperture.bottom - aperture.top);
    itsWindow->Prepare(true);
    SetOrigin(0, 0);
    AdjustSizeRect();
    // Worked out from the width read before the limits changed: 200 becomes 178 without the strip,
    // and 178 becomes 200 with it.
    itsWindow->ChangeSize(short(show ? width + kTabStripWidth : width - kTabStripWidth), height);
    itsDockPane->CalcMenuHotSpot();
    itsDockPane->Refresh();
}
